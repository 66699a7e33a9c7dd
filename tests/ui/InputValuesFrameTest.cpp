// The input-values page of the device window against ovra-sim's built-in
// monitoring unit: its sensors and digital inputs, the periodic refresh that
// shows each new sample, and a bad answer that leaves nothing on the page.

#include "UiTestMain.h"
#include "e2e/SimHarness.h"

#include "base/Texts.h"
#include "connection/Connection.h"
#include "connection/SensorNet.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/InputValues.h"
#include "ui/common/MessageDialog.h"
#include "ui/device/InputValuesFrame.h"
#include "ui/device/SensorForm.h"

#include <QAction>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>

using namespace plova;

namespace {

// The built-in device of ovra-sim on a pseudo-terminal, connected.
struct TSimRig {
  test::TSimProcess Sim;
  TOvraConnection Conn;
  TOvraSensorNet Net{Conn};
  TSimRig() : Sim({}, true) {
    Conn.SetPortPath(Sim.Link());
    Conn.OpenPort();
    Net.ConnectDevices();
  }
};

QString Cell(QTableWidget* t, int row, int column) {
  QTableWidgetItem* item = t->item(row, column);
  return item ? item->text() : QString("<none>");
}

} // namespace

class InputValuesFrameTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { SelectLanguage("en"); }
  void entriesAreLetteredLikeColumns();
  void pageShowsSensorsChannelsAndInputsAndFollowsTheSamples();
  void badAnswerLeavesThePageEmpty();
};

void InputValuesFrameTest::entriesAreLetteredLikeColumns() {
  QCOMPARE(TOvraInputValuesFrame::EntryLetters(0), std::string("A"));
  QCOMPARE(TOvraInputValuesFrame::EntryLetters(25), std::string("Z"));
  QCOMPARE(TOvraInputValuesFrame::EntryLetters(26), std::string("AA"));
  QCOMPARE(TOvraInputValuesFrame::EntryLetters(27), std::string("AB"));
  QCOMPARE(TOvraInputValuesFrame::EntryLetters(254), std::string("IU"));
}

void InputValuesFrameTest::pageShowsSensorsChannelsAndInputsAndFollowsTheSamples() {
  TSimRig rig;
  QVERIFY(rig.Net.HasLiveConnection());
  TOvraSensorForm form(rig.Net, nullptr);
  form.Initialise();
  QVERIFY(form.ActionItem(TOvraSensorForm::kInputValues)->isVisible());
  form.x23xInputValuesItemClick();
  auto* page = qobject_cast<TOvraInputValuesFrame*>(form.CurrentPage());
  QVERIFY(page);
  QTableWidget* t = page->Table();
  QCOMPARE(t->horizontalHeaderItem(0)->text(), QString("Sensor"));
  QCOMPARE(t->horizontalHeaderItem(1)->text(), QString("Value"));
  QCOMPARE(t->horizontalHeaderItem(2)->text(), QString("Unit"));
  // Vibration (kind 2) with its three channels, Flow with its value on its
  // own line, the empty input left out, then the ten digital inputs.
  QCOMPARE(t->rowCount(), 1 + 3 + 1 + 1 + 10);
  const QString rows[][3] = {
      {"A: Vibration (VS-3)", "", ""},
      {"      v-RMS (0 to 50 mm/s)", "1.2", "mm/s"},
      {"      a-Peak (0 to 50 g)", "3.1", "g"},
      {QString::fromLatin1("      Bearing (inactive) (-20 to 150 \xB0" "C)"), "41.2", QString::fromLatin1("\xB0" "C")},
      {"B: Flow (0 to 200 l/min)", "85", "l/min"},
      {"Digital inputs", "", ""},
      {"Digital input 1", "0", ""},
      {"Digital input 2", "1", ""},
  };
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 3; ++c) QCOMPARE(Cell(t, r, c), rows[r][c]);
  QCOMPARE(Cell(t, 15, 0), QString("Digital input 10"));
  QVERIFY(t->item(0, 0)->font().bold());
  QVERIFY(!t->item(1, 0)->font().bold());

  // Serial link: the page refreshes itself, and each read is a new sample.
  QVERIFY(form.PageTimer()->isActive());
  QCOMPARE(form.PageTimer()->interval(), 500);
  QTRY_COMPARE_WITH_TIMEOUT(Cell(t, 1, 1), QString("2.2"), 3000);
  QCOMPARE(Cell(t, 6, 1), QString("1"));
  QCOMPARE(Cell(t, 7, 1), QString("0"));
  QCOMPARE(page->findChild<QWidget*>("RefreshLabel")->isVisibleTo(page), false);

  form.resize(760, 560);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  if (const char* shot = std::getenv("PLOVA_SCREENSHOT")) QVERIFY(form.grab().save(QString::fromLocal8Bit(shot)));
}

void InputValuesFrameTest::badAnswerLeavesThePageEmpty() {
  TSimRig rig;
  TOvraSensorForm form(rig.Net, nullptr);
  form.Initialise();
  form.x23xInputValuesItemClick();
  auto* page = qobject_cast<TOvraInputValuesFrame*>(form.CurrentPage());
  QVERIFY(page);
  QCOMPARE(page->Table()->rowCount(), 16);
  // One byte too many in the next answer: no row of 32-bit values.
  QCOMPARE(rig.Sim.Control(R"({"cmd": "fault", "fault": "data-long:25:1"})"), std::string("ok"));
  int rowsUnderMessage = -1;
  test::WhenModal<TOvraMessageForm>([&](TOvraMessageForm* m) {
    rowsUnderMessage = page->Table()->rowCount();
    m->Press(mr::Ok);
  }, 1000);  // the failed read may take a while on a loaded machine
  QTRY_VERIFY_WITH_TIMEOUT(rig.Net.ErrorFlag(), 10000);
  QCOMPARE(rowsUnderMessage, 0);
  QVERIFY(!form.PageTimer()->isActive());
  QCOMPARE(page->Inputs()->ValueCount(), 0);
}

PLOVA_UI_TEST_MAIN(InputValuesFrameTest)
#include "InputValuesFrameTest.moc"
