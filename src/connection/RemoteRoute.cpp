/*
 * Forwards each device service to the distributor and ignores the bus address arguments, since the
 * master answers for its one device; raw message exchange is refused. Identity reads that must
 * succeed go through RequireIdentity, and the device state is copied from that identity answer. A
 * download installs two distributor callbacks that decode into the log from the resume offset;
 * ReleaseDownload removes them together with the master's progress handler. Deletes go to the
 * distributor in batches.
 */
#include "connection/RemoteRoute.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "ovra/link/TextHandler.h"
#include "ovra/link/TpDistributor.h"
#include "ovra/link/TpMasterConnector.h"
#include "ovra/sensor/RemoteSensorReads.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorLog.h"
#include "ovra/sensor/SensorState.h"

#include <algorithm>

namespace plova {

namespace {

// A delete request to the master carries at most this many files.
constexpr size_t kDeleteBatch = 10;

void SetStateFrom(TOvraSensorState& state, const TOvraIdentityInfo& id) {
  // Status fields the identity answer lacks become 0.
  state.SetState(static_cast<uint8_t>(id.StatusClass.value_or(0)), static_cast<int16_t>(id.StatusCode.value_or(0)),
                 id.GroupMask.value_or(0), id.StatusText);
}

// The bytes from offset start on; none when no more arrived.
TPayloadView PartFrom(const uint8_t* data, size_t size, int start) {
  // Example: 100 bytes from start 40 give the 60 bytes at offset 40; start 100 or more gives an
  // empty view. A negative start converts to a huge size_t and so also gives an empty view.
  const size_t from = static_cast<size_t>(start);
  return from < size ? TPayloadView(data + from, size - from) : TPayloadView(data, 0);
}

} // namespace

std::unique_ptr<TOvraTextHandler> TOvraRemoteRoute::MakeTextHandler(char address) {
  return std::make_unique<TOvraTextHandler>(address);
}

// --- the link --------------------------------------------------------------------------

int TOvraRemoteRoute::Exchange(char, uint8_t number, int, uint8_t*, int, const uint8_t*) {
  // Every numbered message is refused, whatever the address or buffers.
  throw EOvraError("Message " + std::to_string(number) + " does not pass the remote master unit");
}

void TOvraRemoteRoute::RequestAbort() { FMaster.RequestAbort(); }
bool TOvraRemoteRoute::IsTransferActive() const { return FMaster.IsTransferActive(); }
void TOvraRemoteRoute::SetProgressHandler(std::function<void(int)> handler) { FMaster.OnProgress = std::move(handler); }

// --- identity and state ----------------------------------------------------------------

std::string TOvraRemoteRoute::ReadIdentity(char, TOvraTextHandler* texts, const std::string& isoCode) {
  // Unlike RequireIdentity, an empty identity is handed back as it is.
  return FDistributor.ReadIdentity(texts, isoCode).Identity;
}

TOvraIdentityInfo TOvraRemoteRoute::RequireIdentity(TOvraTextHandler* texts, const std::string& isoCode) {
  TOvraIdentityInfo id = FDistributor.ReadIdentity(texts, isoCode);
  if (id.Identity.empty()) throw EOvraLinkError("No identity from the remote master");
  return id;
}

std::string TOvraRemoteRoute::IdentifyDevice(char, bool, TOvraSensorState& state, TOvraTextHandler& texts,
                                             const std::string& isoCode) {
  // The address and readName arguments play no part; the language list comes from the same
  // identity answer as the state.
  const TOvraIdentityInfo id = RequireIdentity(&texts, isoCode);
  SetStateFrom(state, id);
  IgnoreFailure<EOvraError>("a device without a text table shows its texts as references",
                            [&] { texts.LoadLanguages("", id.LanguageList, false); });
  return id.Identity;
}

void TOvraRemoteRoute::ReadState(char, TOvraSensorState& state, TOvraTextHandler* texts, const std::string& isoCode) {
  SetStateFrom(state, RequireIdentity(texts, isoCode));
}

// The master answers for its one device: an identity that comes means the
// same device is still there.
bool TOvraRemoteRoute::IsSameDevice(TOvraSensorInfo&) {
  // No text handler is passed and the info argument is not compared; a missing identity raises
  // instead of answering false.
  RequireIdentity(nullptr, "en");
  return true;
}

// --- sensor data -----------------------------------------------------------------------

void TOvraRemoteRoute::ReadSensorInfo(TOvraSensorInfo& info, TOvraTextHandler* texts) {
  ReadSensorInfoRemote(FDistributor, info, texts);
}

// The master reads minimum and maximum as the device keeps them: it takes
// no reset request.
bool TOvraRemoteRoute::ReadSensorValues(TOvraSensorValues& values, uint8_t) {
  return ReadSensorValuesRemote(FDistributor, values);
}

void TOvraRemoteRoute::ReadInputValues(TOvraInputValues& inputs) { ReadInputValuesRemote(FDistributor, inputs); }

// --- passwords -------------------------------------------------------------------------

bool TOvraRemoteRoute::PasswordIsFree(char, TOvraTextHandler* texts) { return FDistributor.PasswordIsFree(texts); }

bool TOvraRemoteRoute::Logon(char, const std::string& password, TOvraTextHandler* texts) {
  return FDistributor.Logon(password, texts);
}

bool TOvraRemoteRoute::Logoff(char, TOvraTextHandler* texts) { return FDistributor.Logoff(texts); }

bool TOvraRemoteRoute::LockPassword(char, const std::string& password, TOvraTextHandler* texts) {
  return FDistributor.LockPassword(password, texts);
}

bool TOvraRemoteRoute::FreePassword(char, const std::string& password, TOvraTextHandler* texts) {
  return FDistributor.FreePassword(password, texts);
}

// --- files -----------------------------------------------------------------------------

void TOvraRemoteRoute::ReadDirectory(TOvraSensorDirectory& directory, uint16_t fileKind) {
  directory.SetEntries(FDistributor.ReadDirectory(fileKind), fileKind);
}

void TOvraRemoteRoute::ReadRecordingHeader(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index) {
  // The header is fetched by the entry's file number and decoded with the entry's name, value and
  // date.
  const std::vector<uint8_t> header = FDistributor.ReadRecordingHeader(directory.FileNumber(index));
  log.DecodeHeader(header, index, directory.EntryName(index), directory.FileValue(index), directory.FileDate(index));
}

void TOvraRemoteRoute::StartDownload(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index, int start,
                                     std::function<void(int permille)> progress) {
  TOvraTpMasterConnector& master = FMaster;
  // The log is captured by reference and must outlive the transfer until ReleaseDownload clears
  // these callbacks. Both are set before StartDownload so the first answer finds them.
  FDistributor.OnDownloadDone = [&log, start](const std::vector<uint8_t>& bytes) {
    log.DecodeData(PartFrom(bytes.data(), bytes.size(), start), start);
  };
  FDistributor.OnDownloadProgress = [&log, &master, start](int result) {
    // Result −2 is the abort, which ends the log's transfer at start without decoding.
    if (result == -2) {
      log.TransferEnded(start, -2);
      return;
    }
    // The answer is indexed by file offset: what arrived goes into the
    // recovery file.
    const std::vector<uint8_t>& got = master.AsyncAnswer();
    // A non-negative result caps how many answer bytes count; any other result takes the whole
    // answer, and neither may pass its size. Example: result 500, 800 bytes in the answer, start
    // 200: the 300 bytes from offset 200 to 499 are decoded.
    const size_t n = std::min(result >= 0 ? static_cast<size_t>(result) : got.size(), got.size());
    log.DecodeData(PartFrom(got.data(), n, start), start);
  };
  SetProgressHandler(std::move(progress));
  FDistributor.StartDownload(directory.FileNumber(index), log.TotalDataSize(), start);
}

// The running flag plays no part; clearing the handlers leaves no callback that could reach a log
// that is gone.
void TOvraRemoteRoute::ReleaseDownload(bool) {
  FDistributor.OnDownloadDone = nullptr;
  FDistributor.OnDownloadProgress = nullptr;
  SetProgressHandler(nullptr);
}

void TOvraRemoteRoute::DeleteFiles(TOvraSensorDirectory& directory, const std::vector<int>& indices,
                                   const std::function<bool(int done, int total)>& step) {
  const int total = static_cast<int>(indices.size());
  // Example: 23 indices go as 10, 10 and 3 file numbers, with step called as (0, 23), (10, 23) and
  // (20, 23); step answering false skips that batch and all after it, and step is not called after
  // the last batch is sent.
  for (size_t at = 0; at < indices.size(); at += kDeleteBatch) {
    if (step && !step(static_cast<int>(at), total)) return;
    std::vector<uint16_t> numbers;
    for (size_t k = at; k < std::min(indices.size(), at + kDeleteBatch); ++k)
      numbers.push_back(directory.FileNumber(indices[k]));
    FDistributor.DeleteFiles(numbers);
  }
}

void TOvraRemoteRoute::DeleteAllFiles(TOvraSensorDirectory&) { FDistributor.DeleteAllFiles(); }

} // namespace plova
