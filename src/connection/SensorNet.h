#pragma once
// The sensor bus: which devices the current connection reaches, each with
// its information, state, live-value and text objects, and the questions
// every window asks before it talks to a device (is there a live
// connection, is it still the same device). It searches a bus for the
// addresses "a" … "z", reconnects once automatically, logs on to a
// password-protected device and forgets the devices when the link goes.
//
// Non-visual: every question to the user (progress of a search, messages,
// yes/no, the password box, the reconnection notice) goes through
// TOvraSensorNetUser, so the bus runs the same in a window, in plova-cli
// and in tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plova {

class TOvraConnection;
class TOvraSensorInfo;
class TOvraSensorState;
class TOvraSensorValues;
class TOvraTextHandler;
struct TOvraDeviceTexts;

class TOvraSensorNetUser {
public:
  virtual ~TOvraSensorNetUser() = default;
  // The search's progress window; Step answers false once the user has
  // closed it.
  virtual void SearchBegin(const std::string& title) { (void)title; }
  virtual bool SearchStep(const std::string& step, int perMille, const std::string& detail) {
    (void)step, (void)perMille, (void)detail;
    return true;
  }
  virtual void SearchEnd() {}
  virtual void Inform(const std::string& text, const std::string& caption) { (void)text, (void)caption; }
  virtual void Error(const std::string& text, const std::string& caption) { (void)text, (void)caption; }
  // errorIcon: the question follows a failure (else the question icon).
  virtual bool AskYesNo(const std::string& text, const std::string& caption, bool errorIcon) {
    (void)text, (void)caption, (void)errorIcon;
    return false;
  }
  // nullopt: the user cancelled.
  virtual std::optional<std::string> AskPassword(const std::string& caption, const std::string& prompt) {
    (void)caption, (void)prompt;
    return std::nullopt;
  }
  // The reconnection notice: shown (or its text changed) by State, gone
  // after Done, which also holds the final text for a moment.
  virtual void AutoConnectState(const std::string& text) { (void)text; }
  virtual void AutoConnectDone() {}
};

enum class TOvraLogonResult { LoggedOn, Cancelled, LinkFailed };

class TOvraSensorNet {
public:
  static constexpr int kMaxDevices = 26;
  static constexpr int kSearchByteTimeoutMs = 600;
  enum : int { kContinue = 0, kDeviceChanged = 1, kLinkFailed = 2 };
  enum : int { kSearchNothing = 0, kSearchFound = 1, kSearchCancelled = 2 };

  explicit TOvraSensorNet(TOvraConnection& connection);
  ~TOvraSensorNet();
  TOvraSensorNet(const TOvraSensorNet&) = delete;
  TOvraSensorNet& operator=(const TOvraSensorNet&) = delete;

  // nullptr: a user who never answers (no to every question, cancel).
  void SetUser(TOvraSensorNetUser* user);
  TOvraConnection& Connection() { return FConnection; }

  // --- queries -----------------------------------------------------------
  bool HasLiveConnection() const;
  std::string DevicesText() const;
  int DeviceCount() const { return FCount; }
  char DeviceAddress(int i) const;
  const std::string& DeviceName(int i) const;
  // nullptr while the entry has no such object.
  TOvraSensorInfo* DeviceInfo(int i) const;
  TOvraSensorValues* DeviceValues(int i) const;
  TOvraTextHandler* DeviceTexts(int i) const;
  TOvraSensorState* DeviceState(int i) const;
  bool Searching() const { return FSearching; }
  bool Connecting() const { return FConnecting; }
  bool LoggedOn() const { return FLoggedOn; }
  bool ReconnectTried() const { return FReconnectTried; }

  // --- commands ----------------------------------------------------------
  void SetDeviceAddress(int i, char address);
  void CreateDeviceValues(int i);
  void FreeDeviceValues(int i);
  void RereadDeviceInfos();
  bool ReadAllValues(uint8_t reset);
  // The state of entry i now, on the route in use.
  void ReadDeviceState(int i);

  void ClearDevices();
  // Never raises: the caller looks at HasLiveConnection afterwards.
  void ConnectDevices();
  int SearchBus();
  bool VerifyDevice();
  int CheckBeforeAction();
  // Reactivates a bus master this connection switched off (asking unless
  // askUser is false), then clears the devices.
  void ForgetDevices(bool askUser);
  // LoggedOn is set only when the device accepts the password, reports
  // itself free of protection or knows no passwords, or when several
  // devices are connected. A failing link leaves it clear and raises the
  // error flag: it is a lost connection, never a wrong password.
  TOvraLogonResult LogonDevice();
  void LogoffDevice();
  void AutoReconnect();
  // Opens the port and connects the devices on it under the reconnection
  // notice, as the automatic reconnection does; a failure closes the port
  // again. Never raises: the caller looks at HasLiveConnection afterwards.
  void ConnectWithNotice();
  // The command console logs on and off by itself.
  void SetLoggedOn(bool on) { FLoggedOn = on; }

  // --- the program-wide error flag ----------------------------------------
  // Raised by any link failure; the device window's next refresh clears it
  // and takes the program back to a disconnected state.
  void RaiseErrorFlag() { FErrorFlag = true; }
  bool ErrorFlag() const { return FErrorFlag; }
  void ClearErrorFlag() { FErrorFlag = false; }

  // Whether the entry-0 device is free of password protection, on the route
  // in use. Raises on a link failure.
  bool PasswordIsFree();

  // The language whose device texts are selected (ISO code).
  void SetLanguage(const std::string& iso) { FLanguage = iso; }
  // How long the search waits for each address's first answer byte.
  void SetSearchByteTimeout(int ms) { FSearchByteTimeoutMs = ms; }

private:
  struct TEntry;
  TEntry& Entry(int i) const;
  void CreateEntryObjects(int i);
  void RefreshEntry(int i);
  void FailAndClose(int textId, int captionId, bool closePort);
  void ClosePortQuietly();
  TOvraSensorNetUser& User() const;

  TOvraConnection& FConnection;
  TOvraSensorNetUser* FUser = nullptr;
  std::vector<std::unique_ptr<TEntry>> FEntries;
  int FCount = 1;
  bool FSearching = false;
  bool FConnecting = false;
  bool FLoggedOn = false;
  bool FReconnectTried = false;
  bool FErrorFlag = false;
  std::string FLanguage = "en";
  int FSearchByteTimeoutMs = kSearchByteTimeoutMs;
};

} // namespace plova
