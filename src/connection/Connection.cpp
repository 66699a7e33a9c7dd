/*
 * Manages one device link over three connection modes: a direct serial line, a modem line or a
 * network link, the last two going through a master connector and a packet distributor. Settings
 * come from and go back to one section of the application configuration, and the connection mode
 * picks which route carries transfers. OpenLink and CloseLink do the mode-specific connect and
 * teardown. Tick is a watchdog polled from outside: it sends periodic retriggers, tracks how long
 * the far end has stayed silent, and on a remote link asks whether to end it.
 */
#include "connection/Connection.h"

#include "base/ApplicationConfig.h"
#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Texts.h"
#include "base/Tick.h"
#include "connection/DirectRoute.h"
#include "connection/RemoteRoute.h"
#include "ovra/link/TpDistributor.h"
#include "ovra/link/TpMasterConnector.h"
#include "ovra/link/V24Connector.h"
#include "ovra/port/V24Port.h"

#include <chrono>
#include <thread>

namespace plova {

namespace {
// Marked noreturn, so callers can raise on a bad state without a return after the call.
[[noreturn]] void Raise(const std::string& text) { throw EOvraError(text); }
} // namespace

// The direct route is bound to the serial connector, so that connector must exist before the route
// is built; the port path starts at the first serial device.
TOvraConnection::TOvraConnection()
    : FSerial(std::make_unique<TOvraV24Connector>()), FDirectRoute(std::make_unique<TOvraDirectRoute>(*FSerial)) {
  FSerial->SetPortPath("/dev/ttyS0");
}

// The routes refer to the connectors, the distributor to the master
// connector, the master connector to the serial connector: they go in that
// order.
TOvraConnection::~TOvraConnection() {
  FRemoteRoute.reset();
  FDirectRoute.reset();
  FDistributor.reset();
  FMaster.reset();
  FSerial.reset();
}

// --- settings -----------------------------------------------------------------------

void TOvraConnection::LoadSettings(TApplicationConfig* config) {
  if (!config) Raise("ApplicationConfig doesn't exist");
  TIniList& s = config->Settings();
  s.SelectSection(kSection);
  // ComPort is kept even when PortPath is set, because SaveSettings writes it back.
  FPortNumber = static_cast<int>(s.GetInt("ComPort", 0));
  std::string path = s.GetString("PortPath", "");
  // A configuration written before ports were paths names the port only by
  // its number.
  if (path.empty()) path = "/dev/ttyS" + std::to_string(FPortNumber < 0 ? 0 : FPortNumber);
  SetPortPath(path);
  SetBaudrate(static_cast<int>(s.GetInt("Baudrate", 9600)));
  std::string address = s.GetString("BusAddress", "+");
  // Only the first character of the stored address is used; an empty value means '+'.
  FBusAddress = address.empty() ? '+' : address[0];
  FPhone = s.GetString("TelefonNumber", "");
  FPin = s.GetString("Pin", "");
  FIpAddress = s.GetString("IpAdress", "127.0.0.1");
  FIpPort = s.GetString("IpPort", "5000");
  FAutoConnect = s.GetBool("AutoConnect", false);
  FPortScanMode = static_cast<int>(s.GetInt("PortScanMode", 0));
  FExtraPorts = s.GetString("ExtraPorts", "");
  // The mode is read here but applied last, after the books are loaded; SetConnectionMode then
  // creates the remote objects when the mode needs them.
  int64_t mode = s.GetInt("ConnectionMode", 0);
  FPhoneBook.Load(s);
  FAddressBook.Load(s);
  // An unknown stored mode falls back to the direct line.
  const bool known = mode >= int64_t(kModeDirect) && mode <= int64_t(kModeNetwork);
  SetConnectionMode(known ? static_cast<TOvraConnectionMode>(mode) : kModeDirect);
}

// The key names, including their spelling, must match the ones LoadSettings reads, or the values
// will not come back.
void TOvraConnection::SaveSettings(TApplicationConfig* config) const {
  if (!config) Raise("ApplicationConfig doesn't exist");
  TIniList& s = config->Settings();
  s.SelectSection(kSection);
  s.SetInt("ComPort", FPortNumber);
  s.SetString("PortPath", PortPath());
  s.SetInt("Baudrate", Baudrate());
  s.SetString("BusAddress", std::string(1, FBusAddress));
  s.SetString("TelefonNumber", FPhone);
  s.SetString("Pin", FPin);
  s.SetString("IpAdress", FIpAddress);
  s.SetString("IpPort", FIpPort);
  s.SetBool("AutoConnect", FAutoConnect);
  s.SetInt("ConnectionMode", static_cast<int>(FMode));
  s.SetInt("PortScanMode", FPortScanMode);
  s.SetString("ExtraPorts", FExtraPorts);
  FPhoneBook.Save(s);
  FAddressBook.Save(s);
}

// The master, distributor and remote route are created on the first switch to modem or network
// mode, in that order, because each is built from the one before. They are kept when switching
// back to direct, which is why Route, Ages and Retrigger also check FMode.
void TOvraConnection::SetConnectionMode(TOvraConnectionMode mode) {
  FMode = mode;
  if (mode == kModeModem || mode == kModeNetwork) {
    if (!FMaster) FMaster = std::make_unique<TOvraTpMasterConnector>(FSerial.get());
    if (!FDistributor) FDistributor = std::make_unique<TOvraTpDistributor>(*FMaster);
    if (!FRemoteRoute) FRemoteRoute = std::make_unique<TOvraRemoteRoute>(*FMaster, *FDistributor);
  }
}

IOvraDeviceRoute& TOvraConnection::Route() const {
  // Direct mode, or a remote mode whose route was never created, uses the direct route.
  if (FMode != kModeDirect && FRemoteRoute) return *FRemoteRoute;
  return *FDirectRoute;
}

const std::string& TOvraConnection::PortPath() const { return FSerial->PortPath(); }
void TOvraConnection::SetPortPath(const std::string& path) { FSerial->SetPortPath(path); }
int TOvraConnection::Baudrate() const { return FSerial->Baudrate(); }
// A baud rate of 0, such as a missing or blank setting, becomes 9600.
void TOvraConnection::SetBaudrate(int baudrate) { FSerial->SetBaudrate(baudrate == 0 ? 9600 : baudrate); }

// --- port and link ----------------------------------------------------------------------

void TOvraConnection::OpenPort() {
  FSerial->Open();
  RestartIdleClock();
}

// Called on every successful open. It clears a previous "No" answer and the retrigger state, and
// puts the idle deadline IdleLimitMs ahead.
void TOvraConnection::RestartIdleClock() {
  FDeclined = false;
  FRetriggered = false;
  FDeadline = Now() + static_cast<uint32_t>(IdleLimitMs());
}

void TOvraConnection::ClosePort() {
  switch (FMode) {
    case kModeDirect:
      FSerial->Close();
      break;
    case kModeModem:
      // Unless FDirectTp is set, the serial port may not be closed while the modem is still
      // connected; CloseLink hangs up first. Network mode has no serial port to close.
      if (!FDirectTp && FMaster && FMaster->IsConnected())
        Raise("Port can not be closed when modemconnection is active.");
      FSerial->Close();
      break;
    default:
      break;
  }
}

bool TOvraConnection::IsPortOpen() const {
  // Network mode has no serial port, so asking about one is treated as a caller error.
  if (FMode == kModeNetwork) Raise("Illegal call of PortIsOpen");
  return FSerial->IsOpen();
}

void TOvraConnection::OpenLink() {
  switch (FMode) {
    case kModeDirect:
      OpenPort();
      return;
    case kModeModem:
      if (!FDirectTp && FPhone.empty()) Raise("No phone number to dial");
      OpenPort();
      try {
        // If dialing or the direct connect fails in any way, the port opened above is closed
        // before the exception goes on, so a failed open leaves no port open.
        if (FDirectTp) FMaster->ConnectDirect();
        else if (!FMaster->Dial(FPhone, FPin)) Raise("The modem did not connect");
      } catch (...) {
        FSerial->Close();
        throw;
      }
      return;
    default: {
      // The port text must parse to 1..65535; for example, "abc" becomes -1 and raises.
      const int port = StrToIntExDef(FIpPort, -1);
      if (port < 1 || port > 65535) Raise("Illegal IP port \"" + FIpPort + "\"");
      if (!FMaster->ConnectTcp(FIpAddress, port)) Raise("No network connection");
      // The network path never calls OpenPort, so it restarts the idle clock itself.
      RestartIdleClock();
      return;
    }
  }
}

void TOvraConnection::HangUpWithRetry() {
  try {
    // The first EOvraLinkError gets one retry after a second; a second failure propagates to the
    // caller.
    FMaster->HangUp(kHangUpMs);
  } catch (const EOvraLinkError&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    FMaster->HangUp(kHangUpMs);
  }
}

void TOvraConnection::CloseLink() {
  if (FMode == kModeModem && FMaster && FMaster->IsConnected()) {
    if (FDirectTp) FMaster->Disconnect();
    else HangUpWithRetry();
  } else if (FMode == kModeNetwork && FMaster) {
    FMaster->Disconnect();
  }
  if (FMode != kModeNetwork) {
    // Buffers are cleared only while the port is still open.
    if (FSerial->IsOpen()) ClearBuffers();
    FSerial->Close();
  }
}

bool TOvraConnection::IsLinkUp() const {
  switch (FMode) {
    case kModeDirect:
      return FSerial->IsOpen();
    case kModeModem:
      return FSerial->IsOpen() && FMaster && FMaster->IsConnected();
    default:
      return FMaster && FMaster->IsConnected();
  }
}

// FBusy counts the TBusyGuard instances alive, so Tick does not run again while it is already
// running.
bool TOvraConnection::IsLinkBusy() const { return FBusy > 0 || IsTransferActive(); }

// --- forwarding ---------------------------------------------------------------------------

void TOvraConnection::RequestAbort() { Route().RequestAbort(); }
bool TOvraConnection::IsTransferActive() const { return Route().IsTransferActive(); }
void TOvraConnection::SetProgressHandler(std::function<void(int)> handler) {
  Route().SetProgressHandler(std::move(handler));
}

void TOvraConnection::CancelTransmission() { FSerial->CancelTransmission(); }
void TOvraConnection::ClearBuffers() { FSerial->ClearBuffers(); }

std::string TOvraConnection::ReadSensorIdentity(char address) { return FSerial->ReceiveSensorId(address, false); }

bool TOvraConnection::PortExists(const std::string& path) { return TOvraV24Connector::PortExists(path); }
bool TOvraConnection::PortAvailable(const std::string& path) { return TOvraV24Connector::PortAvailable(path); }

std::string TOvraConnection::PortText() const {
  return TOvraV24Port::DeviceName(PortPath()) + ": " + std::to_string(Baudrate()) + " baud";
}

std::string TOvraConnection::BusAddressName(char address) {
  switch (address) {
    case '+': return GetLibText(lib::NoAddress);
    case '#': return GetLibText(lib::AllAddresses);
    case '*': return GetLibText(lib::BusMasterStar);
    case '-': return GetLibText(lib::BusMasterDash);
    default:
      if (address >= 'a' && address <= 'z') return GetLibText(lib::AddressPrefix) + std::string(1, address);
      return std::string(1, address);
  }
}

std::string TOvraConnection::BusAddressText() const {
  return Format(GetLibText(lib::BusAddressCaption), {BusAddressName(FBusAddress)});
}

// --- watchdog -------------------------------------------------------------------------------

uint32_t TOvraConnection::Now() const { return FTick ? FTick() : GetTickCount32(); }

// Test hooks FAges, FRetrigger and FTick, when set, replace the link's own ages, retrigger and
// clock.
TOvraLinkAges TOvraConnection::Ages() const {
  if (FAges) return FAges();
  if (FMode != kModeDirect && FMaster) return {FMaster->SecondsSinceRetrigger(), FMaster->SecondsSinceAnswer()};
  return {FSerial->SecondsSinceRetrigger(), FSerial->SecondsSinceAnswer()};
}

// On the remote route the retrigger is a message to the master's sensor
// line: a raw ESC on the modem line would land in the master's packet
// stream instead of at the device.
void TOvraConnection::Retrigger() {
  if (FRetrigger) FRetrigger();
  else if (FMode != kModeDirect && FMaster) FMaster->SendTpRetrigger();
  else FSerial->SendRetrigger();
}

void TOvraConnection::EndIdleLink() {
  if (FMode == kModeNetwork) {
    FMaster->Disconnect();
    if (OnLinkEnded) OnLinkEnded();
    return;
  }
  // A modem link is cut with a disconnect when FDirectTp is set and hung up otherwise; only after
  // that are the buffers cleared and the serial port closed.
  if (FDirectTp) FMaster->Disconnect();
  else FMaster->HangUp(kHangUpMs);
  if (OnLinkEnded) OnLinkEnded();
  ClearBuffers();
  ClosePort();
}

void TOvraConnection::Tick() {
  if (!IsLinkUp() || IsLinkBusy()) return;
  // Marks the link busy for the rest of this call.
  TBusyGuard busy(*this);
  const TOvraLinkAges ages = Ages();
  // How long the link has gone without an answer other than the answers to
  // our own retriggers (a remote retrigger is a request and gets one).
  double idle = ages.SinceAnswer;
  // An answer that arrives within about a second of our own retrigger is counted as the reply to
  // it and does not reset the idle time. Example: 10 s after our retrigger, with SinceAnswer 9,
  // idle becomes the idle time saved before the retrigger plus 10. With SinceAnswer 5, the answer
  // came later, so it counts as real traffic, the flag clears and idle stays 5.
  if (FRetriggered) {
    const double sinceOwn = static_cast<double>(Now() - FRetriggerTick) / 1000.0;
    if (ages.SinceAnswer + 1.0 >= sinceOwn) idle = FIdleBeforeRetrigger + sinceOwn;
    else FRetriggered = false;
  }
  if (ages.SinceRetrigger > kRetriggerSeconds) {
    // The idle time is saved before retriggering so that the retrigger's own reply cannot hide it.
    FIdleBeforeRetrigger = idle;
    Retrigger();
    FRetriggered = true;
    FRetriggerTick = Now();
  }
  // A direct line is only kept alive here; it is never offered for closing.
  if (FMode == kModeDirect) return;
  // Recent traffic keeps pushing the deadline one IdleLimitMs ahead.
  if (idle <= kIdleSeconds) {
    FDeadline = Now() + static_cast<uint32_t>(IdleLimitMs());
    return;
  }
  // After a "No" answer, no further questions are asked until the link is opened again, which
  // calls RestartIdleClock.
  if (FDeclined || !DeadlinePassedAt(FDeadline, Now())) return;
  const int text = FMode == kModeNetwork ? txt::NetworkIdleAsk : txt::ModemIdleAsk;
  const TOvraIdleAnswer answer = FQuestion ? FQuestion->AskEndIdleLink(text, kQuestionAutoCloseMs)
                                           : TOvraIdleAnswer::Cancel;
  switch (answer) {
    case TOvraIdleAnswer::Yes:
      EndIdleLink();
      break;
    case TOvraIdleAnswer::No:
      FDeclined = true;
      break;
    default:
      FDeadline = Now() + static_cast<uint32_t>(IdleLimitMs());
      break;
  }
}

} // namespace plova
