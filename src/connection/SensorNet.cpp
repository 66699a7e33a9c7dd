#include "connection/SensorNet.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "ovra/link/DeviceServices.h"
#include "ovra/link/TextHandler.h"
#include "ovra/link/TpDistributor.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/DeviceTexts.h"
#include "ovra/sensor/RemoteSensorReads.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorState.h"
#include "ovra/sensor/SensorValues.h"

#include <cmath>

namespace plova {

namespace {

namespace txt {
constexpr int ReactivateBusMaster = 20, NotReachable = 768, DisconnectedClosed = 771, Disconnected = 772,
              NewDevice = 773, ActionFailedAsk = 774, DeviceChangedAction = 775, ActionFailedClosed = 776,
              CommunicationError = 786, DeviceChangeCaption = 787, DeviceError = 788, Restoring = 790,
              NotRestored = 791, Restored = 792, LoginCaption = 812, Protected = 813, EnterCode = 814,
              WrongCode = 815;
}
namespace libtxt {
constexpr int SearchTitle = 70, SearchResults = 71, SearchAt = 72, Address = 73, NothingFound = 74, Found = 75,
              Sensors = 85;
}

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
  for (int i = 0; i < kMaxDevices; ++i) FEntries.push_back(std::make_unique<TEntry>());
}

TOvraSensorNet::~TOvraSensorNet() = default;

void TOvraSensorNet::SetUser(TOvraSensorNetUser* user) { FUser = user; }
TOvraSensorNetUser& TOvraSensorNet::User() const { return FUser ? *FUser : gSilentUser; }

bool TOvraSensorNet::IsRemoteRoute() const { return FConnection.IsRemoteRoute(); }

// ------------------------------------------------------------------ queries

bool TOvraSensorNet::HasLiveConnection() const {
  if (FSearching || FConnecting) return false;
  if (!FConnection.IsLinkUp()) return false;
  return !FEntries[0]->Name.empty();
}

std::string TOvraSensorNet::DevicesText() const {
  if (FCount >= 2) return std::to_string(FCount) + " " + GetLibText(libtxt::Sensors);
  if (FCount == 1) return FEntries[0]->Name;
  return "";
}

TOvraSensorNet::TEntry& TOvraSensorNet::Entry(int i) const {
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
  if (e.Values || !e.Info) return;
  e.Values = std::make_unique<TOvraSensorValues>(e.Address, IsRemoteRoute() ? nullptr : &FConnection.Serial(), *e.Info);
}

void TOvraSensorNet::FreeDeviceValues(int i) { Entry(i).Values.reset(); }

void TOvraSensorNet::RereadDeviceInfos() {
  for (int i = 0; i < FCount; ++i) {
    TEntry& e = Entry(i);
    if (!e.Info) continue;
    e.Info->SetDetailLevel(FConnection.Serial().IsLogging() ? 1 : 0);
    if (IsRemoteRoute())
      ReadSensorInfoRemote(*FConnection.Distributor(), *e.Info, e.Texts.get());
    else
      e.Info->ReadInfo();
  }
}

bool TOvraSensorNet::ReadAllValues(uint8_t reset) {
  bool result = false;
  for (int i = 0; i < FCount; ++i) {
    TEntry& e = Entry(i);
    if (!e.Values) continue;
    result = IsRemoteRoute() ? ReadSensorValuesRemote(*FConnection.Distributor(), *e.Values)
                             : e.Values->ReadValues(reset);
  }
  return result;
}

void TOvraSensorNet::ReadDeviceStatus() {
  TEntry& e = Entry(0);
  if (!e.State) return;
  if (IsRemoteRoute()) {
    const TOvraIdentityInfo id = FConnection.Distributor()->ReadIdentity(e.Texts.get(), FLanguage);
    if (id.Identity.empty()) throw EOvraLinkError("No identity from the remote master");
    e.State->SetState(static_cast<uint8_t>(id.StatusClass.value_or(0)), static_cast<int16_t>(id.StatusCode.value_or(0)),
                      id.GroupMask.value_or(0), id.StatusText);
  } else {
    e.State->ReadState();
  }
}

void TOvraSensorNet::ClearDevices() {
  for (int i = 0; i < kMaxDevices; ++i) FEntries[static_cast<size_t>(i)]->Free();
  FCount = 1;
  FSearching = false;
  FConnecting = false;
}

void TOvraSensorNet::CreateEntryObjects(int i) {
  TEntry& e = Entry(i);
  TOvraV24Connector* serial = IsRemoteRoute() ? nullptr : &FConnection.Serial();
  e.Values.reset();
  e.State.reset();
  e.Info.reset();
  e.TextForm.reset();
  e.Texts = std::make_unique<TOvraTextHandler>(serial, e.Address);
  e.TextForm = std::make_unique<TOvraDeviceTexts>(DeviceTextsOf(*e.Texts, FLanguage));
  e.Info = std::make_unique<TOvraSensorInfo>(e.Address, e.TextForm.get(), serial);
  e.State = std::make_unique<TOvraSensorState>(e.Address, serial, e.TextForm.get());
}

void TOvraSensorNet::RefreshEntry(int i) {
  TEntry& e = Entry(i);
  const bool remote = IsRemoteRoute();
  if (e.Address == '-' && !remote) FConnection.DeactivateBusMaster();
  if (remote) {
    const TOvraIdentityInfo id = FConnection.Distributor()->ReadIdentity(e.Texts.get(), FLanguage);
    // The distributor answers every failure with an empty identity.
    if (id.Identity.empty()) throw EOvraLinkError("No identity from the remote master");
    e.Name = id.Identity;
    e.State->SetState(static_cast<uint8_t>(id.StatusClass.value_or(0)), static_cast<int16_t>(id.StatusCode.value_or(0)),
                      id.GroupMask.value_or(0), id.StatusText);
    try {
      e.Texts->LoadLanguages("", id.LanguageList, false);
    } catch (const std::exception&) {
    }
  } else {
    if (FEntries[0]->Name.empty()) e.Name = FConnection.Serial().ReceiveSensorId(e.Address, false);
    e.State->ReadState();
    try {
      e.Texts->LoadLanguages("", "", true);
    } catch (const std::exception&) {
    }
  }
  try {
    e.Texts->SelectDeviceLanguage(FLanguage);
  } catch (const std::exception&) {
    try {
      e.Texts->SelectLanguageIndex(0);
    } catch (const std::exception&) {
    }
  }
  if (remote)
    ReadSensorInfoRemote(*FConnection.Distributor(), *e.Info, e.Texts.get());
  else
    e.Info->ReadInfo();
}

// ------------------------------------------------------------------ connecting

void TOvraSensorNet::ConnectDevices() {
  const char bus = FConnection.BusAddress();
  if (bus != '#') ClearDevices();
  FConnecting = true;
  try {
    if (bus != '#' && FCount == 1) {
      FEntries[0]->Address = bus;
      if (!IsRemoteRoute()) {
        FEntries[0]->Name = FConnection.Serial().ReceiveSensorId(bus, false);
        if (FEntries[0]->Name.empty()) FConnection.CancelTransmission();
      }
    }
    for (int i = 0; i < FCount; ++i) {
      CreateEntryObjects(i);
      RefreshEntry(i);
    }
  } catch (const std::exception&) {
    // The outcome is the live test.
  }
  FConnecting = false;
}

int TOvraSensorNet::SearchBus() {
  TOvraV24Connector& serial = FConnection.Serial();
  FSearching = true;
  int result = kSearchNothing;
  TOvraSensorNetUser& user = User();
  user.SearchBegin(GetLibText(libtxt::SearchTitle));
  for (auto& e : FEntries) e->Free();
  FCount = 0;
  serial.CancelTransmission();
  std::string resultText = GetLibText(libtxt::SearchResults) + "\r\n";
  bool closed = false;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const int k = letter - 'a';
    TEntry& e = *FEntries[static_cast<size_t>(FCount)];
    e.Address = letter;
    e.Info = std::make_unique<TOvraSensorInfo>(letter, nullptr, &serial);
    serial.SetByteTimeout(FSearchByteTimeoutMs);
    bool found = false;
    try {
      uint8_t request[2] = {0, 0};
      uint8_t header[16];
      found = serial.Exchange(letter, TOvraSensorInfo::kMessageInfo, 16, header, 2, request) == 16;
    } catch (const std::exception&) {
    }
    serial.ResetByteTimeout();
    if (found) {
      ++FCount;
      std::string name;
      try {
        name = serial.ReceiveSensorId(letter, false);
      } catch (const std::exception&) {
      }
      resultText += "\r\n" + GetLibText(libtxt::Address) + " " + std::string(1, letter) + ": " + name;
    } else {
      e.Free();
    }
    const std::string step = GetLibText(libtxt::SearchAt) + " " + std::string(1, letter);
    if (!user.SearchStep(step, static_cast<int>(std::lround(k * 1000.0 / 26)), resultText)) {
      closed = true;
      break;
    }
  }
  if (closed) {
    FSearching = false;
    serial.CancelTransmission();
    serial.ClearBuffers();
    user.SearchEnd();
    return kSearchCancelled;
  }
  user.SearchStep("", 1000, resultText);
  if (FCount == 0) {
    user.Inform(GetLibText(libtxt::NothingFound), GetLibText(libtxt::SearchTitle));
  } else {
    std::string text = GetLibText(libtxt::Found);
    result = kSearchFound;
    for (int i = 0; i < FCount; ++i) {
      TEntry& e = *FEntries[static_cast<size_t>(i)];
      try {
        e.Name = serial.ReceiveSensorId(e.Address, false);
      } catch (const std::exception&) {
        user.Error(GetText(txt::NotReachable), GetText(txt::CommunicationError));
        result = kSearchNothing;
        break;
      }
      text += "\r\n" + GetLibText(libtxt::Address) + " " + std::string(1, e.Address) + ": " + e.Name;
    }
    if (result == kSearchFound) user.Inform(text, GetLibText(libtxt::SearchTitle));
  }
  user.SearchEnd();
  FSearching = false;
  serial.ClearBuffers();
  return result;
}

// ------------------------------------------------------------------ verifying

void TOvraSensorNet::ClosePortQuietly() {
  try {
    FConnection.ClosePort();
  } catch (const std::exception&) {
  }
}

void TOvraSensorNet::FailAndClose(int textId, int captionId, bool closePort) {
  ForgetDevices(false);
  FConnection.ClearBuffers();
  if (closePort) ClosePortQuietly();
  if (textId >= 0) User().Error(GetText(textId), GetText(captionId));
}

bool TOvraSensorNet::VerifyDevice() {
  if (FConnection.BusAddress() == '#' && HasLiveConnection() && FCount > 1) return false;
  if (HasLiveConnection()) {
    bool same = true;
    try {
      if (IsRemoteRoute()) {
        if (FConnection.Distributor()->ReadIdentity().Identity.empty())
          throw EOvraLinkError("No identity from the remote master");
      } else {
        same = Entry(0).Info && Entry(0).Info->IsSameDevice();
      }
    } catch (const std::exception&) {
      const bool modem = FConnection.ConnectionMode() == TOvraConnection::kModeModem;
      FailAndClose(modem ? txt::Disconnected : txt::DisconnectedClosed, txt::CommunicationError, !modem);
      return false;
    }
    if (!same) {
      try {
        FEntries[0]->Name.clear();
        CreateEntryObjects(0);
        RefreshEntry(0);
        User().Inform(GetText(txt::NewDevice), GetText(txt::DeviceChangeCaption));
      } catch (const std::exception&) {
        FailAndClose(txt::DisconnectedClosed, txt::CommunicationError, true);
      }
    }
  } else {
    AutoReconnect();
  }
  return HasLiveConnection();
}

int TOvraSensorNet::CheckBeforeAction() {
  if (FConnection.BusAddress() == '#' && HasLiveConnection() && FCount > 1) return kContinue;
  auto sameDevice = [this] {
    TOvraSensorInfo* info = Entry(0).Info.get();
    if (!info) throw EOvraError("No device connected");
    return info->IsSameDevice();
  };
  bool same = false;
  try {
    same = sameDevice();
  } catch (const std::exception&) {
    FConnection.ClearBuffers();
    ClosePortQuietly();
    if (User().AskYesNo(GetText(txt::ActionFailedAsk), GetText(txt::CommunicationError), true)) {
      ForgetDevices(false);
      return kLinkFailed;
    }
    try {
      FConnection.OpenPort();
      same = sameDevice();
    } catch (const std::exception&) {
      FailAndClose(txt::ActionFailedClosed, txt::DeviceError, true);
      return kLinkFailed;
    }
  }
  if (!same) {
    try {
      FEntries[0]->Name.clear();
      CreateEntryObjects(0);
      RefreshEntry(0);
    } catch (const std::exception&) {
      FailAndClose(-1, 0, true);
      return kLinkFailed;
    }
    User().Inform(GetText(txt::DeviceChangedAction), GetText(txt::DeviceChangeCaption));
    return kDeviceChanged;
  }
  return kContinue;
}

void TOvraSensorNet::ForgetDevices(bool askUser) {
  try {
    if (!IsRemoteRoute() && FConnection.Serial().IsOpen() && FEntries[0]->Address == '-') {
      if (!askUser || User().AskYesNo(GetText(txt::ReactivateBusMaster), "", false)) FConnection.ReactivateBusMaster();
    }
  } catch (const std::exception&) {
  }
  ClearDevices();
}

// ------------------------------------------------------------------ passwords

bool TOvraSensorNet::PasswordIsFree() {
  TEntry& e = Entry(0);
  if (IsRemoteRoute()) return FConnection.Distributor()->PasswordIsFree(e.Texts.get());
  return TOvraDeviceServices(FConnection.Serial(), e.Address, e.Texts.get()).PasswordIsFree();
}

TOvraLogonResult TOvraSensorNet::LogonDevice() {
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
    for (;;) {
      const std::string prompt = Format(GetText(txt::Protected), {DevicesText()}) + "\r\n" + message;
      std::optional<std::string> password = User().AskPassword(GetText(txt::LoginCaption), prompt);
      if (!password) {
        FLoggedOn = false;
        return TOvraLogonResult::Cancelled;
      }
      FLoggedOn = false;
      const bool accepted = IsRemoteRoute()
                                ? FConnection.Distributor()->Logon(*password, e.Texts.get())
                                : TOvraDeviceServices(FConnection.Serial(), e.Address, e.Texts.get()).Logon(*password);
      if (accepted) {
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
  if (FCount < 1) return;
  TEntry& e = Entry(0);
  if (!e.Info || !e.Info->HasPasswords() || !FLoggedOn) return;
  const bool accepted = IsRemoteRoute()
                            ? FConnection.Distributor()->Logoff(e.Texts.get())
                            : TOvraDeviceServices(FConnection.Serial(), e.Address, e.Texts.get()).Logoff();
  if (accepted) FLoggedOn = false;
}

// ------------------------------------------------------------------ reconnection

void TOvraSensorNet::AutoReconnect() {
  if (!FConnection.AutoConnect() || FReconnectTried) return;
  FReconnectTried = true;
  ConnectWithNotice();
}

void TOvraSensorNet::ConnectWithNotice() {
  TOvraSensorNetUser& user = User();
  try {
    user.AutoConnectState(GetText(txt::Restoring));
    try {
      FConnection.OpenPort();
      ConnectDevices();
    } catch (const std::exception&) {
    }
    if (HasLiveConnection()) {
      user.AutoConnectState(GetText(txt::Restored));
      LogonDevice();
    } else {
      ClosePortQuietly();
      user.AutoConnectState(GetText(txt::NotRestored));
    }
  } catch (const std::exception&) {
  }
  user.AutoConnectDone();
}

} // namespace plova
