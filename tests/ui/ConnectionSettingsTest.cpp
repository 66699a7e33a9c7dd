// The connection's settings dialogs on the offscreen platform: each loads
// the connection object's settings, stores them on OK (and only then), and
// refuses bad entries with a message while changing nothing. The serial
// ports are pseudo-terminals named as extra ports.
// With PLOVA_UI_SHOTS naming a folder, each dialog is saved there.
#include "ui/UiTestMain.h"

#include "base/Texts.h"
#include "connection/Connection.h"
#include "ovra/link/V24Connector.h"
#include "ovra/port/V24Port.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/RadioGroup.h"
#include "ui/connection/ConnectionForm.h"
#include "ui/connection/EthernetSettingsForm.h"
#include "ui/connection/PhoneBookForm.h"
#include "ui/connection/PhoneSettingsForm.h"
#include "ui/common/PromptBox.h"
#include "ui/connection/V24ExtendedSettingsForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <pty.h>
#include <unistd.h>

namespace plova {

namespace {

// A pseudo-terminal whose slave path can be opened as a serial port.
struct TPty {
  int Master = -1, Slave = -1;
  std::string Path;
  TPty() {
    char name[256];
    if (openpty(&Master, &Slave, name, nullptr, nullptr) == 0) Path = name;
  }
  ~TPty() {
    if (Master >= 0) close(Master);
    if (Slave >= 0) close(Slave);
  }
};

void SaveShot(QWidget& w, const char* name) {
  if (!qEnvironmentVariableIsSet("PLOVA_UI_SHOTS")) return;
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) return;
  w.grab().save(qEnvironmentVariable("PLOVA_UI_SHOTS") + "/" + name);
}

// Answers the next message dialog with OK and keeps its text.
void CatchMessage(QString& shown) {
  test::WhenModal<TOvraMessageForm>([&shown](TOvraMessageForm* m) {
    if (auto* label = m->findChild<QLabel*>("MessageLabel")) shown = label->text();
    m->reject();
  });
}

const std::filesystem::path kNoSysTty = "/nonexistent/sys/class/tty";

} // namespace

class TConnectionSettingsTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { SelectLanguage("en"); }

  // The list shows the extra ports by name, the one another program holds
  // as in use; the stored port, baud rate and scan mode are preselected.
  void InterfaceDialogLoadsTheSettings() {
    TPty a, b;
    QVERIFY(!a.Path.empty() && !b.Path.empty());
    TOvraV24Port holder;
    QVERIFY(holder.Open(b.Path));
    TOvraConnection connection;
    connection.SetExtraPorts(a.Path + ":" + b.Path);
    connection.SetPortPath(a.Path);
    connection.SetBaudrate(19200);
    TOvraV24ExtendedSettingsForm form(connection, kNoSysTty);
    QCOMPARE(form.PortBox()->count(), 2);
    const QString nameA = QString::fromStdString(TOvraV24Port::DeviceName(a.Path));
    const QString nameB = QString::fromStdString(TOvraV24Port::DeviceName(b.Path));
    QCOMPARE(form.PortBox()->itemText(0), nameA);
    QCOMPARE(form.PortBox()->itemText(1), nameB + " (assigned)");
    QCOMPARE(form.PortBox()->currentIndex(), 0);
    QCOMPARE(form.ChosenPath(), a.Path);
    QCOMPARE(form.BaudBox()->currentText(), QString("19200"));
    QCOMPARE(form.ScanModeGroup()->ItemIndex(), 0);
    QCOMPARE(form.ScanModeGroup()->Items().value(1), QString("All existing interfaces"));
    QVERIFY(form.CanBitrateBox()->isHidden());
    QVERIFY(form.I2CAddressEdit()->isHidden());
    SaveShot(form, "interface-settings.png");
    // The untested list names the held port plainly; the choice stays.
    form.ScanModeGroup()->findChildren<QRadioButton*>().value(2)->click();
    QCOMPARE(form.PortBox()->itemText(1), nameB);
    QCOMPARE(form.ChosenPath(), a.Path);
  }

  // OK takes the chosen port and baud rate and opens the port; a port that
  // does not open brings the previous ones back and keeps the dialog open.
  void InterfaceDialogOkOpensThePortOrRestores() {
    TPty a, b;
    TOvraConnection connection;
    connection.SetExtraPorts(a.Path + ":" + b.Path);
    connection.SetPortPath(a.Path);
    connection.SetBaudrate(9600);
    {
      TOvraV24ExtendedSettingsForm form(connection, kNoSysTty);
      form.PortBox()->setCurrentIndex(1);
      form.BaudBox()->setCurrentText("38400");
      form.ScanModeGroup()->SetItemIndex(2);
      form.OkLabelClick();
      QCOMPARE(form.result(), int(QDialog::Accepted));
      QCOMPARE(connection.PortPath(), b.Path);
      QCOMPARE(connection.Baudrate(), 38400);
      QCOMPARE(connection.PortScanMode(), 2);
      QVERIFY(connection.IsPortOpen());
    }
    {
      TOvraV24ExtendedSettingsForm form(connection, kNoSysTty);
      form.PortBox()->setEditText("/nonexistent/ttyGone");
      form.PortTypeBox()->setCurrentIndex(TOvraV24Connector::kPortCanLawicel);
      form.BaudBox()->setCurrentText("57600");
      QString shown;
      CatchMessage(shown);
      form.OkLabelClick();
      QVERIFY2(shown.startsWith("The selected port could not be opened"), qPrintable(shown));
      QCOMPARE(form.result(), int(QDialog::Rejected));
      QCOMPARE(connection.PortPath(), b.Path);
      QCOMPARE(connection.Baudrate(), 38400);
      QCOMPARE(connection.Serial().PortType(), uint8_t{TOvraV24Connector::kPortSerial});
    }
    // A bare device name is a name under /dev.
    TOvraV24ExtendedSettingsForm form(connection, kNoSysTty);
    form.PortBox()->setEditText("ttyUSB7");
    QCOMPARE(form.ChosenPath(), std::string("/dev/ttyUSB7"));
  }

  void InterfaceDialogRefusesBadEntries_data() {
    QTest::addColumn<int>("portType");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("i2cAddress");
    QTest::addColumn<QString>("message");
    QTest::newRow("baud too low") << 0 << "299" << "" << "The value entered is not permitted to be less than 300";
    QTest::newRow("baud too high") << 0 << "500001" << "" << "The value entered is not permitted to be greater than 500000";
    QTest::newRow("baud not a number") << 0 << "fast" << "" << "Your entry includes non-authorized characters";
    QTest::newRow("baud not whole") << 0 << "9600.5" << "" << "Your entry includes non-authorized characters";
    QTest::newRow("i2c not hex") << 2 << "" << "zz" << "Your entry includes non-authorized characters";
    QTest::newRow("i2c beyond 7 bits") << 2 << "" << "80" << "The value entered is not permitted to be greater than 127";
  }
  void InterfaceDialogRefusesBadEntries() {
    QFETCH(int, portType);
    QFETCH(QString, baud);
    QFETCH(QString, i2cAddress);
    QFETCH(QString, message);
    TOvraConnection connection;
    connection.SetConnectionMode(TOvraConnection::kModeNetwork);  // nothing to open
    connection.SetPortPath("/dev/ttyS3");
    TOvraV24ExtendedSettingsForm form(connection, kNoSysTty);
    form.PortTypeBox()->setCurrentIndex(portType);
    if (!baud.isEmpty()) form.BaudBox()->setCurrentText(baud);
    if (!i2cAddress.isEmpty()) form.I2CAddressEdit()->setText(i2cAddress);
    QString shown;
    CatchMessage(shown);
    form.OkLabelClick();
    QVERIFY2(shown.startsWith(message), qPrintable(shown));
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(connection.Serial().PortType(), uint8_t{TOvraV24Connector::kPortSerial});
    QCOMPARE(connection.Baudrate(), 9600);
  }

  // The adapters: I2C and SPI run at 57600 baud, the HART modem at 1200,
  // whatever was entered, and the dialog says so; CAN offers its bit rate,
  // I2C its address. On a network route OK only stores them.
  void InterfaceDialogAdapterSettings() {
    TOvraConnection connection;
    connection.SetConnectionMode(TOvraConnection::kModeNetwork);
    connection.SetPortPath("/dev/ttyS3");
    {
      TOvraV24ExtendedSettingsForm form(connection, kNoSysTty);
      QCOMPARE(form.BaudBox()->currentText(), QString("9600"));
      form.PortTypeBox()->setCurrentIndex(TOvraV24Connector::kPortI2C);
      QCOMPARE(form.PortTypeBox()->currentText(), QString("I2C (BL233B)"));
      QCOMPARE(form.BaudBox()->currentText(), QString("57600"));
      QVERIFY(!form.BaudBox()->isEnabled());
      QVERIFY(form.BaudNoteLabel()->text().contains("57600"));
      QVERIFY(!form.I2CAddressEdit()->isHidden());
      QVERIFY(form.CanBitrateBox()->isHidden());
      SaveShot(form, "interface-settings-i2c.png");
      form.I2CAddressEdit()->setText("4a");
      form.OkLabelClick();
      QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(connection.Serial().PortType(), uint8_t{TOvraV24Connector::kPortI2C});
    QCOMPARE(connection.Serial().I2CAddress(), 0x4A);
    QCOMPARE(connection.Baudrate(), 57600);
    {
      TOvraV24ExtendedSettingsForm form(connection, kNoSysTty);
      QCOMPARE(form.I2CAddressEdit()->text(), QString("4A"));
      form.PortTypeBox()->setCurrentIndex(TOvraV24Connector::kPortHart);
      QCOMPARE(form.BaudBox()->currentText(), QString("1200"));
      form.PortTypeBox()->setCurrentIndex(TOvraV24Connector::kPortCanLawicel);
      QCOMPARE(form.PortTypeBox()->currentText(), QString("CAN (LAWICEL)"));
      QVERIFY(form.BaudBox()->isEnabled());
      QVERIFY(form.BaudNoteLabel()->isHidden());
      QVERIFY(!form.CanBitrateBox()->isHidden());
      QVERIFY(form.I2CAddressEdit()->isHidden());
      form.CanBitrateBox()->setCurrentText("500Kbit");
      form.BaudBox()->setCurrentText("115200");
      form.OkLabelClick();
    }
    QCOMPARE(connection.Serial().PortType(), uint8_t{TOvraV24Connector::kPortCanLawicel});
    QCOMPARE(connection.Serial().CanBitrateIndex(), 6);
    QCOMPARE(connection.Baudrate(), 115200);
    // Cancel keeps everything.
    TOvraV24ExtendedSettingsForm form(connection, kNoSysTty);
    form.PortTypeBox()->setCurrentIndex(TOvraV24Connector::kPortSerial);
    form.BaudBox()->setCurrentText("9600");
    form.PortBox()->setEditText("/dev/ttyS9");
    form.reject();
    QCOMPARE(connection.Serial().PortType(), uint8_t{TOvraV24Connector::kPortCanLawicel});
    QCOMPARE(connection.Baudrate(), 115200);
    QCOMPARE(connection.PortPath(), std::string("/dev/ttyS3"));
  }

  // The connection window's Settings opens the direct line's interface
  // dialog; what it applies shows in the window's route line.
  void ConnectionWindowOpensTheInterfaceDialog() {
    TPty a;
    TOvraConnection connection;
    connection.SetExtraPorts(a.Path);
    TOvraConnectionForm window(connection);
    window.SysClassTty = kNoSysTty;
    bool forgotten = false;
    window.OnForgetDevices = [&] { forgotten = true; };
    test::WhenModal<QDialog>([&](QDialog* d) {
      auto* form = dynamic_cast<TOvraV24ExtendedSettingsForm*>(d);
      if (!form) return d->reject();
      form->PortBox()->setCurrentIndex(0);
      form->BaudBox()->setCurrentText("115200");
      form->OkLabelClick();
    });
    window.x18xSettingsLabelClick();
    QCOMPARE(connection.PortPath(), a.Path);
    QVERIFY(connection.IsPortOpen());
    QVERIFY(window.RouteLabel()->text().endsWith(": 115200 baud"));
    // Changing the port of an open line forgets the devices on it first.
    test::WhenModal<QDialog>([](QDialog* d) {
      if (auto* form = dynamic_cast<TOvraV24ExtendedSettingsForm*>(d)) form->OkLabelClick();
      else d->reject();
    });
    window.x18xSettingsLabelClick();
    QVERIFY(forgotten);
    QVERIFY(connection.IsPortOpen());
  }

  // The field shows the stored number with the name of the book entry last
  // applied; OK dials what follows the last colon, and a book entry counts
  // as applied only while the field still holds it. The PIN is masked.
  void ModemDialogLoadsAndStores() {
    TOvraConnection connection;
    connection.PhoneBook().Entries() = {{"Office", "0123"}, {"Lab", "0456"}};
    connection.PhoneBook().SetCurrentSelected(0);
    connection.SetPhoneNumber("0123");
    connection.SetPin("1234");
    {
      TOvraPhoneSettingsForm form(connection);
      QCOMPARE(form.Field()->text(), QString("Office:0123"));
      QCOMPARE(form.SecondField()->text(), QString("1234"));
      QCOMPARE(form.SecondField()->echoMode(), QLineEdit::Password);
      QCOMPARE(form.BookBox()->count(), 2);
      QCOMPARE(form.BookBox()->currentIndex(), 0);
      SaveShot(form, "modem-settings.png");
      form.BookBoxSelect(1);
      QCOMPARE(form.Field()->text(), QString("Lab:0456"));
      form.OkLabelClick();
      QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(connection.PhoneNumber(), std::string("0456"));
    QCOMPARE(connection.PhoneBook().CurrentSelected(), 1);
    {
      TOvraPhoneSettingsForm form(connection);
      QCOMPARE(form.Field()->text(), QString("Lab:0456"));
      form.Field()->setText("Site: B:+49 30 1234");
      form.SecondField()->setText("87654321");
      form.OkLabelClick();
    }
    QCOMPARE(connection.PhoneNumber(), std::string("+49 30 1234"));
    QCOMPARE(connection.Pin(), std::string("87654321"));
    QCOMPARE(connection.PhoneBook().CurrentSelected(), -1);
    {
      // A number no book entry holds shows alone.
      TOvraPhoneSettingsForm form(connection);
      QCOMPARE(form.Field()->text(), QString("+49 30 1234"));
      QCOMPARE(form.BookBox()->currentIndex(), -1);
      form.Field()->setText("0999");
      form.SecondField()->clear();  // a SIM without PIN lock
      form.reject();
    }
    QCOMPARE(connection.PhoneNumber(), std::string("+49 30 1234"));
    QCOMPARE(connection.Pin(), std::string("87654321"));
  }

  void ModemDialogRefusesBadEntries_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("message");
    const QString illegal = "Your entry includes non-authorized characters";
    const QString badPin = "The PIN that was set was not accepted";
    QTest::newRow("semicolon in number") << "0123;ATH" << "" << illegal;
    QTest::newRow("control character in number") << QString("Office:01") + QChar(1) + "23" << "" << illegal;
    QTest::newRow("tab in number") << "01\t23" << "" << illegal;
    QTest::newRow("pin of 3 digits") << "0123" << "987" << badPin;
    QTest::newRow("pin of 9 digits") << "0123" << "987654321" << badPin;
    QTest::newRow("pin with a letter") << "0123" << "98a7" << badPin;
  }
  void ModemDialogRefusesBadEntries() {
    QFETCH(QString, field);
    QFETCH(QString, pin);
    QFETCH(QString, message);
    TOvraConnection connection;
    connection.SetPhoneNumber("0555");
    connection.SetPin("1111");
    TOvraPhoneSettingsForm form(connection);
    form.Field()->setText(field);
    form.SecondField()->setText(pin);
    QString shown;
    CatchMessage(shown);
    form.OkLabelClick();
    QVERIFY2(shown.startsWith(message), qPrintable(shown));
    QVERIFY(pin.isEmpty() || !shown.contains(pin));  // a PIN is never shown back
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(connection.PhoneNumber(), std::string("0555"));
    QCOMPARE(connection.Pin(), std::string("1111"));
  }

  void PinLengthsAccepted() {
    for (const char* pin : {"", "1234", "12345678"})
      QVERIFY2(TOvraPhoneSettingsForm::CheckPin(pin).empty(), pin);
  }

  void NetworkDialogLoadsStoresAndRefuses() {
    TOvraConnection connection;
    connection.AddressBook().Entries() = {{"Plant", "10.0.0.7"}};
    connection.AddressBook().SetCurrentSelected(0);
    connection.SetIpAddress("10.0.0.7");
    connection.SetIpPort("5000");
    {
      TOvraEthernetSettingsForm form(connection);
      QCOMPARE(form.Field()->text(), QString("Plant:10.0.0.7"));
      QCOMPARE(form.SecondField()->text(), QString("5000"));
      QCOMPARE(form.SecondField()->echoMode(), QLineEdit::Normal);
      SaveShot(form, "network-settings.png");
      const std::pair<const char*, const char*> refused[] = {
          {"Plant:", "The entry may not be left empty"},
          {"10.0.0 .1", "Your entry includes non-authorized characters"},
      };
      for (const auto& [field, message] : refused) {
        form.Field()->setText(field);
        QString shown;
        CatchMessage(shown);
        form.OkLabelClick();
        QVERIFY2(shown.startsWith(message), qPrintable(shown));
      }
      form.Field()->setText("192.168.1.20");
      for (const char* port : {"0", "65536", "http", "502.5"}) {
        form.SecondField()->setText(port);
        QString shown;
        CatchMessage(shown);
        form.OkLabelClick();
        QVERIFY2(!shown.isEmpty(), port);
      }
      QCOMPARE(form.result(), int(QDialog::Rejected));
      QCOMPARE(connection.IpAddress(), std::string("10.0.0.7"));
      QCOMPARE(connection.IpPort(), std::string("5000"));
      form.SecondField()->setText(" 0502");
      form.OkLabelClick();
      QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(connection.IpAddress(), std::string("192.168.1.20"));
    QCOMPARE(connection.IpPort(), std::string("502"));
    QCOMPARE(connection.AddressBook().CurrentSelected(), -1);
  }

  // New and Edit ask for the line again after a refused one; Delete takes
  // the selected entry. OK puts the edited copy in the book, Cancel does not.
  void BookEditorEditsACopy() {
    TOvraPhoneBook book(TOvraPhoneBook::kPhoneSection);
    book.Entries() = {{"Office", "0123"}, {"Lab", "0456"}};
    book.SetCurrentSelected(1);
    {
      TOvraPhoneBookForm form(book, false);
      QCOMPARE(form.EntryList()->count(), 2);
      QCOMPARE(form.EntryList()->currentRow(), 1);
      SaveShot(form, "phone-book.png");
      QString prompt, refusal, second;
      test::WhenModal<TOvraPromptBox>([&](TOvraPromptBox* p) {
        if (auto* label = p->findChild<QLabel*>("PromptLabel")) prompt = label->text();
        p->Edit()->setText("Home");
        test::WhenModal<TOvraMessageForm>([&](TOvraMessageForm* m) {
          if (auto* label = m->findChild<QLabel*>("MessageLabel")) refusal = label->text();
          test::WhenModal<TOvraPromptBox>([&](TOvraPromptBox* again) {
            second = again->Edit()->text();
            again->Edit()->setText("Home:0789");
            again->accept();
          });
          m->reject();
        });
        p->accept();
      });
      form.x1xNewLabelClick();
      QVERIFY2(prompt.startsWith("Please enter description"), qPrintable(prompt));
      QVERIFY2(refusal.startsWith("Error in the entry! Text contains no :"), qPrintable(refusal));
      QCOMPARE(second, QString("Home"));  // the refused line comes back to be corrected
      QCOMPARE(form.EntryList()->count(), 3);
      QCOMPARE(form.EntryList()->item(2)->text(), QString("Home:0789"));

      form.EntryList()->setCurrentRow(0);
      test::WhenModal<TOvraPromptBox>([](TOvraPromptBox* p) {
        p->Edit()->setText(p->Edit()->text() + "4");
        p->accept();
      });
      form.x2xEditLabelClick();
      QCOMPARE(form.EntryList()->item(0)->text(), QString("Office:01234"));
      form.EntryList()->setCurrentRow(0);
      form.x3xDeleteLabelClick();
      QCOMPARE(form.EntryList()->count(), 2);
      QCOMPARE(book.Entries().size(), size_t{2});  // nothing reaches the book before OK
      QCOMPARE(book.Entries()[0].Value, std::string("0123"));
      form.OkLabelClick();
    }
    QCOMPARE(book.Entries().size(), size_t{2});
    QCOMPARE(book.Entries()[0].Name + ":" + book.Entries()[0].Value, std::string("Lab:0456"));
    QCOMPARE(book.Entries()[1].Name + ":" + book.Entries()[1].Value, std::string("Home:0789"));
    QCOMPARE(book.CurrentSelected(), 0);  // the entry last applied, where it stands now
    TOvraPhoneBookForm form(book, false);
    form.x3xDeleteLabelClick();
    form.reject();
    QCOMPARE(book.Entries().size(), size_t{2});
  }

  void BookEditorImportsAndExports() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("plova-settings-book-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "good.txt") << "Plant:10.0.0.7\r\nLab:192.168.1.20\r\n";
    std::ofstream(dir / "bad.txt") << "Yard:10.0.0.9\nno colon here\n";
    TOvraPhoneBook book(TOvraPhoneBook::kAddressSection);
    book.Entries() = {{"Old", "10.1.1.1"}};
    TOvraPhoneBookForm form(book, true);
    QVERIFY(form.ImportFile(dir / "good.txt"));
    QCOMPARE(form.EntryList()->count(), 2);
    for (const char* file : {"bad.txt", "missing.txt"}) {
      QString shown;
      CatchMessage(shown);
      QVERIFY(!form.ImportFile(dir / file));
      QVERIFY2(shown.startsWith("Import error! Address book does not have a valid format!"), qPrintable(shown));
      QCOMPARE(form.EntryList()->count(), 2);  // a bad file changes nothing
    }
    QVERIFY(form.ExportFile(dir / "out.txt"));
    std::ifstream in(dir / "out.txt", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QCOMPARE(written, std::string("Plant:10.0.0.7\r\nLab:192.168.1.20\r\n"));
    std::filesystem::remove_all(dir);
  }

  // The settings dialog's Edit opens the book; the list then shows what
  // the editor kept.
  void SettingsDialogOpensTheBook() {
    TOvraConnection connection;
    connection.PhoneBook().Entries() = {{"Office", "0123"}, {"Lab", "0456"}};
    TOvraPhoneSettingsForm form(connection);
    test::WhenModal<QDialog>([](QDialog* d) {
      auto* editor = dynamic_cast<TOvraPhoneBookForm*>(d);
      if (!editor) return d->reject();
      editor->EntryList()->setCurrentRow(0);
      editor->x3xDeleteLabelClick();
      editor->OkLabelClick();
    });
    form.BookEditLabelClick();
    QCOMPARE(form.BookBox()->count(), 1);
    QCOMPARE(form.BookBox()->itemText(0), QString("Lab: 0456"));
    form.Field()->setText("Lab:0456");
    form.OkLabelClick();
    QCOMPARE(connection.PhoneBook().CurrentSelected(), 0);
  }

  // Settings opens the dialog of the chosen route; the route line then
  // names the number or address with its book name.
  void ConnectionWindowOpensTheRouteSettings() {
    TOvraConnection connection;
    connection.PhoneBook().Entries() = {{"Office", "0123"}};
    connection.AddressBook().Entries() = {{"Plant", "10.0.0.7"}};
    TOvraConnectionForm window(connection);
    window.SysClassTty = kNoSysTty;
    for (TOvraConnectionMode mode : {TOvraConnection::kModeModem, TOvraConnection::kModeNetwork}) {
      window.ModeButton(mode)->click();
      QString opened;
      test::WhenModal<QDialog>([&](QDialog* d) {
        opened = d->objectName();
        if (auto* form = dynamic_cast<TOvraBookFieldForm*>(d)) {
          form->BookBoxSelect(0);
          form->SecondField()->setText(mode == TOvraConnection::kModeModem ? "" : "502");
          form->OkLabelClick();
        } else {
          d->reject();
        }
      });
      window.x18xSettingsLabelClick();
      QCOMPARE(opened, QString(mode == TOvraConnection::kModeModem ? "OvraPhoneSettingsForm" : "OvraEthernetSettingsForm"));
      QCOMPARE(window.RouteLabel()->text(), QString(mode == TOvraConnection::kModeModem ? "Phone-Number: Office:0123"
                                                                                         : "IP-Address: Plant:10.0.0.7:502"));
    }
    // The modem route over the cable without a modem has no number to dial.
    window.ModeButton(TOvraConnection::kModeModem)->click();
    connection.SetDirectTp(true);
    QString opened;
    test::WhenModal<QDialog>([&](QDialog* d) {
      opened = d->objectName();
      d->reject();
    });
    window.x18xSettingsLabelClick();
    QCOMPARE(opened, QString("OvraV24ExtendedSettingsForm"));
  }

  // Opened over a live link the window says so at once, although the
  // devices' text reaches it only after it was built.
  void ConnectionWindowShowsALiveLinkWhenOpened() {
    TPty a;
    TOvraConnection connection;
    connection.SetPortPath(a.Path);
    connection.OpenPort();
    TOvraConnectionForm window(connection);
    window.DevicesText = [] { return std::string("OVRA-TH 000815"); };
    window.show();
    QCOMPARE(window.StateLabel()->text(), QString("Connected with <b>OVRA-TH 000815</b>"));
    window.DevicesText = [] { return std::string(); };
    window.Refresh();
    QCOMPARE(window.StateLabel()->text(), QString("No connection exists"));
  }

  // Connect on a line or link that is not open sends nothing; its message
  // gives the causes and then the step that was left out.
  void ConnectBeforeOpen_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("causes");
    QTest::newRow("direct") << int(TOvraConnection::kModeDirect) << 768;
    QTest::newRow("modem") << int(TOvraConnection::kModeModem) << 769;
    QTest::newRow("network") << int(TOvraConnection::kModeNetwork) << 768;
  }
  void ConnectBeforeOpen() {
    QFETCH(int, mode);
    QFETCH(int, causes);
    TPty a;
    TOvraConnection connection;
    connection.SetPortPath(a.Path);
    connection.SetConnectionMode(static_cast<TOvraConnectionMode>(mode));
    TOvraConnectionForm window(connection);
    bool asked = false;
    window.OnConnectDevices = [&] { return asked = true; };
    QString shown;
    CatchMessage(shown);
    window.x4xConnectLabelClick();
    QVERIFY(!asked);
    QCOMPARE(shown, QString::fromLatin1(GetText(causes)) + "\n\nThe link is not open yet.\nClick \"Open\" first, then \"Connect\".");
    connection.SetConnectionMode(TOvraConnection::kModeDirect);
    QVERIFY(!connection.IsPortOpen());
  }

  // A route chosen and left with Cancel goes back, its link untouched; one
  // kept with OK ends the link of the route the window opened with.
  void ModeChoiceCountsOnOk() {
    TPty a;
    TOvraConnection connection;
    connection.SetPortPath(a.Path);
    connection.OpenPort();
    int forgotten = 0;
    {
      TOvraConnectionForm window(connection);
      window.OnForgetDevices = [&] { ++forgotten; };
      window.ModeButton(TOvraConnection::kModeNetwork)->click();
      window.reject();
    }
    QCOMPARE(int(connection.ConnectionMode()), int(TOvraConnection::kModeDirect));
    QVERIFY(connection.IsLinkUp());
    QCOMPARE(forgotten, 0);
    TOvraConnectionForm window(connection);
    window.OnForgetDevices = [&] { ++forgotten; };
    window.ModeButton(TOvraConnection::kModeNetwork)->click();
    window.accept();
    QCOMPARE(int(connection.ConnectionMode()), int(TOvraConnection::kModeNetwork));
    QCOMPARE(forgotten, 1);
    connection.SetConnectionMode(TOvraConnection::kModeDirect);
    QVERIFY(!connection.IsPortOpen());
  }

  // Every dialog answers Enter with OK and Escape with Cancel, and Tab
  // reaches its command labels, which Space runs.
  void DialogsAnswerTheKeyboard() {
    TOvraConnection connection;
    connection.SetIpAddress("10.0.0.7");
    {
      TOvraEthernetSettingsForm form(connection);
      form.show();
      QVERIFY(QTest::qWaitForWindowActive(&form));
      form.Field()->setFocus();
      form.Field()->setText("10.0.0.8");
      QTest::keyClick(form.Field(), Qt::Key_Return);
      QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(connection.IpAddress(), std::string("10.0.0.8"));
    {
      TOvraEthernetSettingsForm form(connection);
      form.show();
      QVERIFY(QTest::qWaitForWindowActive(&form));
      form.Field()->setText("10.0.0.9");
      QTest::keyClick(form.Field(), Qt::Key_Escape);
      QVERIFY(!form.isVisible());
      QCOMPARE(form.result(), int(QDialog::Rejected));
    }
    QCOMPARE(connection.IpAddress(), std::string("10.0.0.8"));
    TOvraEthernetSettingsForm form(connection);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Field()->setFocus();
    auto* ok = form.findChild<QLabel*>("OkLabel");
    for (int i = 0; i < 20 && QApplication::focusWidget() != ok; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));
    QVERIFY(ok->font().underline());  // the focus shows
    QTest::keyClick(ok, Qt::Key_Space);
    QCOMPARE(form.result(), int(QDialog::Accepted));
  }

  // The port the connection is set to (a pseudo-terminal given on the
  // command line) and the ports of PLOVA_EXTRA_PORTS are listed in every
  // scan mode; the port this program holds is not "in use".
  void InterfaceDialogListsTheCurrentPort() {
    TPty a, b;
    TOvraConnection connection;
    connection.SetPortPath(a.Path);
    connection.OpenPort();
    qputenv("PLOVA_EXTRA_PORTS", QByteArray::fromStdString(b.Path));
    TOvraV24ExtendedSettingsForm form(connection, kNoSysTty);
    for (int mode = 0; mode < 3; ++mode) {
      form.ScanModeGroup()->findChildren<QRadioButton*>().value(mode)->click();
      QStringList items;
      for (int i = 0; i < form.PortBox()->count(); ++i) items << form.PortBox()->itemText(i);
      QCOMPARE(items, QStringList({QString::fromStdString(TOvraV24Port::DeviceName(a.Path)),
                                   QString::fromStdString(TOvraV24Port::DeviceName(b.Path))}));
      QCOMPARE(form.ChosenPath(), a.Path);
    }
    qunsetenv("PLOVA_EXTRA_PORTS");
    QVERIFY(!form.findChild<QLabel*>("x9xScanHintLabel")->text().isEmpty());
  }

  // Beyond the devices the kernel found, the other scan modes list its
  // serial tty names in number order; the untested list also keeps extra
  // paths that do not exist, the tested one drops them.
  void InterfaceDialogScanModes() {
    const std::filesystem::path sys =
        std::filesystem::temp_directory_path() / ("plova-settings-sys-" + std::to_string(getpid()));
    for (const char* name : {"ttyS10", "ttyS2", "ttyUSB0", "tty0", "console"})
      std::filesystem::create_directories(sys / name);
    auto paths = [&](int mode) {
      QStringList out;
      for (const TOvraPortChoice& c : TOvraV24ExtendedSettingsForm::ListPorts(mode, "/nonexistent/ttyX", sys))
        out << QString::fromStdString(c.Path);
      return out;
    };
    QCOMPARE(paths(2), QStringList({"/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0", "/nonexistent/ttyX"}));
    QVERIFY(!paths(1).contains("/nonexistent/ttyX"));
    QCOMPARE(paths(0), QStringList({"/nonexistent/ttyX"}));  // no device links: only the extra path
    std::filesystem::remove_all(sys);
  }
};

} // namespace plova

PLOVA_UI_TEST_MAIN(plova::TConnectionSettingsTest)
#include "ConnectionSettingsTest.moc"
