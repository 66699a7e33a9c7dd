// "plova-cli device ROUTE list|download": the recordings a device keeps, and
// one of them downloaded into a recording file. A download cut off by a lost
// link keeps what arrived in the recovery file, and "--resume" continues it
// from there, so a long recording on a slow line never starts over.
#include "DeviceRecordings.h"

#include "CliCommon.h"
#include "DeviceRoute.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/MainThread.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "connection/DeviceRoute.h"
#include "connection/RecordingDownload.h"
#include "connection/ResumeVerdict.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorLog.h"
#include "recording/DeviceLogArrays.h"
#include "recording/Recording.h"
#include "recording/RecordingFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace plova::cli {

namespace {

namespace fs = std::filesystem;

// Index stays -1 until a download's INDEX is parsed, and RunDeviceRecordings uses -1 to tell that
// it is missing. Out is kept as typed and made absolute where it is used.
struct TRecordingAction {
  std::string Name;  // list or download
  int Index = -1;
  std::string Out;
  bool Resume = false;
};

// Each entry is printed with its position from 0, which is the number that download takes as
// INDEX.
void List(TOvraConnection& connection, const TCliContext& ctx) {
  TRecordingDownload download(connection);
  auto directory = download.MakeDirectory();
  download.ReadDirectory(*directory, TOvraSensorDirectory::kKindRecording);
  std::vector<std::string> lines = directory->ListEntries(ctx.Format);
  for (size_t i = 0; i < lines.size(); ++i) PrintLine(std::to_string(i) + "\t" + lines[i]);
}

// Runs the data transfer on the link's worker and waits for its end here,
// reporting progress on stderr.
void Transfer(TRecordingDownload& download, TOvraSensorDirectory& directory, TOvraSensorLog& log, int index,
              int start) {
  // Callbacks posted from the link's worker run on this thread inside WaitAndDrain. The TUninstall
  // guard clears the poster on every way out, including an exception.
  TMainThreadQueue queue;
  queue.Install();
  struct TUninstall {
    ~TUninstall() { SetMainThreadPoster(nullptr); }
  } uninstall;
  bool ended = false;
  // The caller's handlers are moved out and wrapped so that each one also sets ended, which stops
  // the wait below. The caller must therefore set them before calling Transfer.
  auto finished = std::move(log.OnFinished);
  auto interrupted = std::move(log.OnInterrupted);
  log.OnFinished = [&] {
    ended = true;
    finished();
  };
  log.OnInterrupted = [&](int received, int result) {
    ended = true;
    interrupted(received, result);
  };
  int shown = -1;
  auto progress = [&](int permille) {
    // Only a change of whole percent prints: permille 0 to 9 shows 0 %, and 10 shows 1 %. Because
    // shown starts at -1, the first call always prints.
    if (permille / 10 == shown) return;
    shown = permille / 10;
    PrintError(TRecordingDownload::RecordingLabel(log) + "  -  " + std::to_string(shown) + " %");
  };
  // The wait polls in 200 ms slices until a wrapped handler has run. The lambdas capture locals by
  // reference, so this function must not return before that.
  download.Start(directory, log, index, start, progress);
  while (!ended) queue.WaitAndDrain(200);
}

// Any verdict other than OtherDevice and NoLongerThere gets the "differs" text. Download calls
// this only for a verdict that is not Resumable.
std::string RefusalText(TResumeVerdict verdict, const std::string& keptDevice, const std::string& device) {
  switch (verdict) {
    case TResumeVerdict::OtherDevice:
      return CliLead(txt::RecordingsOtherDevice, "The device id does not match the interrupted recording") + " (" +
             keptDevice + ", connected: " + device + ").";
    case TResumeVerdict::NoLongerThere:
      return CliText(txt::RecordingsNoLongerThere, "The recording no longer exists in the connected device.");
    default:
      return CliText(txt::RecordingsDiffers,
                     "The interrupted recording differs from the one in the device; it cannot be continued.");
  }
}

// The recording file can be made: its folder exists and takes new files.
// Checked before anything is asked of the device, so a long transfer never
// ends in a file that cannot be written. Raises EFileError naming the file.
void CheckCanCreate(const fs::path& out) {
  int error = 0;
  std::error_code ec;
  // A directory at out is reported as EISDIR, in the same message shape as a failed probe.
  if (fs::is_directory(out, ec)) {
    error = EISDIR;
  } else {
    // Creating and deleting a hidden file next to out shows that the folder exists and takes new
    // files: "rec.cvrf" is probed as ".rec.cvrf.XXXXXX". On failure, errno from mkstemp goes into
    // the message.
    std::string probe = (out.parent_path() / ("." + out.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
      error = errno;
    } else {
      ::close(fd);
      ::unlink(probe.c_str());
    }
  }
  if (error != 0) throw EFileError("Cannot create \"" + out.string() + "\": " + std::strerror(error));
}

int Download(TOvraConnection& connection, const TRecordingAction& action) {
  // Made absolute so that it compares equal with the file name kept in the recovery file, whatever
  // the working directory is.
  const fs::path out = fs::absolute(action.Out);
  TOvraRecoveryInfo recovery;
  TOvraSensorLog probe;
  if (action.Resume) {
    // Both refusals exit 2 before the device is asked anything: when there is no recovery file,
    // and when the recovery is for another index or file.
    if (!TOvraSensorLog::RecoveryExists()) {
      PrintError("There is nothing to resume: no download was interrupted.");
      return ExitUsage;
    }
    recovery = probe.LoadRecovery();
    if (recovery.Index != action.Index || fs::path(recovery.FileName) != out) {
      PrintError("There is no interrupted download of recording " + std::to_string(action.Index) + " into " +
                 out.string() + ": nothing to resume.");
      return ExitUsage;
    }
  }

  TRecordingDownload download(connection);
  // The device name is used to judge a resume and is stored with a new recovery file.
  std::string device = download.DeviceName();
  auto directoryObject = download.MakeDirectory();
  TOvraSensorDirectory& directory = *directoryObject;
  download.ReadDirectory(directory, TOvraSensorDirectory::kKindRecording);
  // The parser guarantees an index from 0, so only the upper end is checked here, against the
  // device's actual entry count.
  if (action.Index >= directory.EntryCount())
    throw EOvraLinkError("Index " + std::to_string(action.Index) + " out of range");

  auto logObject = download.MakeLog();
  TOvraSensorLog& log = *logObject;
  int start = 0;
  if (action.Resume) {
    // JudgeResume gets a callback that reads an entry's header into log, for whatever index it
    // needs to compare against the restored recovery.
    log.LoadRecovery();
    const TResumeVerdict verdict =
        JudgeResume(recovery, device, directory.EntryCount(), log,
                    [&](int index) { download.ReadHeader(directory, log, index); });
    if (verdict != TResumeVerdict::Resumable) {
      PrintError(RefusalText(verdict, recovery.SensorId, device));
      return ExitDevice;
    }
    // The recovery file goes only with a saved recording: a resumed transfer
    // that is cut again writes it anew, and a save that fails keeps it.
    start = recovery.ReceivedRecordingSize;
  } else {
    // A fresh download reads the chosen entry's header, and start stays 0.
    download.ReadHeader(directory, log, action.Index);
  }

  int exitCode = ExitOk;
  // Runs on this thread while Transfer drains the queue, and leaves exitCode at 0. The recording
  // is built from the log's arrays and saved to out before the recovery file is deleted.
  log.OnFinished = [&] {
    TDeviceLogArrays arrays;
    TRecordingDownload::FillArrays(log, arrays);
    TRecording recording;
    recording.FillFromDeviceLog(arrays, device, false, fs::path(), fs::path());
    TRecordingFileWriter::Save(recording, out);
    if (action.Resume) TOvraSensorLog::DeleteRecovery();
    PrintError(Format(CliText(txt::RecordingsTransferDone, "The transfer of %s was successful."),
                      {TRecordingDownload::RecordingLabel(log)}));
  };
  log.OnInterrupted = [&](int received, int result) {
    exitCode = ExitDevice;
    // A result of -2 is a cancel: nothing is written to the recovery file.
    if (result == -2) {
      PrintError("The transfer of " + TRecordingDownload::RecordingLabel(log) + " was cancelled.");
      return;
    }
    PrintError("The transfer of " + TRecordingDownload::RecordingLabel(log) + " failed after " + std::to_string(received) + " of " +
               std::to_string(log.TotalDataSize()) + " bytes.");
    std::string reason = connection.Route().LastTransferError();
    if (!reason.empty()) PrintError(reason);
    // A failed recovery write is only reported, and the exit code stays 1.
    try {
      log.WriteRecovery(device, TRecordingDownload::RecordingLabel(log), out.string(), false);
      PrintError("The download can be continued with --resume once the device is connected again.");
    } catch (const EOvraError& e) {
      PrintError(std::string("The recovery file could not be written: ") + e.what());
    }
  };
  Transfer(download, directory, log, action.Index, start);
  return exitCode;
}

} // namespace

// Every argument is scanned, not only the first, so the action word may come after route options.
bool IsRecordingAction(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "list" || a == "download") return true;
  return false;
}

const char* const kRecordingUsage =
    "       plova-cli device ROUTE list\n"
    "       plova-cli device ROUTE download INDEX --out FILE.cvrf [--resume]\n";
const char* const kRecordingUsageTail =
    "  list: one line per recording: its index from 0, a tab, then name, number and\n"
    "  date as the recordings page shows them.\n"
    "  download: the recording at INDEX into FILE.cvrf, progress on stderr. A cut\n"
    "  transfer exits 1 without FILE and keeps the bytes in the recovery file;\n"
    "  --resume with the same INDEX and FILE continues it.\n";

int RunDeviceRecordings(TCliContext& ctx, std::vector<std::string>& args) {
  TRoute route;
  TRecordingAction action;
  // Route options are tried first on each argument. After "download", the first other bare word is
  // parsed as INDEX, from 0 to 31999.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (ParseRouteOption(args, i, route)) continue;
    if (a == "--out") action.Out = OptionValue(args, i);
    else if (a == "--resume") action.Resume = true;
    else if ((a == "list" || a == "download") && action.Name.empty()) action.Name = a;
    else if (action.Name == "download" && action.Index < 0)
      action.Index = static_cast<int>(ParseNumber("INDEX", a, 0, 31999));
    else throw EUsageError("unexpected argument \"" + a + "\"");
  }
  CheckRoute(route);
  if (action.Name == "download") {
    if (action.Index < 0) throw EUsageError("download needs the recording's INDEX");
    if (action.Out.empty()) throw EUsageError("download needs --out FILE.cvrf");
  } else if (action.Resume || !action.Out.empty()) {
    throw EUsageError("--out and --resume belong to download");
  }
  // A bad output path raises EFileError here, before the link is opened.
  if (action.Name == "download") CheckCanCreate(fs::absolute(action.Out));
  TOvraConnection connection;
  OpenRoute(connection, route);
  int code = ExitOk;
  if (action.Name == "list") List(connection, ctx);
  else code = Download(connection, action);
  connection.CloseLink();
  return code;
}

} // namespace plova::cli
