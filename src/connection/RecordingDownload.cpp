#include "connection/RecordingDownload.h"

#include "base/DataUtils.h"
#include "base/DateTime.h"
#include "base/Errors.h"
#include "ovra/link/TpDistributor.h"
#include "ovra/link/TpMasterConnector.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorLog.h"
#include "recording/DeviceLogArrays.h"

#include <algorithm>
#include <cstdio>

namespace plova {

namespace {

// Over the remote master a delete request carries at most this many files.
constexpr size_t kRemoteDeleteBatch = 10;

} // namespace

TRecordingDownload::TRecordingDownload(TOvraConnection& connection) : FConnection(connection) {}

TRecordingDownload::~TRecordingDownload() {
  if (Running()) {
    // The worker must not report into a log that is gone.
    Abort();
    if (!FConnection.IsRemoteRoute()) {
      FConnection.Serial().AbortAndWait();
      FConnection.Serial().OnTransferDone = nullptr;
      FConnection.Serial().OnProgress = nullptr;
    }
  }
  if (FStarted && FConnection.IsRemoteRoute() && FConnection.Distributor()) {
    FConnection.Distributor()->OnDownloadDone = nullptr;
    FConnection.Distributor()->OnDownloadProgress = nullptr;
    FConnection.SetProgressHandler(nullptr);
  }
}

std::unique_ptr<TOvraSensorDirectory> TRecordingDownload::MakeDirectory() const {
  return std::make_unique<TOvraSensorDirectory>(FConnection.BusAddress(), nullptr,
                                                FConnection.IsRemoteRoute() ? nullptr : &FConnection.Serial());
}

std::unique_ptr<TOvraSensorLog> TRecordingDownload::MakeLog() const {
  return std::make_unique<TOvraSensorLog>(FConnection.IsRemoteRoute() ? nullptr : &FConnection.Serial());
}

std::string TRecordingDownload::DeviceName() {
  auto busy = FConnection.Occupy();
  std::string id = FConnection.IsRemoteRoute() ? FConnection.Distributor()->ReadIdentity().Identity
                                               : FConnection.ReadSensorIdentity(FConnection.BusAddress());
  if (id.empty()) throw EOvraLinkError("No identity received");
  return TrimPadding(id);
}

void TRecordingDownload::ReadDirectory(TOvraSensorDirectory& directory, uint16_t fileKind) {
  auto busy = FConnection.Occupy();
  if (FConnection.IsRemoteRoute())
    directory.SetEntries(FConnection.Distributor()->ReadDirectory(fileKind), fileKind);
  else
    directory.ReadDirectory(fileKind);
}

void TRecordingDownload::ReadHeader(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index) {
  auto busy = FConnection.Occupy();
  if (!FConnection.IsRemoteRoute()) {
    log.ReadHeader(index, directory);
    return;
  }
  std::vector<uint8_t> header = FConnection.Distributor()->ReadRecordingHeader(directory.FileNumber(index));
  log.DecodeHeader(header.data(), index, directory.EntryName(index), directory.FileValue(index),
                   directory.FileDate(index), static_cast<int>(header.size()));
}

void TRecordingDownload::EndTransfer() {
  // This runs inside the distributor's own end handler: the handlers stay
  // until the next start or the end of this object replaces them.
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
  FBusy.emplace(FConnection.Occupy());
  FStarted = true;
  try {
    if (FConnection.IsRemoteRoute()) {
      TOvraTpDistributor& d = *FConnection.Distributor();
      TOvraTpMasterConnector& master = *FConnection.Master();
      d.OnDownloadDone = [&log, start](const std::vector<uint8_t>& bytes) {
        const int n = static_cast<int>(bytes.size()) - start;
        log.DecodeData(bytes.data() + start, std::max(n, 0), start);
      };
      d.OnDownloadProgress = [&log, &master, start](int result) {
        if (result == -2) {
          log.TransferEnded(start, -2);
          return;
        }
        // The answer is indexed by file offset: what arrived goes into the
        // recovery file.
        const std::vector<uint8_t>& got = master.AsyncAnswer();
        int n = result >= 0 ? result : static_cast<int>(got.size());
        n = std::min(n, static_cast<int>(got.size()));
        if (n > start)
          log.DecodeData(got.data() + start, n - start, start);
        else
          log.DecodeData(nullptr, 0, start);
      };
      FConnection.SetProgressHandler(progress);
      d.StartDownload(directory.FileNumber(index), log.TotalDataSize(), start);
    } else {
      log.OnProgress = progress;
      log.ReadData(index, directory, start, true);
    }
  } catch (...) {
    EndTransfer();
    throw;
  }
}

void TRecordingDownload::Abort() {
  if (Running()) FConnection.RequestAbort();
}

void TRecordingDownload::DeleteEntries(TOvraSensorDirectory& directory, const std::vector<int>& indices,
                                       const std::function<bool(int done, int total)>& step) {
  auto busy = FConnection.Occupy();
  const int total = static_cast<int>(indices.size());
  if (FConnection.IsRemoteRoute()) {
    for (size_t at = 0; at < indices.size(); at += kRemoteDeleteBatch) {
      if (step && !step(static_cast<int>(at), total)) return;
      std::vector<uint16_t> numbers;
      for (size_t k = at; k < std::min(indices.size(), at + kRemoteDeleteBatch); ++k)
        numbers.push_back(directory.FileNumber(indices[k]));
      FConnection.Distributor()->DeleteFiles(numbers);
    }
    return;
  }
  // Deleting may make a device reorganise its flash: far longer than an
  // ordinary answer. The timeout goes back however the loop ends.
  TOvraV24Connector& link = FConnection.Serial();
  struct TRestore {
    TOvraV24Connector& Link;
    int Saved;
    ~TRestore() { Link.SetByteTimeout(Saved); }
  } restore{link, link.ByteTimeout()};
  link.SetByteTimeout(TOvraSensorDirectory::kLongByteTimeout);
  for (int k = 0; k < total; ++k) {
    if (step && !step(k, total)) break;
    const int index = indices[static_cast<size_t>(k)];
    if (uint8_t status = directory.DeleteDeviceFile(index); status != 0)
      throw EOvraError("Error " + std::to_string(status) + ": delete " + directory.EntryName(index));
  }
}

void TRecordingDownload::DeleteAll(TOvraSensorDirectory& directory) {
  auto busy = FConnection.Occupy();
  if (FConnection.IsRemoteRoute()) {
    FConnection.Distributor()->DeleteAllFiles();
    return;
  }
  if (uint8_t status = directory.DeleteAll(); status != 0)
    throw EOvraError("Error " + std::to_string(status) + ": delete all");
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
  std::snprintf(number, sizeof number, "%5.5d", static_cast<int>(log.FileValue()));
  return log.FileName() + "-" + number;
}

} // namespace plova
