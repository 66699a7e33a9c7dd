/*
 * Edits the serial line: the port, the scan mode that builds the port list, the adapter type with
 * its CAN bit rate or I2C address, and the baud rate. The constructor loads the connection's
 * values, FillPortList rebuilds the list through ListPorts whenever the scan mode changes, and
 * PortTypeChange shows the adapter's extra fields and locks the baud rate where the adapter forces
 * one. OkLabelClick checks the entries, closes a port held open on the direct route, writes the
 * new values and reopens the port; on a failure it puts the old values back and keeps the window
 * open.
 */
#include "ui/connection/V24ExtendedSettingsForm.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/FormatSettings.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "ovra/link/V24Connector.h"
#include "ovra/port/PortList.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/EntryChecks.h"
#include "ui/common/Latin1.h"
#include "ui/common/LocalText.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/RadioGroup.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace plova {

namespace {

// These are the rates offered in the list; since the box is editable, any other rate can be typed.
constexpr int kBaudrates[] = {9600, 19200, 38400, 57600, 115200, 460800};
// Indexed by the connector's port type.
constexpr const char* kPortTypes[] = {"Standard (RS232/USB)", "CAN-Simulation", "I2C (BL233B)",
                                      "CAN (LAWICEL)",        "SPI (BL233B)",   "HART"};
// Ties the positions in kPortTypes to three of the connector's constants used in this file.
static_assert(TOvraV24Connector::kPortI2C == 2 && TOvraV24Connector::kPortCanLawicel == 3 &&
              TOvraV24Connector::kPortHart == 5);
constexpr const char* kCanBitrates[] = {"10Kbit",  "20Kbit",  "50Kbit",  "100Kbit", "125Kbit",
                                        "250Kbit", "500Kbit", "800Kbit", "1Mbit"};
constexpr int kDefaultCanBitrate = 5;  // 250Kbit


// A name passes if it has a known prefix with something after it: "ttyS0" and "ttyUSB1" pass, a
// bare "ttyS" does not. rfind at position 0 is a prefix test.
bool IsSerialTtyName(const std::string& name) {
  for (const char* prefix : {"ttyS", "ttyUSB", "ttyACM", "ttyAMA"})
    if (name.rfind(prefix, 0) == 0 && name.size() > std::char_traits<char>::length(prefix)) return true;
  return false;
}

// "ttyS2" before "ttyS10": the name's letters, then its number.
bool TtyBefore(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    size_t i = s.find_first_of("0123456789");
    // A name without digits gets -1, so it sorts before any numbered name with the same letters.
    if (i == std::string::npos) return std::make_pair(s, -1L);
    return std::make_pair(s.substr(0, i), std::strtol(s.c_str() + i, nullptr, 10));
  };
  return split(a) < split(b);
}

std::string AssignedMark() { return " (" + GetText(txt::PortAssigned) + ")"; }

} // namespace

std::vector<TOvraPortChoice> TOvraV24ExtendedSettingsForm::ListPorts(int scanMode, const std::string& extraPorts,
                                                                     const std::filesystem::path& sysClassTty,
                                                                     const std::string& heldHere) {
  std::vector<TOvraPortChoice> out;
  const std::vector<TOvraPortInfo> listed = TOvraPortList::Scan(extraPorts, sysClassTty);
  // The port this program holds is busy only for others.
  auto available = [&](const std::string& path) { return path == heldHere || TOvraConnection::PortAvailable(path); };
  // Mode 0 takes the scanner's list as it stands, labelled USB or RS232 (extra ports get no
  // label), and marks busy ports.
  if (scanMode == 0) {
    for (const TOvraPortInfo& p : listed) {
      std::string text = p.Name;
      if (p.Usb) text += " (USB)";
      else if (!p.Extra) text += " (RS232)";
      if (!available(p.Path)) text += AssignedMark();
      out.push_back({p.Path, text});
    }
    return out;
  }
  std::vector<std::string> names;
  std::error_code ec;
  // An unreadable directory sets ec and ends the loop, leaving only the extra ports below.
  for (std::filesystem::directory_iterator it(sysClassTty, ec), end; !ec && it != end; it.increment(ec))
    if (IsSerialTtyName(it->path().filename().string())) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end(), TtyBefore);
  for (const std::string& name : names) {
    const std::string path = "/dev/" + name;
    // Mode 1 keeps only ports that exist and marks busy ones; any other mode lists every name
    // untested.
    if (scanMode == 1) {
      if (!TOvraConnection::PortExists(path)) continue;
      out.push_back({path, available(path) ? name : name + AssignedMark()});
    } else {
      out.push_back({path, name});
    }
  }
  // Extra ports from the scanner follow the kernel names, and they are tested and marked only in
  // mode 1.
  for (const TOvraPortInfo& p : listed) {
    if (!p.Extra) continue;
    const bool tested = scanMode == 1;
    if (tested && !TOvraConnection::PortExists(p.Path)) continue;
    out.push_back({p.Path, tested && !available(p.Path) ? p.Name + AssignedMark() : p.Name});
  }
  return out;
}

// Joins the connection's extra ports and its current port path with a colon, and FillPortList
// passes the result to ListPorts as its extra-port text.
std::string ExtraPortsWithCurrent(const TOvraConnection& connection) {
  return connection.ExtraPorts() + ":" + connection.PortPath();
}

// Returns the rate an adapter type requires, or 0 when the user chooses it. A result of 0 enables
// the baud box in PortTypeChange and makes OkLabelClick read the box.
int TOvraV24ExtendedSettingsForm::ForcedBaudrate(int portType) {
  switch (portType) {
    case TOvraV24Connector::kPortI2C:
    case TOvraV24Connector::kPortSpi: return 57600;  // the BL233B adapter's own line rate
    case TOvraV24Connector::kPortHart: return 1200;  // HART modems run at 1200 baud only
    default: return 0;
  }
}

TOvraV24ExtendedSettingsForm::TOvraV24ExtendedSettingsForm(TOvraConnection& connection,
                                                           std::filesystem::path sysClassTty, QWidget* parent)
    : QDialog(parent), FConnection(connection), FSysClassTty(std::move(sysClassTty)) {
  setObjectName("OvraV24ExtendedSettingsForm");
  TOvraV24Connector& serial = connection.Serial();

  auto* top = new QWidget(this);
  top->setObjectName("TopPanel");
  auto* title = new QLabel(top);
  title->setObjectName("TitleLabel");
  title->setText(L1(GetText(txt::PortSettingsTitle)));
  (new QHBoxLayout(top))->addWidget(title);

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");

  auto* portLabel = new QLabel(main);
  portLabel->setObjectName("x0xPortLabel");  // "Interface"
  FPortBox = new QComboBox(main);
  FPortBox->setObjectName("PortBox");
  // Pseudo-terminals and odd devices never appear in the kernel's list:
  // any device path may be typed in.
  FPortBox->setEditable(true);
  // NoInsert keeps typed paths out of the list, so the box items stay index for index with FPorts,
  // which ChosenPath relies on.
  FPortBox->setInsertPolicy(QComboBox::NoInsert);
  FPortBox->setMinimumContentsLength(24);

  FScanMode = new TRadioGroup(main);
  FScanMode->setObjectName("x1x3xScanModeGroup");
  auto* scanHint = new QLabel(main);
  scanHint->setObjectName("x9xScanHintLabel");
  scanHint->setWordWrap(true);

  auto* typeLabel = new QLabel(L1(Local("Adapter", "Adapter", "Adaptateur")), main);
  typeLabel->setObjectName("PortTypeLabel");
  FPortTypeBox = new QComboBox(main);
  FPortTypeBox->setObjectName("PortTypeBox");
  for (const char* t : kPortTypes) FPortTypeBox->addItem(QString::fromLatin1(t));

  FCanBitrateLabel = new QLabel(L1(Local("CAN-Bitrate", "CAN bit rate", "D\xe9" "bit CAN")), main);
  FCanBitrateBox = new QComboBox(main);
  FCanBitrateBox->setObjectName("CanBitrateBox");
  for (const char* t : kCanBitrates) FCanBitrateBox->addItem(QString::fromLatin1(t));
  FI2CAddressLabel = new QLabel(L1(Local("Adresse (hex)", "Address (hex)", "Adresse (hex)")), main);
  FI2CAddressEdit = new QLineEdit(main);
  FI2CAddressEdit->setObjectName("I2CAddressEdit");
  FI2CAddressEdit->setMaxLength(2);

  auto* baudLabel = new QLabel(main);
  baudLabel->setObjectName("x14xBaudLabel");  // "Baud rate"
  FBaudBox = new QComboBox(main);
  FBaudBox->setObjectName("BaudBox");
  FBaudBox->setEditable(true);
  FBaudBox->setInsertPolicy(QComboBox::NoInsert);
  for (int b : kBaudrates) FBaudBox->addItem(QString::number(b));
  FBaudNote = new QLabel(main);
  FBaudNote->setObjectName("BaudNoteLabel");
  FBaudNote->setWordWrap(true);
  auto* baudHint = new QLabel(main);
  baudHint->setObjectName("x16xBaudHintLabel");
  baudHint->setWordWrap(true);

  auto* grid = new QGridLayout(main);
  grid->setContentsMargins(0, 0, 0, 0);
  int row = 0;
  grid->addWidget(portLabel, row, 0);
  grid->addWidget(FPortBox, row++, 1);
  grid->addWidget(FScanMode, row++, 0, 1, 2);
  grid->addWidget(scanHint, row++, 0, 1, 2);
  grid->addWidget(typeLabel, row, 0);
  grid->addWidget(FPortTypeBox, row++, 1);
  grid->addWidget(FCanBitrateLabel, row, 0);
  grid->addWidget(FCanBitrateBox, row++, 1);
  grid->addWidget(FI2CAddressLabel, row, 0);
  grid->addWidget(FI2CAddressEdit, row++, 1);
  grid->addWidget(baudLabel, row, 0);
  grid->addWidget(FBaudBox, row++, 1);
  grid->addWidget(FBaudNote, row++, 1);
  grid->addWidget(baudHint, row++, 0, 1, 2);
  grid->setColumnStretch(1, 1);

  AddOkCancelPanel(this, [this] { OkLabelClick(); });

  ApplyTexts(this, txt::PortSettingsFirst);
  FScanMode->setTitle(L1(GetText(txt::PortSelection)));
  StyleDialogWindow(this);

  // A stored scan mode outside 0 to 2 is clamped to the nearest one.
  FScanMode->SetItemIndex(std::clamp(connection.PortScanMode(), 0, 2));
  for (auto* b : FScanMode->findChildren<QRadioButton*>())
    connect(b, &QRadioButton::clicked, this, [this] { ScanModeClick(); });
  // An unknown stored adapter type falls back to the first entry.
  const int type = serial.PortType() < std::size(kPortTypes) ? serial.PortType() : 0;
  FPortTypeBox->setCurrentIndex(type);
  const int can = serial.CanBitrateIndex();
  FCanBitrateBox->setCurrentIndex(can >= 0 && can < static_cast<int>(std::size(kCanBitrates)) ? can
                                                                                             : kDefaultCanBitrate);
  // The address is masked to 7 bits and shown as two hex digits: 0x48 shows as "48", and so does
  // 0xC8.
  FI2CAddressEdit->setText(QString::asprintf("%02X", serial.I2CAddress() & 0x7F));
  FBaudBox->setCurrentText(QString::number(connection.Baudrate()));
  // The list is filled after the scan mode is set, because ListPorts reads it. PortTypeChange then
  // runs once by hand, and its signal is connected only afterwards, so setting the index above did
  // not call it.
  FillPortList(connection.PortPath());
  PortTypeChange();
  connect(FPortTypeBox, &QComboBox::currentIndexChanged, this, [this] { PortTypeChange(); });
}

void TOvraV24ExtendedSettingsForm::FillPortList(const std::string& select) {
  // The port counts as held here only on a non-network route with the port open; ListPorts then
  // lists that path as available instead of assigned.
  const bool held = FConnection.ConnectionMode() != TOvraConnection::kModeNetwork && FConnection.IsPortOpen();
  FPorts = ListPorts(FScanMode->ItemIndex(), ExtraPortsWithCurrent(FConnection), FSysClassTty,
                     held ? FConnection.PortPath() : std::string());
  FPortBox->clear();
  int chosen = -1;
  for (size_t i = 0; i < FPorts.size(); ++i) {
    FPortBox->addItem(L1(FPorts[i].Text));
    if (FPorts[i].Path == select) chosen = static_cast<int>(i);
  }
  if (chosen >= 0) FPortBox->setCurrentIndex(chosen);
  else FPortBox->setCurrentText(QString::fromLocal8Bit(select.c_str()));
}

void TOvraV24ExtendedSettingsForm::ScanModeClick() {
  // The current choice is read before the refill clears the box, then selected again in the new
  // list or kept as text.
  const std::string keep = ChosenPath();
  FillPortList(keep);
}

void TOvraV24ExtendedSettingsForm::PortTypeChange() {
  const int type = FPortTypeBox->currentIndex();
  const bool can = type == TOvraV24Connector::kPortCanLawicel;
  const bool i2c = type == TOvraV24Connector::kPortI2C;
  FCanBitrateLabel->setVisible(can);
  FCanBitrateBox->setVisible(can);
  FI2CAddressLabel->setVisible(i2c);
  FI2CAddressEdit->setVisible(i2c);
  const int forced = ForcedBaudrate(type);
  // A forced rate disables the box. When the type allows a free rate again, the note goes away but
  // the box keeps its text, so a rate forced for HART stays 1200 until changed.
  FBaudBox->setEnabled(forced == 0);
  if (forced == 0) {
    FBaudNote->clear();
    FBaudNote->hide();
    return;
  }
  const QString value = QString::number(forced);
  // The note appears only when the rate had to change: picking HART with 1200 already in the box
  // sets nothing and shows no note.
  if (FBaudBox->currentText().trimmed() != value) {
    FBaudBox->setCurrentText(value);
    FBaudNote->setText(L1(Local("Die Baudrate wurde automatisch auf %1 gesetzt.",
                                                 "The baud rate was set to %1 automatically.",
                                                 "Le d\xe9" "bit a \xe9t\xe9 r\xe9gl\xe9 automatiquement sur %1 bauds."))
                           .arg(forced));
    FBaudNote->show();
  }
}

std::string TOvraV24ExtendedSettingsForm::ChosenPath() const {
  const int index = FPortBox->currentIndex();
  // A list entry counts only while the box text still equals that item's text; an edited or typed
  // text is read as a path instead.
  if (index >= 0 && index < static_cast<int>(FPorts.size()) && FPortBox->currentText() == FPortBox->itemText(index))
    return FPorts[static_cast<size_t>(index)].Path;
  const std::string typed = FPortBox->currentText().trimmed().toLocal8Bit().toStdString();
  // Example: "ttyUSB3" becomes "/dev/ttyUSB3", while "/tmp/pty1" or an empty text passes
  // unchanged.
  if (typed.empty() || typed.find('/') != std::string::npos) return typed;
  return "/dev/" + typed;  // a bare device name as the list shows them
}

bool TOvraV24ExtendedSettingsForm::ReadI2CAddress(int& address) {
  // A 7-bit bus address in hexadecimal, as the adapter's manual writes it.
  bool ok = false;
  const QString text = FI2CAddressEdit->text().trimmed();
  // The text is read in base 16: "4a" gives 74, and "80" gives 128, which passes the parse but
  // fails the 0x7F limit below.
  address = text.toInt(&ok, 16);
  if (!ok || text.isEmpty() || address < 0) return ReportEntryCheck(FI2CAddressEdit, GetLibText(lib::IllegalChars));
  if (address > 0x7F) return ReportEntryCheck(FI2CAddressEdit, Format(GetLibText(lib::ValueTooGreat), {0x7F}));
  return ReportEntryCheck(FI2CAddressEdit, {});
}

void TOvraV24ExtendedSettingsForm::OkLabelClick() {
  // The checks run in the order port, baud rate, I2C address, and the first failure returns with
  // the window still open and nothing changed.
  const std::string path = ChosenPath();
  if (path.empty()) {
    ReportEntryCheck(FPortBox, GetLibText(lib::NoListEntry));
    return;
  }
  ReportEntryCheck(FPortBox, {});
  const int type = FPortTypeBox->currentIndex();
  if (!CheckFixValue(FBaudBox->lineEdit(), 0, kMaxBaudrate, kMinBaudrate, TFormatSettings{})) return;
  bool whole = false;
  FBaudBox->currentText().trimmed().toInt(&whole);  // the check above also takes "9600.5" or "96e2"
  if (!ReportEntryCheck(FBaudBox->lineEdit(), whole ? std::string() : GetLibText(lib::IllegalChars))) return;
  int i2cAddress = 0;
  if (type == TOvraV24Connector::kPortI2C && !ReadI2CAddress(i2cAddress)) return;
  const int forced = ForcedBaudrate(type);
  // A forced rate wins over the box text, so HART always stores 1200.
  const int baudrate = forced ? forced : FBaudBox->currentText().trimmed().toInt();

  const bool direct = FConnection.ConnectionMode() == TOvraConnection::kModeDirect;
  // The old values are saved before anything changes, for the rollback in the catch block.
  const std::string oldPath = FConnection.PortPath();
  const int oldBaud = FConnection.Baudrate();
  TOvraV24Connector& serial = FConnection.Serial();
  const uint8_t oldType = serial.PortType();
  const int oldCan = serial.CanBitrateIndex();
  const int oldI2C = serial.I2CAddress();
  try {
    // A port held open keeps its old settings: it is closed for the change
    // and opened again with the new ones.
    if (direct && FConnection.IsPortOpen()) {
      // The devices are forgotten before ClosePort, while the link they were found on is still
      // open.
      if (OnForgetDevices) OnForgetDevices();
      FConnection.ClosePort();
    }
    // The adapter type is set only when it differs. The CAN bit rate and the I2C address are
    // written only for their own adapter type.
    if (serial.PortType() != type) serial.SetPortType(static_cast<uint8_t>(type));
    if (type == TOvraV24Connector::kPortCanLawicel) serial.SetCanBitrateIndex(FCanBitrateBox->currentIndex());
    if (type == TOvraV24Connector::kPortI2C) serial.SetI2CAddress(i2cAddress);
    FConnection.SetPortPath(path);
    FConnection.SetBaudrate(baudrate);
    FConnection.SetPortScanMode(FScanMode->ItemIndex() < 0 ? 0 : FScanMode->ItemIndex());
    // Only the direct route reopens the port; on the other routes the new values are just stored.
    if (direct) FConnection.OpenPort();
  } catch (const EOvraError&) {
    // The line stays as it was, adapter included, so Cancel after a failed
    // try leaves nothing half-changed.
    if (serial.PortType() != oldType) serial.SetPortType(oldType);
    // The CAN bit rate and the I2C address are put back unconditionally, since either may have
    // been written above.
    serial.SetCanBitrateIndex(oldCan);
    serial.SetI2CAddress(oldI2C);
    FConnection.SetPortPath(oldPath);
    FConnection.SetBaudrate(oldBaud);
    ShowMessageDialog(GetText(txt::PortNotOpened), ApplicationTitle(), TMsgIcon::Error, mb::Ok, {}, this);
    return;
  }
  // The window closes only after the settings were stored and, on the direct route, the port was
  // opened again.
  accept();
}

} // namespace plova
