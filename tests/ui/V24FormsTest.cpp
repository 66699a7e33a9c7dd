// The traffic log window and the manual message window against ovra-sim:
// lines and statistics arrive through posts to the UI thread (also from the
// transfer worker), the detail decodes the selected frame, the log saves as
// CR LF Latin-1 text, and the manual window refuses bad entries before
// anything goes on the line.
#include "UiTestMain.h"

#include "base/MainThread.h"
#include "e2e/SimHarness.h"
#include "ovra/link/V24Connector.h"
#include "ui/common/MessageDialog.h"
#include "ui/connection/DeviceText.h"
#include "ui/connection/V24LogForm.h"
#include "ui/connection/V24MessageForm.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

using namespace plova;

namespace {

QStringList Items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

int FindRow(const QListWidget* list, const QString& part) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().contains(part)) return i;
  return -1;
}

// The text of the message dialog that the action brings up (closed at once).
QString MessageOf(const std::function<void()>& action) {
  QString shown;
  test::WhenModal<TOvraMessageForm>([&](TOvraMessageForm* form) {
    for (const QLabel* l : form->findChildren<QLabel*>())
      if (l->text().size() > shown.size()) shown = l->text();
    form->Press(mr::Ok);
  });
  action();
  return shown;
}

} // namespace

class TV24FormsTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    QVERIFY(FTemp.isValid());
    // The simulator harness makes its folders below this one.
    qputenv("PLOVA_TEST_TMP", QFile::encodeName(FTemp.path()));
    SetMainThreadPoster([](std::function<void()> fn) {
      QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
    });
  }
  void cleanupTestCase() { SetMainThreadPoster(nullptr); }

  void init() {
    FSim = std::make_unique<test::TSimProcess>(std::vector<std::string>{});
    FConn = std::make_unique<TOvraV24Connector>();
  }
  void cleanup() {
    FConn.reset();
    FSim.reset();
  }

  void LogShowsFramesStatisticsAndDetail() {
    TOvraV24LogForm form(*FConn);
    form.show();
    FConn->OpenPort(FSim->Link(), 115200);
    uint8_t answer[32];
    FConn->ExchangeExact('+', 0, 16, answer);
    const uint8_t kind[4] = {1, 0, 0, 0};
    FConn->Exchange('+', 4, 32, answer, 4, kind);
    FConn->SetByteTimeout(100);
    QVERIFY_THROWS_EXCEPTION(std::exception, FConn->ExchangeExact('b', 0, 16, answer));

    QTRY_VERIFY(FindRow(form.LogList(), "TOvraV24Connector: Timeout Error") >= 0);
    const QStringList lines = Items(form.LogList());
    QVERIFY(lines[0].contains(": Open Port ") && lines[0].endsWith(": 115200"));
    QVERIFY(lines.filter("Transmit Adr \"+\" Nr 000 :  02 02 2B 00 D2 03").size() == 1);
    QTRY_COMPARE(form.StatisticsLabel()->text().left(11), QString("Count:    2"));
    QVERIFY(form.StatisticsLabel()->text().endsWith("Error:    1"));

    // The directory-size answer: two data bytes, 3 and 0, with their 16-bit value.
    const int row = FindRow(form.LogList(), "Receive  Adr \"*\" Nr 004");
    QVERIFY(row >= 0);
    form.LogList()->setCurrentRow(row);
    const QStringList detail = Items(form.DetailList());
    QCOMPARE(detail.size(), 6);
    QCOMPARE(detail[1], QString(" Adr Hex Ch 8bit   16bit         32bit"));
    QCOMPARE(detail[3], QString("  0:   3       3"));
    QCOMPARE(detail[4], QString("  1:   0       0       3"));

    // Clearing empties both lists and the statistics, and the monitor
    // counts from zero again.
    form.ClearLabelClick();
    QCOMPARE(form.LogList()->count(), 0);
    QCOMPARE(form.DetailList()->count(), 0);
    QVERIFY(form.StatisticsLabel()->text().isEmpty());
    FConn->ExchangeExact('+', 0, 16, answer);
    QTRY_COMPARE(form.StatisticsLabel()->text().left(11), QString("Count:    1"));
    QTRY_COMPARE(form.LogList()->count(), 2);
  }

  // A download on the worker: its lines and figures come through posts, and
  // the list ends with the last packet's exchange.
  void WorkerLinesArriveOnTheUiThread() {
    TOvraV24LogForm form(*FConn);
    form.show();
    FConn->OpenPort(FSim->Link(), 115200);
    const uint8_t open[4] = {2, 0, 1, 0};  // recording 2, data
    FConn->ExchangeStatus('+', 6, 4, open);
    std::vector<uint8_t> buffer(100000);
    int result = -100;
    FConn->OnTransferDone = [&](int r) { result = r; };
    FConn->StartReceiveMultipacket('+', 7, 0, static_cast<int>(buffer.size()), buffer.data());
    QTRY_VERIFY_WITH_TIMEOUT(result != -100, 20000);
    QVERIFY(result > 0);
    const int exchanges = 1 + (result + 239) / 240 + 1;  // open, packets, the empty end
    QTRY_COMPARE(form.LogList()->count(), 1 + 2 * exchanges);
    QTRY_VERIFY(form.StatisticsLabel()->text().startsWith(QString("Count:%1").arg(exchanges, 5)));
    if (qEnvironmentVariableIsSet("PLOVA_UI_SHOTS")) {
      form.resize(900, 600);
      form.LogList()->setCurrentRow(FindRow(form.LogList(), "Receive  Adr \"*\" Nr 007"));
      form.LogList()->scrollToTop();
      QCoreApplication::processEvents();
      form.grab().save(qEnvironmentVariable("PLOVA_UI_SHOTS") + "/v24log.png");
    }
  }

  void SavesCrLfLatin1AndClosingDetaches() {
    // One window per connector: opening again finds the open one.
    QPointer<TOvraV24LogForm> form = TOvraV24LogForm::Open(*FConn);
    QCOMPARE(TOvraV24LogForm::Open(*FConn), form.data());
    QCOMPARE(TOvraV24LogForm::Find(*FConn), form.data());
    QVERIFY(FConn->IsLogging());
    FConn->AddLog("Pr\xE4" "ambel: 0xFF");
    FConn->AddLog("second");
    const QString path = FTemp.filePath("log.txt");
    form->SaveToFile(QFile::encodeName(path).toStdString());
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two lines, each ended by CR LF, the umlaut as its one Latin-1 byte.
    QVERIFY(text.find("s: Pr\xE4" "ambel: 0xFF\r\n") != std::string::npos);
    QVERIFY(text.size() > 8 && text.compare(text.size() - 8, 8, "second\r\n") == 0);
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 2);
    QCOMPARE(std::count(text.begin(), text.end(), '\r'), 2);
    // A file that cannot be written raises and is not reported as saved.
    QVERIFY_THROWS_EXCEPTION(std::exception, form->SaveToFile(FTemp.filePath("no/such/folder/log.txt").toStdString()));

    // Closing frees the window and switches the log off.
    form->close();
    QTRY_VERIFY(form.isNull());
    QVERIFY(!FConn->IsLogging());
    QCOMPARE(TOvraV24LogForm::Find(*FConn), nullptr);
    FConn->OpenPort(FSim->Link(), 115200);
    uint8_t answer[16];
    FConn->ExchangeExact('+', 0, 16, answer);  // no window left to reach
    QCoreApplication::processEvents();
  }

  // Device bytes show as Windows-1252: the euro sign at 0x80, a blank where
  // the code page has nothing, Latin-1 above 0x9F.
  void DeviceTextShowsAsWindows1252() {
    QCOMPARE(DeviceTextToQString("\x80\x81\x9F\xE4 A"), QString::fromUtf8("\u20AC \u0178\u00E4 A"));
  }

  void ManualWindowRefusesBadEntriesBeforeSending() {
    TOvraV24LogForm log(*FConn);
    FConn->OpenPort(FSim->Link(), 115200);
    log.ManualLabelClick();
    TOvraV24MessageForm* form = log.MessageForm();
    QVERIFY(form);
    QCOMPARE(form->AddressBox()->count(), 28);
    struct TCase {
      const char* Number;
      const char* Data;
      QString Message;
    } const cases[] = {
        {"256", "", QString::fromUtf8("Die Nachrichtennummer ist ungültig.")},
        {"x", "", QString::fromUtf8("Die Nachrichtennummer ist ungültig.")},
        {"4", "1\nzz:2", QString::fromUtf8("Ungültige Datenangabe in zz:2.")},
        {"4", "7:3", QString::fromUtf8("Ungültige Datengröße in 7:3, nur 1,2 und 4 erlaubt.")},
    };
    for (const TCase& c : cases) {
      form->NumberEdit()->setText(c.Number);
      form->DataMemo()->setPlainText(c.Data);
      QCOMPARE(MessageOf([&] { form->TransmitLabelClick(); }), c.Message);
    }
    QCoreApplication::processEvents();
    QCOMPARE(FindRow(log.LogList(), "Transmit"), -1);

    // Directory size of kind 1 as one 4-byte value: the answer 3 in the
    // four-byte layout.
    form->NumberEdit()->setText("$04");
    form->DataMemo()->setPlainText("1:4\n");
    form->TransmitLabelClick();
    QCOMPARE(Items(form->AnswerList()),
             QStringList({"  0:   3       3", "  1:   0       0       3", " -----------------------",
                          "======================================"}));
    QTRY_VERIFY(FindRow(log.LogList(), "Transmit Adr \"+\" Nr 004 :  02 06 2B 04 01 00 00 00") >= 0);
    if (qEnvironmentVariableIsSet("PLOVA_UI_SHOTS")) form->grab().save(qEnvironmentVariable("PLOVA_UI_SHOTS") + "/v24message.png");

    // An absent device: the link's own text, in the message dialog.
    FConn->SetByteTimeout(100);
    form->AddressBox()->setCurrentText("b");
    form->NumberEdit()->setText("0");
    form->DataMemo()->clear();
    QCOMPARE(MessageOf([&] { form->TransmitLabelClick(); }), QString("Timeout Error. No byte received."));
  }

private:
  QTemporaryDir FTemp;
  std::unique_ptr<test::TSimProcess> FSim;
  std::unique_ptr<TOvraV24Connector> FConn;
};

PLOVA_UI_TEST_MAIN(TV24FormsTest)
#include "V24FormsTest.moc"
