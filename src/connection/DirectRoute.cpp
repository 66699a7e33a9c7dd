/*
 * Implements the device route over the direct serial line by passing each service to the serial
 * connector. It does this either directly, through a sensor object that reads itself over the
 * connector, or through a TOvraDeviceServices built per call for the target address. The route
 * holds only the connector reference, so its methods share the connector's port, byte timeout and
 * transfer callbacks. Address '-' is special: identifying a device there first silences the line's
 * bus master, and BusMasterSwitchedOff and ReactivateBusMaster later turn it back on.
 */
#include "connection/DirectRoute.h"

#include "base/Errors.h"
#include "ovra/link/DeviceServices.h"
#include "ovra/link/TextHandler.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/InputValues.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorLog.h"
#include "ovra/sensor/SensorState.h"
#include "ovra/sensor/SensorValues.h"

#include <chrono>
#include <thread>

namespace plova {

namespace {
constexpr char kBusMasterAddress = '-';
} // namespace

std::unique_ptr<TOvraTextHandler> TOvraDirectRoute::MakeTextHandler(char address) {
  // Each handler is bound to this connector and the given address.
  return std::make_unique<TOvraTextHandler>(FSerial, address);
}

// --- the link --------------------------------------------------------------------------

int TOvraDirectRoute::Exchange(char address, uint8_t number, int maxAnswer, uint8_t* answer, int requestSize,
                               const uint8_t* request) {
  return FSerial.Exchange(address, number, maxAnswer, answer, requestSize, request);
}

void TOvraDirectRoute::RequestAbort() { FSerial.RequestAbort(); }
bool TOvraDirectRoute::IsTransferActive() const { return FSerial.IsTransferActive(); }
void TOvraDirectRoute::SetProgressHandler(std::function<void(int)> handler) { FSerial.OnProgress = std::move(handler); }
std::string TOvraDirectRoute::LastTransferError() const { return FSerial.LastTransferError(); }

// --- identity and state ----------------------------------------------------------------

std::string TOvraDirectRoute::ReadIdentity(char address, TOvraTextHandler*, const std::string&) {
  // The texts and language arguments are not used on this line; only the identity string is read.
  return FSerial.ReceiveSensorId(address, false);
}

std::string TOvraDirectRoute::GreetDevice(char address) {
  std::string id = FSerial.ReceiveSensorId(address, false);
  // A silent device leaves an empty identity and an open transmission; cancelling it keeps the
  // next exchange from running into it.
  if (id.empty()) FSerial.CancelTransmission();
  return id;
}

std::string TOvraDirectRoute::IdentifyDevice(char address, bool readName, TOvraSensorState& state,
                                             TOvraTextHandler& texts, const std::string&) {
  // Silencing the bus master has to come before any message to '-', because the devices behind it
  // answer only once it is quiet.
  if (address == kBusMasterAddress) DeactivateBusMaster();
  std::string name = readName ? FSerial.ReceiveSensorId(address, false) : std::string();
  state.ReadState(FSerial);
  // A device without a text table makes LoadLanguages raise EOvraError; that failure is swallowed
  // so the device still connects, and the name and state already read are returned.
  IgnoreFailure<EOvraError>("a device without a text table shows its texts as references",
                            [&] { texts.LoadLanguages("", "", true); });
  return name;
}

void TOvraDirectRoute::ReadState(char, TOvraSensorState& state, TOvraTextHandler*, const std::string&) {
  state.ReadState(FSerial);
}

bool TOvraDirectRoute::IsSameDevice(TOvraSensorInfo& info) { return info.IsSameDevice(FSerial); }

void TOvraDirectRoute::DeactivateBusMaster() {
  FSerial.SendNullSequence();
  // The switch-off message goes out 200 ms after the null sequence, not at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  TOvraDeviceServices(FSerial, kBusMasterAddress).SetBusMaster(false);
}

bool TOvraDirectRoute::BusMasterSwitchedOff(char address) const {
  // With the port closed there is nothing to switch back on, so this answers false even for '-'.
  return address == kBusMasterAddress && FSerial.IsOpen();
}

void TOvraDirectRoute::ReactivateBusMaster() { TOvraDeviceServices(FSerial, kBusMasterAddress).SetBusMaster(true); }

// --- sensor data -----------------------------------------------------------------------

void TOvraDirectRoute::ReadSensorInfo(TOvraSensorInfo& info, TOvraTextHandler*) { info.ReadInfo(FSerial); }

bool TOvraDirectRoute::ReadSensorValues(TOvraSensorValues& values, uint8_t resetRequest) {
  return values.ReadValues(FSerial, resetRequest);
}

void TOvraDirectRoute::ReadInputValues(TOvraInputValues& inputs) { inputs.ReadInputValues(FSerial); }

// --- passwords -------------------------------------------------------------------------

bool TOvraDirectRoute::PasswordIsFree(char address, TOvraTextHandler* texts) {
  return TOvraDeviceServices(FSerial, address, texts).PasswordIsFree();
}

bool TOvraDirectRoute::Logon(char address, const std::string& password, TOvraTextHandler* texts) {
  return TOvraDeviceServices(FSerial, address, texts).Logon(password);
}

bool TOvraDirectRoute::Logoff(char address, TOvraTextHandler* texts) {
  return TOvraDeviceServices(FSerial, address, texts).Logoff();
}

bool TOvraDirectRoute::LockPassword(char address, const std::string& password, TOvraTextHandler* texts) {
  return TOvraDeviceServices(FSerial, address, texts).LockPassword(password);
}

bool TOvraDirectRoute::FreePassword(char address, const std::string& password, TOvraTextHandler* texts) {
  return TOvraDeviceServices(FSerial, address, texts).FreePassword(password);
}

// --- files -----------------------------------------------------------------------------

void TOvraDirectRoute::ReadDirectory(TOvraSensorDirectory& directory, uint16_t fileKind) {
  directory.ReadDirectory(FSerial, fileKind);
}

void TOvraDirectRoute::ReadRecordingHeader(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index) {
  log.ReadHeader(FSerial, index, directory);
}

void TOvraDirectRoute::StartDownload(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index, int start,
                                     std::function<void(int permille)> progress) {
  // The handler is installed before ReadData starts the transfer, so progress from the first
  // packet reaches it.
  log.OnProgress = std::move(progress);
  log.ReadData(FSerial, index, directory, start, true);
}

void TOvraDirectRoute::ReleaseDownload(bool running) {
  // Without a running transfer nothing is aborted or cleared. Otherwise the worker is stopped and
  // awaited first, and only then are the callbacks dropped, so none fires into a log that is gone.
  if (!running) return;
  FSerial.AbortAndWait();
  FSerial.OnTransferDone = nullptr;
  FSerial.OnProgress = nullptr;
}

void TOvraDirectRoute::DeleteFiles(TOvraSensorDirectory& directory, const std::vector<int>& indices,
                                   const std::function<bool(int done, int total)>& step) {
  // Deleting may make a device reorganise its flash: far longer than an
  // ordinary answer. The timeout goes back however the loop ends.
  struct TRestore {
    TOvraV24Connector& Link;
    int Saved;
    ~TRestore() { Link.SetByteTimeout(Saved); }
  } restore{FSerial, FSerial.ByteTimeout()};
  FSerial.SetByteTimeout(TOvraSensorDirectory::kLongByteTimeout);
  const int total = static_cast<int>(indices.size());
  for (int k = 0; k < total; ++k) {
    // step gets the count done so far before each file: for three indices it sees (0,3), (1,3),
    // (2,3); false skips that file and the rest.
    if (step && !step(k, total)) break;
    const int index = indices[static_cast<size_t>(k)];
    // A non-zero status stops the loop with an error naming the status and the entry; files
    // deleted before it stay deleted.
    if (uint8_t status = directory.DeleteDeviceFile(FSerial, index); status != 0)
      throw EOvraError("Error " + std::to_string(status) + ": delete " + directory.EntryName(index));
  }
}

void TOvraDirectRoute::DeleteAllFiles(TOvraSensorDirectory& directory) {
  // Same status rule as DeleteFiles, but with the connector's current byte timeout.
  if (uint8_t status = directory.DeleteAll(FSerial); status != 0)
    throw EOvraError("Error " + std::to_string(status) + ": delete all");
}

} // namespace plova
