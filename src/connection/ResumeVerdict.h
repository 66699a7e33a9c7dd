#pragma once
// Whether an interrupted recording download may go on: the one rule the
// recordings page and plova-cli both follow, so a transfer cut in one can
// be continued in the other, and one refuses what the other would refuse.

#include <functional>
#include <string>

namespace plova {

class TOvraSensorLog;
struct TOvraRecoveryInfo;

enum class TResumeVerdict {
  OtherDevice,    // the connected device is not the one the bytes came from
  NoLongerThere,  // the device no longer keeps the recording at its index
  Differs,        // a recording is there, but it does not continue the bytes kept
  Resumable,
};

// kept: the recovery file, loaded into log (TOvraSensorLog::LoadRecovery).
// deviceName: the connected device's trimmed identity; entryCount: the
// entries of its recording directory. readHeader(index) reads the header of
// that entry into log and raises EOvraError when the device has no such
// recording. A link failure (EOvraLinkError) passes to the caller: it says
// nothing about the recording. Main thread.
TResumeVerdict JudgeResume(const TOvraRecoveryInfo& kept, const std::string& deviceName, int entryCount,
                           TOvraSensorLog& log, const std::function<void(int index)>& readHeader);

} // namespace plova
