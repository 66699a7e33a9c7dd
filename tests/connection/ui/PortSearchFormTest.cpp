// The port search and its result list against two simulated devices on two
// pseudo-terminals that only PLOVA_EXTRA_PORTS names. With PLOVA_SCREENSHOT
// set to a file name, the result list is also saved as a picture there.
#include "ui/UiTestMain.h"

#include "e2e/SimHarness.h"

#include "base/Texts.h"
#include "connection/Connection.h"
#include "connection/PortSearch.h"
#include "ovra/port/PortList.h"
#include "ui/connection/SensorSearchResultForm.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>

#include <cstdlib>
#include <filesystem>

namespace plova {

class TPortSearchFormTest : public QObject {
  Q_OBJECT
private slots:
  void SearchFindsBothDevicesAndTheListAppliesTheChoice() {
    SelectLanguage("en");
    const std::string dir = (std::filesystem::temp_directory_path() / ("plova-portsearch-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    const std::string second = dir + "/second.json";
    {
      FILE* f = std::fopen(second.c_str(), "w");
      std::fputs(R"({"devices": [{"address": "+", "identity": "OVRA-PX 004711"}]})", f);
      std::fclose(f);
    }
    // Each simulator also answers on a pseudo-terminal of its own in this
    // folder (the harness gives every simulator the same link name).
    const std::string linkA = dir + "/ttyOvraA", linkB = dir + "/ttyOvraB";
    test::TSimProcess a({"--pty", linkA});  // the built-in device, "OVRA-TH 000815"
    test::TSimProcess b({"--pty", linkB, "--scenario", second});
    setenv("PLOVA_EXTRA_PORTS", (linkA + ":" + linkB).c_str(), 1);
    // An empty kernel list: only the named ports count.
    std::vector<TOvraPortInfo> ports = TOvraPortList::Scan("", dir + "/no-sys");
    QCOMPARE(ports.size(), size_t(2));

    TOvraPortSearch search;
    search.ByteTimeout = 300;
    std::vector<std::string> progress;
    search.OnProgress = [&](const std::string& text) { progress.push_back(text); };
    std::vector<TOvraFoundDevice> found = search.Run(ports);
    QCOMPARE(found.size(), size_t(2));
    QCOMPARE(QString::fromLatin1(found[0].Identity), QString("OVRA-TH 000815"));
    QCOMPARE(QString::fromLatin1(found[1].Identity), QString("OVRA-PX 004711"));
    // A port stops at its first answer: one try per port.
    QCOMPARE(progress.size(), size_t(2));
    QCOMPARE(QString::fromLatin1(found[1].Line),
             QString::fromLatin1("OVRA-PX 004711 at " + ports[1].Name + " with 460800 baud"));

    // The list applies the first line at once and each clicked line after it.
    TOvraConnection connection;
    connection.SetBusAddress('k');
    auto apply = [&](const TOvraFoundDevice& d) {
      connection.SetPortPath(d.Path);
      connection.SetBaudrate(d.Baudrate);
      connection.SetBusAddress('+');
    };
    TOvraSensorSearchResultForm form(found, apply);
    QCOMPARE(form.ResultListBox()->count(), 2);
    QCOMPARE(QString::fromStdString(connection.PortPath()), QString::fromStdString(found[0].Path));
    QCOMPARE(connection.BusAddress(), '+');
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (const char* shot = std::getenv("PLOVA_SCREENSHOT")) QVERIFY(form.grab().save(QString::fromLocal8Bit(shot)));

    form.ResultListBox()->setCurrentRow(1);
    form.ResultListBoxClick();
    QCOMPARE(QString::fromStdString(connection.PortPath()), QString::fromStdString(found[1].Path));
    form.ApplyLabelClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(form.Chosen() == nullptr ? false : form.Chosen()->Identity == "OVRA-PX 004711");

    unsetenv("PLOVA_EXTRA_PORTS");
    std::filesystem::remove_all(dir);
  }

  void CancelLeavesNoChoiceAndAnEmptyListAppliesNothing() {
    int applied = 0;
    TOvraSensorSearchResultForm empty({}, [&](const TOvraFoundDevice&) { ++applied; });
    QCOMPARE(applied, 0);
    empty.ApplyLabelClick();
    QVERIFY(empty.Chosen() == nullptr);
    TOvraFoundDevice d{"/dev/ttyUSB0", "ttyUSB0", 9600, "OVRA", TOvraPortSearch::ResultLine("OVRA", "ttyUSB0", 9600)};
    TOvraSensorSearchResultForm one({d}, [&](const TOvraFoundDevice&) { ++applied; });
    QCOMPARE(applied, 1);
    one.CancelLabelClick();
    QCOMPARE(one.result(), int(QDialog::Rejected));
    QVERIFY(one.Chosen() == nullptr);
  }

  void RatesFollowThePortKind() {
    TOvraPortInfo onBoard{"/dev/ttyS0", "ttyS0", false, false};
    TOvraPortInfo usb{"/dev/ttyUSB0", "ttyUSB0", true, false};
    TOvraPortInfo named{"/tmp/x/ttyA", "ttyA", false, true};
    QCOMPARE(TOvraPortSearch::RatesFor(onBoard), std::vector<int>{9600});
    QCOMPARE(TOvraPortSearch::RatesFor(usb), (std::vector<int>{460800, 9600}));
    QCOMPARE(TOvraPortSearch::RatesFor(named), (std::vector<int>{460800, 9600}));
  }
};

} // namespace plova

PLOVA_UI_TEST_MAIN(plova::TPortSearchFormTest)
#include "PortSearchFormTest.moc"
