/*
 * Checks in order the device identity, the kept index against the directory, a header read, then
 * that header's label and continuation; the first that fails gives the verdict.
 */
#include "connection/ResumeVerdict.h"

#include "base/Errors.h"
#include "connection/RecordingDownload.h"
#include "ovra/sensor/SensorLog.h"

namespace plova {

TResumeVerdict JudgeResume(const TOvraRecoveryInfo& kept, const std::string& deviceName, int entryCount,
                           TOvraSensorLog& log, const std::function<void(int index)>& readHeader) {
  if (kept.SensorId != deviceName) return TResumeVerdict::OtherDevice;
  if (kept.Index < 0 || kept.Index >= entryCount) return TResumeVerdict::NoLongerThere;
  try {
    readHeader(kept.Index);
  } catch (const EOvraLinkError&) {
    throw;
  } catch (const EOvraError&) {
    return TResumeVerdict::NoLongerThere;
  }
  // The same entry, and a header that continues the kept bytes.
  if (TRecordingDownload::RecordingLabel(log) != kept.RecordingName || !log.SameRecording())
    return TResumeVerdict::Differs;
  return TResumeVerdict::Resumable;
}

} // namespace plova
