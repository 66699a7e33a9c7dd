// "plova-cli device ROUTE list|download": the recordings a device keeps, and
// one of them downloaded into a recording file. A download cut off by a lost
// link keeps what arrived in the recovery file, and "--resume" continues it
// from there, so a long recording on a slow line never starts over.
#include "DeviceRecordings.h"

#include "CliCommon.h"
#include "DeviceRoute.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/MainThread.h"
#include "connection/Connection.h"
#include "ovra/link/ServiceForms.h"
#include "ovra/link/TpDistributor.h"
#include "ovra/link/TpMasterConnector.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorLog.h"
#include "recording/DeviceLogArrays.h"
#include "recording/Recording.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace plova::cli {

namespace {

namespace fs = std::filesystem;

struct TRecordingAction {
  std::string Name;  // list or download
  int Index = -1;
  std::string Out;
  bool Resume = false;
};

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The device's identity names it in the recovery file: a resumed transfer
// must come from the same device.
std::string DeviceName(TOvraConnection& connection) {
  auto busy = connection.Occupy();
  std::string id = connection.IsRemoteRoute() ? connection.Distributor()->ReadIdentity().Identity
                                              : connection.ReadSensorIdentity(connection.BusAddress());
  if (id.empty()) throw EOvraLinkError("No identity received");
  return Trimmed(id);
}

void ReadRecordingDirectory(TOvraConnection& connection, TOvraSensorDirectory& directory) {
  auto busy = connection.Occupy();
  if (connection.IsRemoteRoute())
    directory.SetEntries(connection.Distributor()->ReadDirectory(TOvraSensorDirectory::kKindRecording),
                         TOvraSensorDirectory::kKindRecording);
  else
    directory.ReadDirectory(TOvraSensorDirectory::kKindRecording);
}

void ReadHeader(TOvraConnection& connection, TOvraSensorDirectory& directory, TOvraSensorLog& log, int index) {
  auto busy = connection.Occupy();
  if (!connection.IsRemoteRoute()) {
    log.ReadHeader(index, directory);
    return;
  }
  std::vector<uint8_t> header = connection.Distributor()->ReadRecordingHeader(directory.FileNumber(index));
  log.DecodeHeader(header.data(), index, directory.EntryName(index), directory.FileValue(index),
                   directory.FileDate(index), static_cast<int>(header.size()));
}

std::string RecordingLabel(const TOvraSensorLog& log) {
  char number[16];
  std::snprintf(number, sizeof number, "%5.5d", static_cast<int>(log.FileValue()));
  return log.FileName() + "-" + number;
}

// The finished log as the recording model reads it.
void FillArrays(const TOvraSensorLog& log, TDeviceLogArrays& a) {
  a.Number = static_cast<int>(log.FileValue());
  a.Name = log.FileName();
  a.Start = OvraDateTimeToCalendar(log.FileDate());
  a.SampleRateCode = log.HeaderWord(8);
  a.StateCode = log.HeaderWord(12);
  a.PreTrigger = log.HeaderWord(16);
  a.Records = log.RecordCount();
  a.MinMax = log.HasMinMax();
  a.TimeStamps = log.TimeStampMode() != 0;
  a.SubTimes = log.TimeStampMode() == 2;
  a.States = log.HasStates();
  a.Text = log.HeaderText();
  for (int32_t t : log.TimeStamps()) a.Stamps.push_back(static_cast<uint32_t>(t));
  a.StateWords = log.States();
  for (int c = 0; c < log.ChannelCount(); ++c) {
    TOvraChannelDescriptor d = log.Channel(c);
    TDeviceLogChannel ch;
    ch.Name = Trimmed(d.Name);
    ch.Unit = Trimmed(d.Unit);
    ch.Decimals = d.Decimals;
    ch.SampleWidth = d.DataSize;
    ch.LoRange = d.Low;
    ch.HiRange = d.High;
    ch.Values = log.Values(c);
    if (log.HasMinMax()) {
      ch.MinValues = log.MinValues(c);
      ch.MaxValues = log.MaxValues(c);
    }
    a.Channels.push_back(std::move(ch));
  }
}

void List(TOvraConnection& connection, const TCliContext& ctx) {
  TOvraSensorDirectory directory(connection.BusAddress(), nullptr,
                                 connection.IsRemoteRoute() ? nullptr : &connection.Serial());
  ReadRecordingDirectory(connection, directory);
  std::vector<std::string> lines = directory.ListEntries(ctx.Format);
  for (size_t i = 0; i < lines.size(); ++i) PrintLine(std::to_string(i) + "\t" + lines[i]);
}

// Runs the data transfer on the link's worker and waits for its end here,
// reporting progress on stderr.
void Transfer(TOvraConnection& connection, TOvraSensorDirectory& directory, TOvraSensorLog& log, int index,
              int start) {
  TMainThreadQueue queue;
  queue.Install();
  struct TUninstall {
    ~TUninstall() { SetMainThreadPoster(nullptr); }
  } uninstall;
  bool ended = false;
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
    if (permille / 10 == shown) return;
    shown = permille / 10;
    PrintError(RecordingLabel(log) + "  -  " + std::to_string(shown) + " %");
  };
  auto busy = connection.Occupy();
  if (connection.IsRemoteRoute()) {
    TOvraTpDistributor& d = *connection.Distributor();
    int total = log.TotalDataSize();
    d.OnDownloadDone = [&](const std::vector<uint8_t>& bytes) {
      int n = static_cast<int>(bytes.size()) - start;
      log.DecodeData(bytes.data() + start, n, start);
    };
    d.OnDownloadProgress = [&](int result) {
      // The answer is indexed by file offset: keep what arrived for the
      // recovery file.
      if (result == -2) {
        log.TransferEnded(start, -2);
        return;
      }
      const std::vector<uint8_t>& got = connection.Master()->AsyncAnswer();
      int n = result >= 0 ? result : static_cast<int>(got.size());
      n = std::min(n, static_cast<int>(got.size()));
      if (n > start) log.DecodeData(got.data() + start, n - start, start);
      else log.DecodeData(nullptr, 0, start);
    };
    connection.SetProgressHandler(progress);
    d.StartDownload(directory.FileNumber(index), total, start);
  } else {
    log.OnProgress = progress;
    log.ReadData(index, directory, start, true);
  }
  while (!ended) queue.WaitAndDrain(200);
  if (connection.IsRemoteRoute()) {
    connection.Distributor()->OnDownloadDone = nullptr;
    connection.Distributor()->OnDownloadProgress = nullptr;
    connection.SetProgressHandler(nullptr);
  }
}

int Download(TOvraConnection& connection, const TRecordingAction& action) {
  const fs::path out = fs::absolute(action.Out);
  TOvraRecoveryInfo recovery;
  TOvraSensorLog probe(nullptr);
  if (action.Resume) {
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

  std::string device = DeviceName(connection);
  TOvraSensorDirectory directory(connection.BusAddress(), nullptr,
                                 connection.IsRemoteRoute() ? nullptr : &connection.Serial());
  ReadRecordingDirectory(connection, directory);
  if (action.Index >= directory.EntryCount())
    throw EOvraLinkError("Index " + std::to_string(action.Index) + " out of range");

  TOvraSensorLog log(connection.IsRemoteRoute() ? nullptr : &connection.Serial());
  int start = 0;
  if (action.Resume) {
    if (recovery.SensorId != device) {
      PrintError("The device id does not match the interrupted recording (" + recovery.SensorId + ", connected: " +
                 device + ").");
      return ExitDevice;
    }
    log.LoadRecovery();
    try {
      ReadHeader(connection, directory, log, action.Index);
    } catch (const EOvraLinkError&) {
      throw;
    } catch (const EOvraError&) {
      PrintError("The recording no longer exists in the connected device.");
      return ExitDevice;
    }
    if (!log.SameRecording()) {
      PrintError("The interrupted recording differs from the one in the device; it cannot be continued.");
      return ExitDevice;
    }
    // The recovery file goes only with a saved recording: a resumed transfer
    // that is cut again writes it anew, and a save that fails keeps it.
    start = recovery.ReceivedRecordingSize;
  } else {
    ReadHeader(connection, directory, log, action.Index);
  }

  int exitCode = ExitOk;
  log.OnFinished = [&] {
    TDeviceLogArrays arrays;
    FillArrays(log, arrays);
    TRecording recording;
    recording.FillFromDeviceLog(arrays, device, false, fs::path(), fs::path());
    recording.SaveToFile(out);
    if (action.Resume) TOvraSensorLog::DeleteRecovery();
    PrintError("The transfer of " + RecordingLabel(log) + " was successful.");
  };
  log.OnInterrupted = [&](int received, int result) {
    exitCode = ExitDevice;
    if (result == -2) {
      PrintError("The transfer of " + RecordingLabel(log) + " was cancelled.");
      return;
    }
    PrintError("The transfer of " + RecordingLabel(log) + " failed after " + std::to_string(received) + " of " +
               std::to_string(log.TotalDataSize()) + " bytes.");
    std::string reason = connection.IsRemoteRoute() ? std::string() : connection.Serial().LastTransferError();
    if (!reason.empty()) PrintError(reason);
    try {
      log.WriteRecovery(device, RecordingLabel(log), out.string(), false);
      PrintError("The download can be continued with --resume once the device is connected again.");
    } catch (const EOvraError& e) {
      PrintError(std::string("The recovery file could not be written: ") + e.what());
    }
  };
  Transfer(connection, directory, log, action.Index, start);
  return exitCode;
}

} // namespace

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
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw EUsageError(a + " needs a value");
      return args[++i];
    };
    if (ParseRouteOption(args, i, route)) continue;
    if (a == "--out") action.Out = value();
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
  TOvraConnection connection;
  int code = ExitOk;
  try {
    OpenRoute(connection, route);
    if (action.Name == "list") List(connection, ctx);
    else code = Download(connection, action);
    connection.CloseLink();
  } catch (const EOvraLinkError&) {
    throw;
  } catch (const EFileError&) {
    throw;
  } catch (const EOvraError& e) {
    throw EOvraLinkError(e.what());
  }
  return code;
}

} // namespace plova::cli
