/*
 * Keeps a fixed set of device entries for the connection's bus, each owning a text handler, the
 * device-text form built on it, info and state built on that form and values built on the info;
 * FCount tells how many entries are in use. ConnectDevices fills the entries for the connection's
 * bus address and SearchBus polls addresses a to z over the serial line. VerifyDevice and
 * CheckBeforeAction test that entry 0 is still the same device, rebuilding it when not and giving
 * up the link on failure. FSearching and FConnecting keep HasLiveConnection false while those run,
 * and FLoggedOn holds the logon.
 */
#include "connection/SensorNet.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "connection/DeviceRoute.h"
#include "ovra/link/TextHandler.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/DeviceTexts.h"
#include "ovra/sensor/RemoteSensorReads.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorState.h"
#include "ovra/sensor/SensorValues.h"

#include <cmath>

namespace plova {

namespace {

// User() answers with this when no user is set, so callers never test for null.
TOvraSensorNetUser gSilentUser;

} // namespace

struct TOvraSensorNet::TEntry {
  char Address = 0;
  std::string Name;
  std::unique_ptr<TOvraTextHandler> Texts;
  // The form the sensor objects read their device texts through; it points
  // into Texts, so it lives and dies with it.
  std::unique_ptr<TOvraDeviceTexts> TextForm;
  std::unique_ptr<TOvraSensorInfo> Info;
  std::unique_ptr<TOvraSensorState> State;
  std::unique_ptr<TOvraSensorValues> Values;

  // Values, State and Info go first: Values was built on Info, and Info and State on TextForm,
  // which points into Texts.
  void Free() {
    Values.reset();
    State.reset();
    Info.reset();
    TextForm.reset();
    Texts.reset();
    Name.clear();
    Address = 0;
  }
};

TOvraSensorNet::TOvraSensorNet(TOvraConnection& connection) : FConnection(connection) {
  // All slots exist from the start and none is removed, so FEntries[0] is there even while FCount
  // is 0.
  for (int i = 0; i < kMaxDevices; ++i) FEntries.push_back(std::make_unique<TEntry>());
}

TOvraSensorNet::~TOvraSensorNet() = default;

void TOvraSensorNet::SetUser(TOvraSensorNetUser* user) { FUser = user; }
TOvraSensorNetUser& TOvraSensorNet::User() const { return FUser ? *FUser : gSilentUser; }

// ------------------------------------------------------------------ queries

bool TOvraSensorNet::HasLiveConnection() const {
  if (FSearching || FConnecting) return false;
  if (!FConnection.IsLinkUp()) return false;
  // Live means the link is up, no search or connect is under way, and entry 0 has a name.
  return !FEntries[0]->Name.empty();
}

std::string TOvraSensorNet::DevicesText() const {
  // Two or more devices show as a count, one as its name, none as empty text.
  if (FCount >= 2) return std::to_string(FCount) + " " + GetLibText(lib::Sensors);
  if (FCount == 1) return FEntries[0]->Name;
  return "";
}

TOvraSensorNet::TEntry& TOvraSensorNet::Entry(int i) const {
  // Valid indices run to FCount, not to kMaxDevices.
  if (i < 0 || i >= FCount) throw EOvraError("Index out of range");
  return *FEntries[static_cast<size_t>(i)];
}

char TOvraSensorNet::DeviceAddress(int i) const { return Entry(i).Address; }
const std::string& TOvraSensorNet::DeviceName(int i) const { return Entry(i).Name; }
TOvraSensorInfo* TOvraSensorNet::DeviceInfo(int i) const { return Entry(i).Info.get(); }
TOvraSensorValues* TOvraSensorNet::DeviceValues(int i) const { return Entry(i).Values.get(); }
TOvraTextHandler* TOvraSensorNet::DeviceTexts(int i) const { return Entry(i).Texts.get(); }
TOvraSensorState* TOvraSensorNet::DeviceState(int i) const { return Entry(i).State.get(); }

// ------------------------------------------------------------------ entry objects

void TOvraSensorNet::SetDeviceAddress(int i, char address) { Entry(i).Address = address; }

void TOvraSensorNet::CreateDeviceValues(int i) {
  TEntry& e = Entry(i);
  // Values need Info; an existing Values object is kept.
  if (e.Values || !e.Info) return;
  e.Values = std::make_unique<TOvraSensorValues>(e.Address, *e.Info);
}

void TOvraSensorNet::FreeDeviceValues(int i) { Entry(i).Values.reset(); }

void TOvraSensorNet::RereadDeviceInfos() {
  for (int i = 0; i < FCount; ++i) {
    TEntry& e = Entry(i);
    if (!e.Info) continue;
    // Detail level 1 while the serial line is logging, else 0.
    e.Info->SetDetailLevel(FConnection.Serial().IsLogging() ? 1 : 0);
    FConnection.Route().ReadSensorInfo(*e.Info, e.Texts.get());
  }
}

bool TOvraSensorNet::ReadAllValues(uint8_t reset) {
  bool result = false;
  for (int i = 0; i < FCount; ++i) {
    TEntry& e = Entry(i);
    if (!e.Values) continue;
    // The answer is that of the last entry with values, not of all of them.
    result = FConnection.Route().ReadSensorValues(*e.Values, reset);
  }
  return result;
}

void TOvraSensorNet::ReadDeviceState(int i) {
  TEntry& e = Entry(i);
  if (!e.State) return;
  FConnection.Route().ReadState(e.Address, *e.State, e.Texts.get(), FLanguage);
}

void TOvraSensorNet::ClearDevices() {
  for (int i = 0; i < kMaxDevices; ++i) FEntries[static_cast<size_t>(i)]->Free();
  // FCount 1 leaves one empty slot, so Entry(0) stays valid after a clear.
  FCount = 1;
  FSearching = false;
  FConnecting = false;
}

void TOvraSensorNet::CreateEntryObjects(int i) {
  TEntry& e = Entry(i);
  e.Values.reset();
  e.State.reset();
  e.Info.reset();
  e.TextForm.reset();
  // Objects are rebuilt in dependency order: text handler, the form on it, then info and state on
  // the form. Values are not rebuilt; CreateDeviceValues makes them again.
  e.Texts = FConnection.Route().MakeTextHandler(e.Address);
  e.TextForm = std::make_unique<TOvraDeviceTexts>(DeviceTextsOf(*e.Texts, FLanguage));
  e.Info = std::make_unique<TOvraSensorInfo>(e.Address, e.TextForm.get());
  e.State = std::make_unique<TOvraSensorState>(e.Address, e.TextForm.get());
}

void TOvraSensorNet::RefreshEntry(int i) {
  TEntry& e = Entry(i);
  IOvraDeviceRoute& route = FConnection.Route();
  // Entry 0 without a name: the device is new to the bus, or it changed.
  const bool readName = FEntries[0]->Name.empty();
  std::string name = route.IdentifyDevice(e.Address, readName, *e.State, *e.Texts, FLanguage);
  if (readName || !name.empty()) e.Name = std::move(name);
  // Falls back to the device's first language when the workstation's language can't be selected;
  // both failures are tolerated.
  const bool selected = IgnoreFailure<EOvraError>("the device may not offer the workstation's language",
                                                  [&] { e.Texts->SelectDeviceLanguage(FLanguage); });
  if (!selected)
    IgnoreFailure<EOvraError>("a device without languages shows its texts as references",
                              [&] { e.Texts->SelectLanguageIndex(0); });
  route.ReadSensorInfo(*e.Info, e.Texts.get());
}

// ------------------------------------------------------------------ connecting

void TOvraSensorNet::ConnectDevices() {
  const char bus = FConnection.BusAddress();
  // With bus address '#' the entries a search left are kept and refreshed; any other address
  // starts over with one entry there, greeted first.
  if (bus != '#') ClearDevices();
  FConnecting = true;
  IgnoreFailure<EOvraError>("the caller's live test tells whether the devices answered", [&] {
    if (bus != '#' && FCount == 1) {
      FEntries[0]->Address = bus;
      FEntries[0]->Name = FConnection.Route().GreetDevice(bus);
    }
    for (int i = 0; i < FCount; ++i) {
      CreateEntryObjects(i);
      RefreshEntry(i);
    }
  });
  // Cleared after swallowed failures too, so the live test that follows is not blocked.
  FConnecting = false;
}

int TOvraSensorNet::SearchBus() {
  TOvraV24Connector& serial = FConnection.Serial();
  FSearching = true;
  int result = kSearchNothing;
  TOvraSensorNetUser& user = User();
  user.SearchBegin(GetLibText(lib::SearchTitle));
  // Every slot is cleared and FCount restarts at 0; a found device fills the slot at FCount and
  // keeps it, while a silent address frees the slot for the next letter.
  for (auto& e : FEntries) e->Free();
  FCount = 0;
  serial.CancelTransmission();
  std::string resultText = GetLibText(lib::SearchResults) + "\r\n";
  bool closed = false;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const int k = letter - 'a';
    TEntry& e = *FEntries[static_cast<size_t>(FCount)];
    e.Address = letter;
    e.Info = std::make_unique<TOvraSensorInfo>(letter, nullptr);
    serial.SetByteTimeout(FSearchByteTimeoutMs);
    bool found = false;
    IgnoreFailure<EOvraError>("an address nobody answers at is an empty place on the bus", [&] {
      uint8_t request[2] = {0, 0};
      uint8_t header[16];
      // A device counts as found only when the info message brings back all 16 header bytes.
      found = serial.Exchange(letter, TOvraSensorInfo::kMessageInfo, 16, header, 2, request) == 16;
    });
    serial.ResetByteTimeout();
    if (found) {
      ++FCount;
      std::string name;
      IgnoreFailure<EOvraError>("the names are read once more when the search is over",
                                [&] { name = serial.ReceiveSensorId(letter, false); });
      resultText += "\r\n" + GetLibText(lib::SearchAddress) + " " + std::string(1, letter) + ": " + name;
    } else {
      e.Free();
    }
    const std::string step = GetLibText(lib::SearchAt) + " " + std::string(1, letter);
    // Progress per mille by letter index: 'm' is k 12, 12000/26 ≈ 461.5, rounded to 462; 'z' gives
    // 962, and 1000 is sent once the loop ends.
    if (!user.SearchStep(step, static_cast<int>(std::lround(k * 1000.0 / 26)), resultText)) {
      closed = true;
      break;
    }
  }
  // A closed search returns kSearchCancelled with the devices counted so far still in the entries.
  if (closed) {
    FSearching = false;
    serial.CancelTransmission();
    serial.ClearBuffers();
    user.SearchEnd();
    return kSearchCancelled;
  }
  user.SearchStep("", 1000, resultText);
  if (FCount == 0) {
    user.Inform(GetLibText(lib::NothingFound), GetLibText(lib::SearchTitle));
  } else {
    std::string text = GetLibText(lib::SensorsFound);
    result = kSearchFound;
    for (int i = 0; i < FCount; ++i) {
      TEntry& e = *FEntries[static_cast<size_t>(i)];
      try {
        // The names are read again here; the first failure reports an error, ends the loop and
        // makes the result kSearchNothing, though FCount stays as counted.
        e.Name = serial.ReceiveSensorId(e.Address, false);
      } catch (const std::exception&) {
        user.Error(GetText(txt::NoDevice), GetText(txt::CommunicationError));
        result = kSearchNothing;
        break;
      }
      text += "\r\n" + GetLibText(lib::SearchAddress) + " " + std::string(1, e.Address) + ": " + e.Name;
    }
    if (result == kSearchFound) user.Inform(text, GetLibText(lib::SearchTitle));
  }
  user.SearchEnd();
  FSearching = false;
  serial.ClearBuffers();
  return result;
}

// ------------------------------------------------------------------ verifying

void TOvraSensorNet::ClosePortQuietly() {
  IgnoreFailure<EOvraError>("a modem line stays open by design; the link is given up either way",
                            [&] { FConnection.ClosePort(); });
}

// A negative textId shows no message.
void TOvraSensorNet::FailAndClose(int textId, int captionId, bool closePort) {
  ForgetDevices(false);
  FConnection.ClearBuffers();
  if (closePort) ClosePortQuietly();
  if (textId >= 0) User().Error(GetText(textId), GetText(captionId));
}

bool TOvraSensorNet::VerifyDevice() {
  // With '#' and several devices nothing is checked and the answer is false.
  if (FConnection.BusAddress() == '#' && HasLiveConnection() && FCount > 1) return false;
  if (HasLiveConnection()) {
    bool same = true;
    try {
      TOvraSensorInfo* info = Entry(0).Info.get();
      // Entry 0 without info counts as another device, so it is rebuilt below.
      same = info && FConnection.Route().IsSameDevice(*info);
    } catch (const std::exception&) {
      const bool modem = FConnection.ConnectionMode() == TOvraConnection::kModeModem;
      // A modem line stays open here; other links are closed.
      FailAndClose(modem ? txt::Disconnected : txt::DisconnectedClosed, txt::CommunicationError, !modem);
      return false;
    }
    if (!same) {
      try {
        // Clearing the name makes RefreshEntry read it again from the device.
        FEntries[0]->Name.clear();
        CreateEntryObjects(0);
        RefreshEntry(0);
        User().Inform(GetText(txt::NewDevice), GetText(txt::DeviceChangeCaption));
      } catch (const std::exception&) {
        FailAndClose(txt::DisconnectedClosed, txt::CommunicationError, true);
      }
    }
  } else {
    // AutoReconnect tries once per object: FReconnectTried is set and nothing here clears it.
    AutoReconnect();
  }
  return HasLiveConnection();
}

int TOvraSensorNet::CheckBeforeAction() {
  // A remote master answers for its one device itself.
  if (FConnection.Route().ServesOneDevice()) return kContinue;
  if (FConnection.BusAddress() == '#' && HasLiveConnection() && FCount > 1) return kContinue;
  auto sameDevice = [this] {
    TOvraSensorInfo* info = Entry(0).Info.get();
    if (!info) throw EOvraError("No device connected");
    return FConnection.Route().IsSameDevice(*info);
  };
  bool same = false;
  try {
    same = sameDevice();
  } catch (const std::exception&) {
    FConnection.ClearBuffers();
    ClosePortQuietly();
    // Yes gives the link up; No reopens the port and tries the same-device test once more.
    if (User().AskYesNo(GetText(txt::ConnectionErrorAsk), GetText(txt::CommunicationError), true)) {
      ForgetDevices(false);
      return kLinkFailed;
    }
    try {
      FConnection.OpenPort();
      same = sameDevice();
    } catch (const std::exception&) {
      FailAndClose(txt::DeviceErrorClosed, txt::DeviceError, true);
      return kLinkFailed;
    }
  }
  if (!same) {
    try {
      FEntries[0]->Name.clear();
      CreateEntryObjects(0);
      RefreshEntry(0);
    } catch (const std::exception&) {
      // No message here; the failure is only returned.
      FailAndClose(-1, 0, true);
      return kLinkFailed;
    }
    User().Inform(GetText(txt::DeviceChangedAction), GetText(txt::DeviceChangeCaption));
    return kDeviceChanged;
  }
  return kContinue;
}

void TOvraSensorNet::ForgetDevices(bool askUser) {
  IOvraDeviceRoute& route = FConnection.Route();
  // With askUser false the bus master is reactivated without a question; the devices are cleared
  // either way.
  if (route.BusMasterSwitchedOff(FEntries[0]->Address) &&
      (!askUser || User().AskYesNo(GetText(txt::ReactivateBusMaster), "", false)))
    IgnoreFailure<EOvraError>("the devices are let go whether the bus master hears it or not",
                              [&] { route.ReactivateBusMaster(); });
  ClearDevices();
}

// ------------------------------------------------------------------ passwords

bool TOvraSensorNet::PasswordIsFree() {
  TEntry& e = Entry(0);
  return FConnection.Route().PasswordIsFree(e.Address, e.Texts.get());
}

TOvraLogonResult TOvraSensorNet::LogonDevice() {
  // Several devices, a device without passwords, a free password or an earlier logon all count as
  // logged on without a prompt.
  if (FCount >= 2) {
    FLoggedOn = true;
    return TOvraLogonResult::LoggedOn;
  }
  TEntry& e = Entry(0);
  if (!e.Info || !e.Info->HasPasswords()) {
    FLoggedOn = true;
    return TOvraLogonResult::LoggedOn;
  }
  try {
    if (PasswordIsFree()) {
      FLoggedOn = true;
      return TOvraLogonResult::LoggedOn;
    }
    if (FLoggedOn) return TOvraLogonResult::LoggedOn;
    std::string message = GetText(txt::EnterCode);
    // Asks until a password is accepted or the dialog is cancelled; after a refused one the prompt
    // says the code was wrong.
    for (;;) {
      const std::string prompt = Format(GetText(txt::Protected), {DevicesText()}) + "\r\n" + message;
      std::optional<std::string> password = User().AskPassword(GetText(txt::LoginCaption), prompt);
      if (!password) {
        FLoggedOn = false;
        return TOvraLogonResult::Cancelled;
      }
      FLoggedOn = false;
      if (FConnection.Route().Logon(e.Address, *password, e.Texts.get())) {
        FLoggedOn = true;
        return TOvraLogonResult::LoggedOn;
      }
      message = GetText(txt::WrongCode);
    }
  } catch (const std::exception&) {
    // A lost link is no reason to let the user change the device, and no
    // wrong password either: the window's error-flag teardown reports it.
    FLoggedOn = false;
    User().Error(GetText(txt::Disconnected), GetText(txt::CommunicationError));
    FErrorFlag = true;
    return TOvraLogonResult::LinkFailed;
  }
}

void TOvraSensorNet::LogoffDevice() {
  // After a search that found nothing FCount is 0 and there is no entry to log off.
  if (FCount < 1) return;
  TEntry& e = Entry(0);
  if (!e.Info || !e.Info->HasPasswords() || !FLoggedOn) return;
  // FLoggedOn stays set when the device refuses the logoff.
  if (FConnection.Route().Logoff(e.Address, e.Texts.get())) FLoggedOn = false;
}

// ------------------------------------------------------------------ reconnection

void TOvraSensorNet::AutoReconnect() {
  if (!FConnection.AutoConnect() || FReconnectTried) return;
  FReconnectTried = true;
  ConnectWithNotice();
}

void TOvraSensorNet::ConnectWithNotice() {
  TOvraSensorNetUser& user = User();
  // Port opening and device connect failures are swallowed; HasLiveConnection alone decides which
  // notice is shown, and a failed restore closes the port again. AutoConnectDone follows even when
  // something in the restore raises EOvraError.
  IgnoreFailure<EOvraError>("the notice tells the outcome; nothing is left to undo", [&] {
    user.AutoConnectState(GetText(txt::Restoring));
    IgnoreFailure<EOvraError>("the live test below tells whether the port opened", [&] {
      FConnection.OpenPort();
      ConnectDevices();
    });
    if (HasLiveConnection()) {
      user.AutoConnectState(GetText(txt::Restored));
      LogonDevice();
    } else {
      ClosePortQuietly();
      user.AutoConnectState(GetText(txt::NotRestored));
    }
  });
  user.AutoConnectDone();
}

} // namespace plova
