// The connection window against a simulated device on a pseudo-terminal:
// mode choice, opening the port, connecting and disconnecting, the state
// line, and the messages for a missing phone number and an absent device.
// With PLOVA_SCREENSHOT set, the connected window is saved there.
#include "ui/UiTestMain.h"

#include "e2e/SimHarness.h"

#include "base/Texts.h"
#include "connection/Connection.h"
#include "ui/common/MessageDialog.h"
#include "ui/connection/ConnectionForm.h"
#include "ui/connection/SensorSearchResultForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>

#include <cstdlib>
#include <filesystem>

namespace plova {

class TConnectionFormTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { SelectLanguage("en"); }

  void OpensConnectsAndDisconnectsTheDirectLine() {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("plova-connform-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    const std::string link = dir + "/ttyOvraC";
    test::TSimProcess sim({"--pty", link});
    TOvraConnection connection;
    connection.SetPortPath(link);
    std::string devices;
    TOvraConnectionForm form(connection);
    form.DevicesText = [&] { return devices; };
    form.OnConnectDevices = [&] {
      devices = connection.ReadSensorIdentity('+');
      return !devices.empty();
    };
    form.OnForgetDevices = [&] { devices.clear(); };
    form.Refresh();
    QVERIFY(form.ModeButton(TOvraConnection::kModeDirect)->isChecked());
    QCOMPARE(form.RouteLabel()->text(), QString::fromLatin1(connection.PortText()));
    QVERIFY(form.StateLabel()->text().contains("No connection exists"));
    QVERIFY(form.AutoConnectBox()->isEnabled());

    form.x10xOpenPortLabelClick();
    QVERIFY(connection.IsPortOpen());
    QVERIFY(form.StateLabel()->text().contains("No connection exists"));  // open, but no device yet
    form.x4xConnectLabelClick();
    QVERIFY2(form.StateLabel()->text().contains("Connected with <b>OVRA-TH 000815</b>"),
             qPrintable(form.StateLabel()->text()));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (const char* shot = std::getenv("PLOVA_SCREENSHOT")) QVERIFY(form.grab().save(QString::fromLocal8Bit(shot)));

    form.x5xDisconnectLabelClick();
    QVERIFY(!connection.IsPortOpen());
    QVERIFY(devices.empty());
    QVERIFY(form.StateLabel()->text().contains("No connection exists"));

    // Without an open link nobody can be connected: the device-not-found text.
    QString shown;
    test::WhenModal<TOvraMessageForm>([&](TOvraMessageForm* m) {
      if (auto* label = m->findChild<QLabel*>("MessageLabel")) shown = label->text();
      m->reject();
    });
    form.x4xConnectLabelClick();
    QVERIFY2(shown.startsWith("It was not possible to set up a connection"), qPrintable(shown));

    // The device search finds the device on the extra port; Cancel in the
    // result list keeps the previous settings, Apply takes the device's.
    unsetenv("PLOVA_EXTRA_PORTS");
    form.SysClassTty = dir + "/no-sys";
    connection.SetExtraPorts(link);
    connection.SetPortPath("/dev/ttyS7");
    connection.SetBusAddress('c');
    for (bool take : {false, true}) {
      int lines = 0;
      test::WhenModal<TOvraSensorSearchResultForm>([&](TOvraSensorSearchResultForm* r) {
        lines = r->ResultListBox()->count();
        if (take) r->ApplyLabelClick();
        else r->CancelLabelClick();
      });
      form.SearchDevicesLabelClick();
      QCOMPARE(lines, 1);
      QCOMPARE(QString::fromStdString(connection.PortPath()), QString::fromStdString(take ? link : "/dev/ttyS7"));
      QCOMPARE(connection.Baudrate(), take ? 460800 : 9600);
      QCOMPARE(connection.BusAddress(), take ? '+' : 'c');
      QCOMPARE(connection.DeviceFound(), take);
    }
    std::filesystem::remove_all(dir);
  }

  void ModemModeNeedsANumberAndOffersNoAutoConnect() {
    TOvraConnection connection;
    TOvraConnectionForm form(connection);
    form.ModeButton(TOvraConnection::kModeModem)->setChecked(true);
    form.ConnectionRadioButtonClick();
    QCOMPARE(int(connection.ConnectionMode()), int(TOvraConnection::kModeModem));
    QVERIFY(connection.Master() != nullptr);
    QVERIFY(!form.AutoConnectBox()->isEnabled());
    QString asked;
    test::WhenModal<TOvraMessageForm>([&](TOvraMessageForm* m) {
      if (auto* label = m->findChild<QLabel*>("MessageLabel")) asked = label->text();
      m->reject();
    });
    form.x10xOpenPortLabelClick();
    QVERIFY2(asked.contains("telephone number"), qPrintable(asked));
    QVERIFY(!connection.IsPortOpen());  // nothing was opened without a number

    form.ModeButton(TOvraConnection::kModeNetwork)->setChecked(true);
    form.ConnectionRadioButtonClick();
    QCOMPARE(form.RouteLabel()->text(), QString("IP-Address: 127.0.0.1:5000"));
    // Auto-connect is kept only where it is offered.
    form.AutoConnectBox()->setChecked(true);
    form.accept();
    QVERIFY(!connection.AutoConnect());
  }
};

} // namespace plova

PLOVA_UI_TEST_MAIN(plova::TConnectionFormTest)
#include "ConnectionFormTest.moc"
