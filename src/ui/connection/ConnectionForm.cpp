/*
 * Runs the connection window: the choice between the direct, modem and network routes, each
 * route's settings, opening and closing its link, connecting to devices, and searching ports for
 * them. Every command works on the shared TOvraConnection and ends in Refresh, which redraws the
 * route and state lines and starts or stops the refresh timer. Device handling stays outside,
 * through OnConnectDevices, OnForgetDevices and DevicesText. FStartMode and FLinkTouched record
 * the route the window opened with and whether a link was worked on; accept and reject use them to
 * decide what happens to the route left behind.
 */
#include "ui/connection/ConnectionForm.h"

#include "base/Errors.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "connection/PortSearch.h"
#include "ovra/port/PortList.h"
#include "base/DataUtils.h"
#include "base/Format.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/Latin1.h"
#include "ui/common/LocalText.h"
#include "ui/common/MessageDialog.h"
#include "ui/connection/BookFieldForm.h"
#include "ui/connection/EthernetSettingsForm.h"
#include "ui/connection/PhoneSettingsForm.h"
#include "ui/connection/SensorSearchResultForm.h"
#include "ui/connection/V24ExtendedSettingsForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

namespace plova {

namespace {

// A caption as the command labels show it, inside quotes of a message.
std::string Caption(int id) { return Trim(NormaliseLabelCaption(GetText(id))); }

// What to do when Connect finds the port or link not open: opening it (a
// dial, a network connection) is a step of its own, taken with Open.
std::string OpenFirstText() {
  return Format(Local("Die Verbindung ist noch nicht ge\xf6" "ffnet.\nKlicken Sie zuerst auf \"%s\" und danach auf \"%s\".",
                      "The link is not open yet.\nClick \"%s\" first, then \"%s\".",
                      "La liaison n'est pas encore ouverte.\nCliquez d'abord sur \"%s\", puis sur \"%s\"."),
                {Caption(txt::OpenPort), Caption(txt::Connect)});
}

} // namespace

TOvraConnectionForm::TOvraConnectionForm(TOvraConnection& connection, QWidget* parent)
    : QDialog(parent), FConnection(connection) {
  setObjectName("OvraConnectionForm");
  // Button i stands for connection mode i: the constructor checks a button by the mode's value,
  // and the click handler sets the mode from the checked index, so this order must follow the mode
  // values.
  const char* modeNames[3] = {"x14xDirectRadioButton", "x15xModemRadioButton", "x16xTcpRadioButton"};
  auto* modes = new QVBoxLayout;
  for (int m = 0; m < 3; ++m) {
    FModeButtons[m] = new QRadioButton(this);
    FModeButtons[m]->setObjectName(modeNames[m]);
    connect(FModeButtons[m], &QRadioButton::clicked, this, [this] { ConnectionRadioButtonClick(); });
    modes->addWidget(FModeButtons[m]);
  }
  FRouteLabel = new QLabel(this);
  FRouteLabel->setObjectName("RouteLabel");
  FAutoConnect = new QCheckBox(this);
  FAutoConnect->setObjectName("x9xAutoConnectCheckBox");

  QLabel* open = MakeCommandLabel(this, "x10xOpenPortLabel");
  QLabel* connectLabel = MakeCommandLabel(this, "x4xConnectLabel");
  QLabel* disconnect = MakeCommandLabel(this, "x5xDisconnectLabel");
  QLabel* search = MakeCommandLabel(this, "SearchDevicesLabel");
  QLabel* settings = MakeCommandLabel(this, "x18xSettingsLabel");
  QLabel* ok = MakeCommandLabel(this, "OkLabel");
  QLabel* cancel = MakeCommandLabel(this, "CancelLabel");
  OnLabelClick(open, [this] { x10xOpenPortLabelClick(); });
  OnLabelClick(connectLabel, [this] { x4xConnectLabelClick(); });
  OnLabelClick(disconnect, [this] { x5xDisconnectLabelClick(); });
  OnLabelClick(search, [this] { SearchDevicesLabelClick(); });
  OnLabelClick(settings, [this] { x18xSettingsLabelClick(); });
  OnLabelClick(ok, [this] { accept(); });
  OnLabelClick(cancel, [this] { reject(); });

  FStateMark = new QLabel(this);
  FStateMark->setObjectName("StateMark");
  FStateMark->setFixedSize(12, 12);
  FStateLabel = new QLabel(this);
  FStateLabel->setObjectName("StateLabel");
  FStateLabel->setTextFormat(Qt::RichText);

  auto* commands = new QHBoxLayout;
  for (QLabel* l : {settings, open, connectLabel, disconnect, search}) commands->addWidget(l);
  commands->addStretch(1);
  auto* state = new QHBoxLayout;
  state->addWidget(FStateMark);
  state->addWidget(FStateLabel, 1);
  auto* closing = new QHBoxLayout;
  closing->addStretch(1);
  closing->addWidget(ok);
  closing->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(modes);
  layout->addWidget(FRouteLabel);
  layout->addWidget(FAutoConnect);
  layout->addLayout(commands);
  layout->addLayout(state);
  layout->addLayout(closing);

  ApplyTexts(this, txt::ConnectionFirst);
  // OK and Cancel take their captions from the library texts named by their object names.
  for (QLabel* l : {ok, cancel}) l->setText(L1(NormaliseLabelCaption(GetLibText(ClickableLabelLibText(l->objectName().toStdString())))));
  search->setText(L1(NormaliseLabelCaption(GetLibText(lib::SearchTitle))));
  setWindowTitle(L1(GetText(txt::ConnectionFirst)));
  InstallDialogKeys(this);

  FStartMode = connection.ConnectionMode();
  FModeButtons[static_cast<int>(FStartMode)]->setChecked(true);
  FAutoConnect->setChecked(connection.AutoConnect());
  // Modem and network links change state on their own (a dropped carrier,
  // a closed socket): their state is looked at again every few seconds.
  FTimer = new QTimer(this);
  FTimer->setInterval(kRemoteRefreshMs);
  connect(FTimer, &QTimer::timeout, this, [this] { Refresh(); });
  // This first Refresh also starts the timer when the window opens on a modem or network route.
  Refresh();
}

// The devices text is set after construction: the state line is drawn
// again when the window shows, so it never says "no connection" over a
// live one.
void TOvraConnectionForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Refresh();
}

void TOvraConnectionForm::Refresh() {
  const TOvraConnectionMode mode = FConnection.ConnectionMode();
  QString route;
  // Direct routes, and modem routes with DirectTp, show the port. Other modem routes show the
  // phone-number prompt and the number, and network routes show the address prompt, the address
  // and the port. The number and the address carry their book name when FieldText finds the entry
  // last applied.
  if (mode == TOvraConnection::kModeDirect) route = L1(FConnection.PortText());
  else if (mode == TOvraConnection::kModeModem)
    route = FConnection.DirectTp() ? L1(FConnection.PortText())
                                   : L1(GetText(txt::PhoneNumberPrompt)) + " " +
                                         L1(TOvraBookFieldForm::FieldText(FConnection.PhoneBook(), FConnection.PhoneNumber()));
  else
    route = L1(GetText(txt::IpAddressPrompt)) + " " +
            L1(TOvraBookFieldForm::FieldText(FConnection.AddressBook(), FConnection.IpAddress())) + ":" +
            L1(FConnection.IpPort());
  FRouteLabel->setText(route);
  // Automatic connection is offered only on the direct route with bus address '+'; accept stores
  // it as off whenever the box is disabled.
  FAutoConnect->setEnabled(mode == TOvraConnection::kModeDirect && FConnection.BusAddress() == '+');

  const std::string devices = DevicesText ? DevicesText() : std::string();
  // An open link alone is not shown as connected: DevicesText must also name at least one device.
  const bool live = FConnection.IsLinkUp() && !devices.empty();
  FStateMark->setStyleSheet(live ? "background: #20a020; border-radius: 6px;" : "background: #a0a0a0; border-radius: 6px;");
  // The texts are HTML-escaped because the label shows rich text for the bold device names.
  FStateLabel->setText(live ? L1(GetText(txt::ConnectedWith)).toHtmlEscaped() + " <b>" + L1(devices).toHtmlEscaped() + "</b>"
                            : L1(GetText(txt::NoConnection)).toHtmlEscaped());
  // The direct route is not polled; the others are polled every kRemoteRefreshMs.
  if (mode == TOvraConnection::kModeDirect) FTimer->stop();
  else if (!FTimer->isActive()) FTimer->start();
}

bool TOvraConnectionForm::RunOnLink(const std::function<void()>& action) {
  try {
    // busy keeps the connection occupied across the whole action.
    auto busy = FConnection.Occupy();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    action();
    QGuiApplication::restoreOverrideCursor();
    return true;
  } catch (const EOvraError& e) {
    // Only EOvraError is turned into a message here; the wait cursor is restored before the
    // message shows.
    QGuiApplication::restoreOverrideCursor();
    ShowMessageDialog(e.what(), GetText(txt::CommunicationError), TMsgIcon::Error, mb::Ok, {}, this);
    return false;
  }
}

void TOvraConnectionForm::ConnectionRadioButtonClick() {
  for (int m = 0; m < 3; ++m)
    if (FModeButtons[m]->isChecked()) FConnection.SetConnectionMode(static_cast<TOvraConnectionMode>(m));
  Refresh();
}

void TOvraConnectionForm::x10xOpenPortLabelClick() {
  const TOvraConnectionMode mode = FConnection.ConnectionMode();
  // A modem route needs a phone number unless it runs direct over the port.
  if (mode == TOvraConnection::kModeModem && FConnection.PhoneNumber().empty() && !FConnection.DirectTp()) {
    ShowMessageDialog(GetText(txt::NoPhoneNumber), ApplicationTitle(), TMsgIcon::Warning, mb::Ok, {}, this);
    return;
  }
  if (mode == TOvraConnection::kModeModem && OnForgetDevices) OnForgetDevices();
  // Any link action marks the route as worked on, so reject no longer switches back to the
  // starting route.
  FLinkTouched = true;
  RunOnLink([this] { FConnection.OpenLink(); });
  Refresh();
}

void TOvraConnectionForm::x4xConnectLabelClick() {
  FLinkTouched = true;
  bool connected = false;
  const bool linkUp = FConnection.IsLinkUp();
  // Devices are asked for only over an open link; a closed link and a false answer both lead to
  // the message below.
  if (linkUp && OnConnectDevices) RunOnLink([&] { connected = OnConnectDevices(); });
  if (!connected) {
    // The modem route gets its own wording for a device that does not answer.
    const int text = FConnection.ConnectionMode() == TOvraConnection::kModeModem ? txt::NoRemoteDevice : txt::NoDevice;
    // Without an open link nothing was sent: the causes are followed by
    // the step that was left out.
    ShowMessageDialog(GetText(text) + (linkUp ? std::string() : "\n\n" + OpenFirstText()),
                      GetText(txt::CommunicationError), TMsgIcon::Error, mb::Ok, {}, this);
  }
  Refresh();
}

void TOvraConnectionForm::x5xDisconnectLabelClick() {
  FLinkTouched = true;
  if (OnForgetDevices) OnForgetDevices();
  RunOnLink([this] { FConnection.CloseLink(); });
  Refresh();
}

void TOvraConnectionForm::x18xSettingsLabelClick() {
  FLinkTouched = true;
  const TOvraConnectionMode mode = FConnection.ConnectionMode();
  if (mode == TOvraConnection::kModeNetwork) {
    TOvraEthernetSettingsForm(FConnection, this).exec();
  } else if (mode == TOvraConnection::kModeModem && !FConnection.DirectTp()) {
    TOvraPhoneSettingsForm(FConnection, this).exec();
  } else {
    TOvraV24ExtendedSettingsForm dialog(FConnection, SysClassTty, this);
    dialog.OnForgetDevices = OnForgetDevices;
    dialog.exec();
  }
  Refresh();
}

void TOvraConnectionForm::accept() {
  FConnection.SetAutoConnect(FAutoConnect->isEnabled() && FAutoConnect->isChecked());
  // On OK, the route left behind has its link closed, so only the chosen route stays open.
  if (FConnection.ConnectionMode() != FStartMode) EndRoute(FStartMode);
  QDialog::accept();
}

void TOvraConnectionForm::reject() {
  // A route only looked at goes back to the one the window opened with, and
  // its link with it; a route the user worked on stays.
  if (!FLinkTouched && FConnection.ConnectionMode() != FStartMode) FConnection.SetConnectionMode(FStartMode);
  QDialog::reject();
}

void TOvraConnectionForm::EndRoute(TOvraConnectionMode mode) {
  const TOvraConnectionMode chosen = FConnection.ConnectionMode();
  // The mode is switched to the route being ended so that IsLinkUp and CloseLink look at that
  // route's link, and is then set back to the chosen one.
  FConnection.SetConnectionMode(mode);
  if (FConnection.IsLinkUp()) {
    if (OnForgetDevices) OnForgetDevices();
    RunOnLink([this] { FConnection.CloseLink(); });
  }
  FConnection.SetConnectionMode(chosen);
}

void TOvraConnectionForm::SearchDevicesLabelClick() {
  const std::vector<TOvraPortInfo> ports = TOvraPortList::Scan(ExtraPortsWithCurrent(FConnection), SysClassTty);
  if (ports.empty()) {
    ShowMessageDialog(GetText(txt::NoPortsFound), ApplicationTitle(), TMsgIcon::Information, mb::Ok, {}, this);
    return;
  }
  // The search opens every port itself; one held open here would read as
  // in use.
  FLinkTouched = true;
  if (FConnection.ConnectionMode() == TOvraConnection::kModeDirect && FConnection.IsPortOpen()) {
    if (OnForgetDevices) OnForgetDevices();
    FConnection.ClosePort();
  }
  // The route as it was, for Cancel in the result dialog to put back, because choosing a device
  // there already changes it.
  const std::string oldPath = FConnection.PortPath();
  const int oldBaud = FConnection.Baudrate();
  const char oldAddress = FConnection.BusAddress();
  TOvraPortSearch search;
  search.OnProgress = [this](const std::string& text) {
    FRouteLabel->setText(L1(text));
    // repaint draws at once: the search runs on the UI thread, and no event is handled until it
    // returns.
    FRouteLabel->repaint();
  };
  std::vector<TOvraFoundDevice> found;
  {
    auto busy = FConnection.Occupy();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The connection stays occupied for the whole scan; the block ends busy right after it.
    found = search.Run(ports);
    QGuiApplication::restoreOverrideCursor();
  }
  if (found.empty()) {
    ShowMessageDialog(GetText(txt::NoDeviceFound), ApplicationTitle(), TMsgIcon::Information, mb::Ok, {}, this);
    // Refresh also puts the route line back over the last progress text.
    Refresh();
    return;
  }
  TOvraSensorSearchResultForm result(found, [this](const TOvraFoundDevice& d) {
    FConnection.SetPortPath(d.Path);
    FConnection.SetBaudrate(d.Baudrate);
    // Each device chosen is applied at once, so the window shows its route while the result dialog
    // is open. Bus address '+' comes with it, which is what lets automatic connection be enabled.
    FConnection.SetBusAddress('+');
    Refresh();
  }, this);
  if (result.exec() == QDialog::Accepted) {
    // OK keeps the last device applied and marks it found.
    FConnection.SetDeviceFound(true);
  } else {
    FConnection.SetPortPath(oldPath);
    FConnection.SetBaudrate(oldBaud);
    FConnection.SetBusAddress(oldAddress);
  }
  Refresh();
}

} // namespace plova
