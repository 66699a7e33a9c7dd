/*
 * Each step holds the connection's busy guard for the length of the call and hands the work to the
 * connection's device route. Start is the one step that outlives its call: it keeps the guard in
 * FBusy and wraps the log's end callbacks so the guard is dropped before the caller's own callback
 * runs. The destructor aborts a running transfer and lets the route drop its download handlers.
 */
#include "connection/RecordingDownload.h"

#include "base/DataUtils.h"
#include "base/DateTime.h"
#include "base/Errors.h"
#include "connection/DeviceRoute.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorLog.h"
#include "recording/DeviceLogArrays.h"

#include <algorithm>
#include <cstdio>

namespace plova {

TRecordingDownload::TRecordingDownload(TOvraConnection& connection) : FConnection(connection) {}

TRecordingDownload::~TRecordingDownload() {
  // Read before Abort, which only asks the transfer to stop and leaves FBusy set, so the route is
  // told whether a transfer was still under way. Only a Start that was made leaves handlers in the
  // route to release.
  const bool running = Running();
  // The worker must not report into a log that is gone.
  if (running) Abort();
  if (FStarted) FConnection.Route().ReleaseDownload(running);
}

std::unique_ptr<TOvraSensorDirectory> TRecordingDownload::MakeDirectory() const {
  return std::make_unique<TOvraSensorDirectory>(FConnection.BusAddress(), nullptr);
}

std::unique_ptr<TOvraSensorLog> TRecordingDownload::MakeLog() const { return std::make_unique<TOvraSensorLog>(); }

std::string TRecordingDownload::DeviceName() {
  auto busy = FConnection.Occupy();
  std::string id = FConnection.Route().ReadIdentity(FConnection.BusAddress());
  // An empty identity raises rather than giving an empty device name.
  if (id.empty()) throw EOvraLinkError("No identity received");
  return TrimPadding(id);
}

void TRecordingDownload::ReadDirectory(TOvraSensorDirectory& directory, uint16_t fileKind) {
  auto busy = FConnection.Occupy();
  FConnection.Route().ReadDirectory(directory, fileKind);
}

void TRecordingDownload::ReadHeader(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index) {
  auto busy = FConnection.Occupy();
  FConnection.Route().ReadRecordingHeader(directory, log, index);
}

void TRecordingDownload::EndTransfer() {
  // This runs inside the route's own end handler: the handlers stay until
  // the next start or the end of this object replaces them.
  FBusy.reset();
}

void TRecordingDownload::Start(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index, int start,
                               std::function<void(int permille)> progress) {
  if (Running()) throw EOvraError("A download is already running");
  // The log reports its end on the main thread; the link is free again
  // before the caller hears of it.
  auto finished = std::move(log.OnFinished);
  auto interrupted = std::move(log.OnInterrupted);
  log.OnFinished = [this, finished] {
    auto f = finished;
    EndTransfer();
    if (f) f();
  };
  log.OnInterrupted = [this, interrupted](int received, int result) {
    auto f = interrupted;
    EndTransfer();
    if (f) f(received, result);
  };
  // The guard is taken before the route starts the worker, so the link counts as busy from the
  // start; FStarted makes the destructor release the route's handlers.
  FBusy.emplace(FConnection.Occupy());
  FStarted = true;
  try {
    FConnection.Route().StartDownload(directory, log, index, start, std::move(progress));
  } catch (...) {
    // A start that fails frees the link at once, so Running() is false again and a new Start is
    // allowed; the wrapped callbacks stay on the log.
    EndTransfer();
    throw;
  }
}

void TRecordingDownload::Abort() {
  // FBusy stays set here: the transfer frees the link itself when it ends through OnInterrupted.
  if (Running()) FConnection.RequestAbort();
}

void TRecordingDownload::DeleteEntries(TOvraSensorDirectory& directory, const std::vector<int>& indices,
                                       const std::function<bool(int done, int total)>& step) {
  auto busy = FConnection.Occupy();
  FConnection.Route().DeleteFiles(directory, indices, step);
}

void TRecordingDownload::DeleteAll(TOvraSensorDirectory& directory) {
  auto busy = FConnection.Occupy();
  FConnection.Route().DeleteAllFiles(directory);
}

void TRecordingDownload::FillArrays(const TOvraSensorLog& log, TDeviceLogArrays& a) {
  a.Number = static_cast<int>(log.FileValue());
  a.Name = log.FileName();
  a.Start = OvraDateTimeToCalendar(log.FileDate());
  a.SampleRateCode = log.HeaderWord(8);
  a.StateCode = log.HeaderWord(12);
  a.PreTrigger = log.HeaderWord(16);
  a.Records = log.RecordCount();
  a.MinMax = log.HasMinMax();
  // Time stamp mode 0 has no stamps, any other mode has them, and mode 2 also sets SubTimes.
  // Stamps and Channels are appended to, so the arrays should come in empty.
  a.TimeStamps = log.TimeStampMode() != 0;
  a.SubTimes = log.TimeStampMode() == 2;
  a.States = log.HasStates();
  a.Text = log.HeaderText();
  for (int32_t t : log.TimeStamps()) a.Stamps.push_back(static_cast<uint32_t>(t));
  a.StateWords = log.States();
  for (int c = 0; c < log.ChannelCount(); ++c) {
    TOvraChannelDescriptor d = log.Channel(c);
    TDeviceLogChannel ch;
    ch.Name = TrimPadding(d.Name);
    ch.Unit = TrimPadding(d.Unit);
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

std::string TRecordingDownload::RecordingLabel(const TOvraSensorLog& log) {
  char number[16];
  // %5.5d pads to at least five digits: FileName "Rec" with value 42 gives "Rec-00042", while
  // 123456 keeps all six digits.
  std::snprintf(number, sizeof number, "%5.5d", static_cast<int>(log.FileValue()));
  return log.FileName() + "-" + number;
}

} // namespace plova
