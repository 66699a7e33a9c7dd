#pragma once
// The single connection object: which route reaches the devices (direct
// serial line, modem, or network to a remote master unit), the connectors of
// that route, the stored connection settings, and the watchdog that keeps an
// idle link alive and offers to end an idle modem or network link.
//
// Non-visual and timer-free: the main window owns the 10-second timer and
// calls Tick; the question to the user goes through TOvraIdleQuestion, so the
// logic runs the same in a window, in plova-cli and in tests.
//
// Everything runs on the main thread. A device exchange may block it while a
// nested event loop (a progress window, a modal question) keeps timers
// running; the link-busy guard keeps those timers and the watchdog off the
// link until the exchange is over.

#include "connection/PhoneBook.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plova {

class IOvraDeviceRoute;
class TApplicationConfig;
class TOvraDirectRoute;
class TOvraRemoteRoute;
class TOvraV24Connector;
class TOvraTpMasterConnector;
class TOvraTpDistributor;

// How the user answered the idle-link question; a question box that closed
// by itself answers Cancel.
enum class TOvraIdleAnswer { Yes, No, Cancel };

class TOvraIdleQuestion {
public:
  virtual ~TOvraIdleQuestion() = default;
  // textId: the main-table text of the question (19 modem, 21 network);
  // the box closes by itself after autoCloseMs.
  virtual TOvraIdleAnswer AskEndIdleLink(int textId, int autoCloseMs) = 0;
};

// The ages the watchdog looks at, in seconds.
struct TOvraLinkAges {
  double SinceRetrigger = 0;
  double SinceAnswer = 0;
};

// The route to the devices. The numbers are the stored "ConnectionMode"
// values and the order of the connection window's choices.
enum class TOvraConnectionMode : uint8_t { Direct = 0, Modem = 1, Network = 2 };

class TOvraConnection {
public:
  static constexpr TOvraConnectionMode kModeDirect = TOvraConnectionMode::Direct;
  static constexpr TOvraConnectionMode kModeModem = TOvraConnectionMode::Modem;
  static constexpr TOvraConnectionMode kModeNetwork = TOvraConnectionMode::Network;
  static constexpr const char* kSection = "ConnectionSettings";
  static constexpr int kWatchdogPeriodMs = 10000;
  static constexpr int kModemIdleMs = 120000;
  static constexpr int kNetworkIdleMs = 300000;
  static constexpr double kRetriggerSeconds = 30.0;
  static constexpr double kIdleSeconds = 30.0;
  static constexpr int kQuestionAutoCloseMs = 60000;
  static constexpr int kHangUpMs = 3000;

  TOvraConnection();
  ~TOvraConnection();
  TOvraConnection(const TOvraConnection&) = delete;
  TOvraConnection& operator=(const TOvraConnection&) = delete;

  // --- settings ------------------------------------------------------------------
  // Raise "ApplicationConfig doesn't exist" without a configuration object.
  // Loading applies port and baud rate to the serial connector and sets the
  // connection mode (creating the remote connectors when it needs them).
  void LoadSettings(TApplicationConfig* config);
  void SaveSettings(TApplicationConfig* config) const;

  TOvraConnectionMode ConnectionMode() const { return FMode; }
  // Modes 1 and 2 create the master connector over the serial connector and
  // the distributor; once created they stay.
  void SetConnectionMode(TOvraConnectionMode mode);
  // Mode 1 over a plain serial line that already speaks the remote protocol
  // (a master unit on the cable, no modem). Not stored.
  bool DirectTp() const { return FDirectTp; }
  void SetDirectTp(bool on) { FDirectTp = on; }

  const std::string& PortPath() const;
  void SetPortPath(const std::string& path);
  // The 0-based number of the stored "ComPort" key. The port itself is the
  // path; a configuration that only has the number reaches /dev/ttyS<n>.
  int PortNumber() const { return FPortNumber; }
  void SetPortNumber(int number) { FPortNumber = number; }
  int Baudrate() const;
  // 0 becomes 9600.
  void SetBaudrate(int baudrate);
  char BusAddress() const { return FBusAddress; }
  void SetBusAddress(char address) { FBusAddress = address; }
  const std::string& PhoneNumber() const { return FPhone; }
  void SetPhoneNumber(const std::string& phone) { FPhone = phone; }
  // The SIM PIN lives in the per-user configuration (a 0600 file) and is
  // handed to the modem dialogue only; it never reaches a log or a text.
  const std::string& Pin() const { return FPin; }
  void SetPin(const std::string& pin) { FPin = pin; }
  const std::string& IpAddress() const { return FIpAddress; }
  void SetIpAddress(const std::string& a) { FIpAddress = a; }
  const std::string& IpPort() const { return FIpPort; }
  void SetIpPort(const std::string& p) { FIpPort = p; }
  bool AutoConnect() const { return FAutoConnect; }
  void SetAutoConnect(bool b) { FAutoConnect = b; }
  int PortScanMode() const { return FPortScanMode; }
  void SetPortScanMode(int m) { FPortScanMode = m; }
  // Colon-separated device paths the port list shows besides the kernel's.
  const std::string& ExtraPorts() const { return FExtraPorts; }
  void SetExtraPorts(const std::string& p) { FExtraPorts = p; }
  // The modem's phone book and the network's address book, stored with the
  // settings in their own sections.
  TOvraPhoneBook& PhoneBook() { return FPhoneBook; }
  TOvraPhoneBook& AddressBook() { return FAddressBook; }
  bool DeviceFound() const { return FDeviceFound; }
  void SetDeviceFound(bool b) { FDeviceFound = b; }

  // --- connectors ---------------------------------------------------------------
  TOvraV24Connector& Serial() { return *FSerial; }
  // nullptr until mode 1 or 2 has been chosen once.
  TOvraTpMasterConnector* Master() { return FMaster.get(); }
  TOvraTpDistributor* Distributor() { return FDistributor.get(); }
  // The route every device service talks through: the direct serial line
  // in mode 0, the remote master unit in modes 1 and 2. Never null; it
  // changes with the connection mode.
  IOvraDeviceRoute& Route() const;

  // --- port and link --------------------------------------------------------------
  // Opens the serial port at the stored path and baud rate; the idle
  // question starts afresh.
  void OpenPort();
  // Mode 0 and direct-TP: closes the port. Mode 1 with the modem link up:
  // raises "Port can not be closed when modemconnection is active." and
  // leaves it open. Mode 2: nothing.
  void ClosePort();
  // Raises "Illegal call of PortIsOpen" in mode 2.
  bool IsPortOpen() const;
  // The whole route: mode 0 the port; mode 1 the port, then the remote
  // protocol on it (direct-TP) or the modem dial with number and PIN;
  // mode 2 the TCP connection. Raises on failure, leaving the link closed.
  void OpenLink();
  // Takes the route down (hang-up with a second attempt, or TCP
  // disconnect), then closes the port and clears its buffers.
  void CloseLink();
  // The port or remote link is up.
  bool IsLinkUp() const;
  // The link is up and free for a new request: no exchange, search or
  // transfer is running on it. Timers and the watchdog test this.
  bool HasLiveConnection() const { return IsLinkUp() && !IsLinkBusy(); }

  // --- link-busy guard ----------------------------------------------------------------
  // Held for the duration of a device exchange; guards nest.
  class TBusyGuard {
  public:
    explicit TBusyGuard(TOvraConnection& c) : FConnection(&c) { ++c.FBusy; }
    ~TBusyGuard() {
      if (FConnection) --FConnection->FBusy;
    }
    TBusyGuard(TBusyGuard&& o) noexcept : FConnection(o.FConnection) { o.FConnection = nullptr; }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;
    TBusyGuard& operator=(TBusyGuard&&) = delete;

  private:
    TOvraConnection* FConnection;
  };
  TBusyGuard Occupy() { return TBusyGuard(*this); }
  bool IsLinkBusy() const;

  // --- forwarding ---------------------------------------------------------------------
  // To the route in use.
  void RequestAbort();
  bool IsTransferActive() const;
  void SetProgressHandler(std::function<void(int)> handler);
  // To the serial connector.
  void CancelTransmission();
  void ClearBuffers();
  std::string ReadSensorIdentity(char address);
  static bool PortExists(const std::string& path);
  static bool PortAvailable(const std::string& path);

  // "ttyUSB0: 9600 baud".
  std::string PortText() const;
  // "Bus address: No address" in the current language.
  std::string BusAddressText() const;
  static std::string BusAddressName(char address);

  // --- watchdog -------------------------------------------------------------------------
  // One watchdog step; the main window calls it every kWatchdogPeriodMs while
  // a device is connected. Skipped while the link is busy or down. Link
  // errors of the retrigger or the hang-up pass to the caller.
  void Tick();
  void SetIdleQuestion(TOvraIdleQuestion* q) { FQuestion = q; }
  // A new link: the idle question may come again, one full idle period
  // from now. Opening the port or the link does this.
  void RestartIdleClock();
  // Called after the user ended an idle link, so the sensor bus forgets its
  // devices.
  std::function<void()> OnLinkEnded;
  bool IdleQuestionDeclined() const { return FDeclined; }

  // Seams for tests: the tick the watchdog deadline counts on, and the
  // link ages it reads (default: the active connector's).
  void SetTickSource(std::function<uint32_t()> tick) { FTick = std::move(tick); }
  void SetLinkAgesSource(std::function<TOvraLinkAges()> ages) { FAges = std::move(ages); }
  // The retrigger (default: the active connector's).
  void SetRetriggerAction(std::function<void()> r) { FRetrigger = std::move(r); }

private:
  uint32_t Now() const;
  TOvraLinkAges Ages() const;
  void Retrigger();
  void EndIdleLink();
  void HangUpWithRetry();
  int IdleLimitMs() const { return FMode == kModeNetwork ? kNetworkIdleMs : kModemIdleMs; }

  std::unique_ptr<TOvraV24Connector> FSerial;
  std::unique_ptr<TOvraTpMasterConnector> FMaster;
  std::unique_ptr<TOvraTpDistributor> FDistributor;
  std::unique_ptr<TOvraDirectRoute> FDirectRoute;
  std::unique_ptr<TOvraRemoteRoute> FRemoteRoute;

  TOvraConnectionMode FMode = kModeDirect;
  bool FDirectTp = false;
  int FPortNumber = 0;
  char FBusAddress = '+';
  std::string FPhone;
  std::string FPin;
  std::string FIpAddress = "127.0.0.1";
  std::string FIpPort = "5000";
  bool FAutoConnect = false;
  int FPortScanMode = 0;
  std::string FExtraPorts;
  bool FDeviceFound = false;
  TOvraPhoneBook FPhoneBook{TOvraPhoneBook::kPhoneSection};
  TOvraPhoneBook FAddressBook{TOvraPhoneBook::kAddressSection};

  int FBusy = 0;
  uint32_t FDeadline = 0;
  bool FDeclined = false;
  // The watchdog's own retrigger counts as an answer on the remote route;
  // the idle age carried across it keeps an unused link recognisable.
  bool FRetriggered = false;
  uint32_t FRetriggerTick = 0;
  double FIdleBeforeRetrigger = 0;

  TOvraIdleQuestion* FQuestion = nullptr;
  std::function<uint32_t()> FTick;
  std::function<TOvraLinkAges()> FAges;
  std::function<void()> FRetrigger;
};

} // namespace plova
