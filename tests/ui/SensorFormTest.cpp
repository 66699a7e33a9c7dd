// The device window over a scripted bus: which actions it offers for the
// device's features and the logon state, the order in which pages come and
// go, and what happens to a page when the link dies under it.

#include "UiTestMain.h"
#include "connection/FakeBus.h"

#include "base/ApplicationConfig.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "connection/SensorNet.h"
#include "ovra/link/V24Connector.h"
#include "ui/common/MessageDialog.h"
#include "ui/device/SensorForm.h"
#include "ui/device/SensorPage.h"
#include "ui/device/SensorValuesFrame.h"
#include "ui/device/SevenSegmentView.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QToolButton>

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>

#include <set>
#include <string>
#include <vector>

using namespace plova;
using test::TBytes;
using test::TFakeDevice;

namespace {

// A user of the bus who answers from a script and shows no window.
struct TQuietUser : TOvraSensorNetUser {
  std::vector<bool> YesNo;
  // Answers are taken from the front, so the list is read in the order the questions come. Once
  // the list is empty, every question gets false and the default argument is ignored.
  bool AskYesNo(const std::string&, const std::string&, bool) override {
    if (YesNo.empty()) return false;
    bool a = YesNo.front();
    YesNo.erase(YesNo.begin());
    return a;
  }
};

// Net is built on Conn, so Conn must stay declared before Net; members are constructed in
// declaration order.
struct TRig : test::TFakeBus {
  // Port does not own the port; the connection's serial link owns it after SetPort, so Port is
  // valid only while Conn lives.
  test::TScriptedPort* Port = nullptr;
  TOvraConnection Conn;
  TOvraSensorNet Net{Conn};
  TQuietUser User;
  TRig() {
    auto port = std::make_unique<test::TScriptedPort>();
    // The raw pointer is taken before the move, because port is empty once it has been moved into
    // the connection.
    Port = port.get();
    Conn.Serial().SetPort(std::move(port));
    Conn.SetPortPath("/dev/ttyScripted");
    // Every frame written to the port is answered by the fake bus. The lambda captures this, so
    // the responder is bound to this rig object.
    Port->Responder = [this](const TBytes& w) { return Answer(w); };
    Net.SetUser(&User);
  }
  // The default address '+' matches the key the tests use in Devices.
  void Connect(char busAddress = '+') {
    Conn.SetBusAddress(busAddress);
    Conn.OpenPort();
    // The byte timeout is set after the port is open and before any device is contacted.
    Conn.Serial().SetByteTimeout(30);
    Net.ConnectDevices();
  }
  // Tests compare this count before and after a wait to show that no frame was sent in between.
  size_t Frames() const { return Port->Frames().size(); }
};

// Returns the names of the visible action items and extras, plus "extras" when that menu is shown.
// A label out of step with its item adds "label mismatch", so a set comparison fails with that
// entry in view. The label is checked with isHidden, which reflects only its own hidden state, so
// the check also works while the form has never been shown.
std::set<std::string> VisibleActions(TOvraSensorForm& form) {
  std::set<std::string> shown;
  for (int a = 0; a < TOvraSensorForm::kActionCount; ++a) {
    const bool item = form.ActionItem(a)->isVisible();
    // The label always follows its item.
    if (item != !form.ActionLabel(a)->isHidden()) shown.insert("label mismatch");
    if (item) shown.insert(form.ActionItem(a)->objectName().toStdString());
  }
  for (int e = 0; e < TOvraSensorForm::kExtraCount; ++e)
    if (form.ExtraItem(e)->isVisible()) shown.insert(form.ExtraItem(e)->objectName().toStdString());
  if (form.ExtrasMenu()->menuAction()->isVisible()) shown.insert("extras");
  return shown;
}

} // namespace

class SensorFormTest : public QObject {
  Q_OBJECT
private slots:
  // Runs once before all slots. captionsFitTheLeftPanel switches languages and sets "en" back at
  // its end.
  void initTestCase() { SelectLanguage("en"); }
  void actionsFollowFeaturesAndLogon_data();
  void actionsFollowFeaturesAndLogon();
  void severalDevicesOfferStatusInfoAndValues();
  void withoutConnectionNothingIsOffered();
  void captionsFitTheLeftPanel_data();
  void captionsFitTheLeftPanel();
  void switchingFreesThePreviousPageFirst();
  void failedCheckFreesTheNewPageAndOpensSettings();
  void pageNeverTalksToADeadLink();
  void liveValuesPageShowsTheDevicesValues();
  void largeViewKeepsItsDisplaySettings();
};

// featureA and featureB are the two feature bytes given to TFakeDevice, featureText is the
// device's single feature line, locked is its protection, and expected lists the item names that
// must be visible.
void SensorFormTest::actionsFollowFeaturesAndLogon_data() {
  QTest::addColumn<int>("featureA");
  QTest::addColumn<int>("featureB");
  QTest::addColumn<QString>("featureText");
  QTest::addColumn<bool>("locked");
  QTest::addColumn<bool>("loggedOn");
  QTest::addColumn<QStringList>("expected");
  const QStringList all{"x17xSensorStateItem", "x1xSensorInfoItem", "x2xCurrentValuesItem", "x3xRecordingsItem",
                        "x4xDialogItem", "x5xActivConfigItem", "x6xBusAddressItem", "x7xConfigFilesItem",
                        "x9xSensorConstellationItem", "x14xTextMessageItem", "x23xInputValuesItem",
                        "x24xShowSetTimeItem"};
  // Every feature bit, a feature list with firmware and clock, passwords
  // free: everything, the password items with "Set" enabled.
  QTest::newRow("all features, logged on")
      << 0xFF << 0x3F << "fwu,time" << false << true
      << (all + QStringList{"x16xFwUpdateMenuItem", "x18xOvraPwSetPwFree", "x19xOvraPwSetLock", "x20xOvraPwChange",
                            "x8xOvraPwConsole", "extras"});
  // A protected device without logon keeps only status, info, values, input values and the three
  // password items: seven names in all.
  QTest::newRow("protected, not logged on")
      << 0xFF << 0x3F << "fwu,time" << true << false
      << QStringList{"x17xSensorStateItem", "x1xSensorInfoItem", "x2xCurrentValuesItem", "x23xInputValuesItem",
                     "x18xOvraPwSetPwFree", "x19xOvraPwSetLock", "x20xOvraPwChange"};
  // Without the feature list bit the list is never read: no firmware, no
  // clock; without passwords no password item and no console.
  QTest::newRow("no feature list, no passwords")
      << 0x4F << 0x2F << "fwu,time" << false << true
      << QStringList{"x17xSensorStateItem", "x1xSensorInfoItem", "x2xCurrentValuesItem", "x3xRecordingsItem",
                     "x4xDialogItem", "x5xActivConfigItem", "x6xBusAddressItem", "x7xConfigFilesItem",
                     "x9xSensorConstellationItem", "x14xTextMessageItem", "x23xInputValuesItem"};
  // With both feature bytes zero and no feature text, only status, info, values and bus address
  // remain.
  QTest::newRow("plain smart device")
      << 0x00 << 0x00 << "" << false << true
      << QStringList{"x17xSensorStateItem", "x1xSensorInfoItem", "x2xCurrentValuesItem", "x6xBusAddressItem"};
}

void SensorFormTest::actionsFollowFeaturesAndLogon() {
  QFETCH(int, featureA);
  QFETCH(int, featureB);
  QFETCH(QString, featureText);
  QFETCH(bool, locked);
  QFETCH(bool, loggedOn);
  QFETCH(QStringList, expected);
  TRig rig;
  TFakeDevice d(1, uint8_t(featureA), uint8_t(featureB));
  d.FeatureLines = {featureText.toStdString()};
  d.Locked = locked;
  // The device sits at '+', the address Connect uses by default.
  rig.Devices['+'] = d;
  rig.Connect();
  QVERIFY(rig.Net.HasLiveConnection());
  rig.Net.SetLoggedOn(loggedOn);
  // The form is created with new and deleted at the end, before the rig leaves scope, so it never
  // outlives the net it was given.
  auto* form = new TOvraSensorForm(rig.Net, nullptr);
  form->RebuildActionList();
  std::set<std::string> want;
  for (const QString& s : expected) want.insert(s.toStdString());
  QCOMPARE(VisibleActions(*form), want);
  // Bit 0x80 of featureA gates the password checks. The rows with 0x4F and 0x00 skip this block
  // and the one below it.
  if (featureA & 0x80) {
    // "Remove" is offered exactly while the device is protected.
    QCOMPARE(form->ExtraItem(TOvraSensorForm::kPwFree)->isEnabled(), locked);
    QCOMPARE(form->ExtraItem(TOvraSensorForm::kPwLock)->isEnabled(), !locked);
  }
  // A device that cannot answer the protection question loses the password
  // items on the next rebuild, and gets them back on the one after.
  if (featureA & 0x80) {
    rig.Devices['+'].Locked = locked;
    auto saved = rig.Port->Responder;
    // Frames longer than three bytes whose byte 3 is 17 get an empty answer. Every other frame is
    // still answered by the fake bus, and the size check keeps the index in range.
    rig.Port->Responder = [&rig](const TBytes& w) { return w.size() > 3 && w[3] == 17 ? TBytes{} : rig.Answer(w); };
    form->RebuildActionList();
    QVERIFY(!form->ExtraItem(TOvraSensorForm::kPwFree)->isVisible());
    QVERIFY(!form->ExtraItem(TOvraSensorForm::kPwChange)->isVisible());
    // Restoring the saved responder lets the next rebuild get its answer again.
    rig.Port->Responder = saved;
    form->RebuildActionList();
    QVERIFY(form->ExtraItem(TOvraSensorForm::kPwFree)->isVisible());
  }
  delete form;
}

void SensorFormTest::severalDevicesOfferStatusInfoAndValues() {
  TRig rig;
  rig.Devices['b'] = TFakeDevice(2, 0xFF, 0x3F);
  rig.Devices['k'] = TFakeDevice(11, 0xFF, 0x3F);
  // A short search timeout keeps the scan over the bus addresses quick.
  rig.Net.SetSearchByteTimeout(5);
  rig.Conn.SetBusAddress('#');
  rig.Conn.OpenPort();
  QCOMPARE(rig.Net.SearchBus(), int(TOvraSensorNet::kSearchFound));
  rig.Net.ConnectDevices();
  rig.Net.LogonDevice();
  TOvraSensorForm form(rig.Net, nullptr);
  form.RebuildActionList();
  // Two devices with every feature, even logged on, still offer only these three items.
  QCOMPARE(VisibleActions(form),
           (std::set<std::string>{"x17xSensorStateItem", "x1xSensorInfoItem", "x2xCurrentValuesItem"}));
}

// Connect is never called, so the port stays closed throughout.
void SensorFormTest::withoutConnectionNothingIsOffered() {
  TRig rig;
  TOvraSensorForm form(rig.Net, nullptr);
  int settings = 0;
  form.OnConnectionSettings = [&] { ++settings; };
  form.Initialise();
  QVERIFY(VisibleActions(form).empty());
  QVERIFY(!form.ActionMenu()->isEnabled());
  QVERIFY(!form.ExtrasMenu()->isEnabled());
  QCOMPARE(form.CurrentPage(), nullptr);
  // The first idle pass finds no open link and offers the settings.
  form.Refresh();
  // Exactly one call is expected: the pass offers the settings once.
  QCOMPARE(settings, 1);
}

// Each language's longest caption shows whole, in bold as when selected,
// and the menus get their Alt keys.
void SensorFormTest::captionsFitTheLeftPanel_data() {
  QTest::addColumn<QString>("language");
  QTest::newRow("English") << "en";
  QTest::newRow("German") << "de";
  QTest::newRow("French") << "fr";
}

void SensorFormTest::captionsFitTheLeftPanel() {
  QFETCH(QString, language);
  // The language is selected before the rig and form are built, so the captions are created in it.
  // "en" is set back at the end for the later slots.
  SelectLanguage(language.toStdString());
  TRig rig;
  rig.Devices['+'] = TFakeDevice(1, 0xFF, 0x3F);
  rig.Connect();
  rig.Net.SetLoggedOn(true);
  TOvraSensorForm form(rig.Net, nullptr);
  // Every page kind gets a plain page, because only the captions are measured here.
  form.PageFactory = [&](int, QWidget* parent) { return new TOvraSensorPage(rig.Net, parent); };
  form.Initialise();
  form.show();
  // Waiting until the window is exposed gives the labels their real laid-out widths before they
  // are measured.
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  for (int a = 0; a < TOvraSensorForm::kActionCount; ++a) {
    QLabel* label = form.ActionLabel(a);
    QFont bold = label->font();
    bold.setBold(true);
    // needed is the caption's advance in bold. It is compared with the label's contents width,
    // which excludes its margins.
    const int needed = QFontMetrics(bold).horizontalAdvance(label->text());
    QVERIFY2(label->contentsRect().width() >= needed, qPrintable(label->text()));
  }
  // An '&' in a Qt menu title marks its Alt mnemonic.
  QVERIFY(form.ActionMenu()->title().contains('&'));
  SelectLanguage("en");
}

void SensorFormTest::switchingFreesThePreviousPageFirst() {
  TRig rig;
  rig.Devices['+'] = TFakeDevice(1, 0xFF, 0x3F);
  rig.Connect();
  rig.Net.SetLoggedOn(true);
  std::vector<std::string> events;
  TOvraSensorForm form(rig.Net, nullptr);
  form.PageFactory = [&](int kind, QWidget* parent) {
    events.push_back("create " + std::to_string(kind));
    auto* page = new TOvraSensorPage(rig.Net, parent);
    // events is captured by reference and kind by value, because the destroyed handler runs long
    // after the factory has returned.
    QObject::connect(page, &QObject::destroyed, [&events, kind] { events.push_back("free " + std::to_string(kind)); });
    return page;
  };
  form.Initialise();  // opens the status page
  form.x1xSensorInfoItemClick();
  form.x2xCurrentValuesItemClick();
  // Kinds 0, 1 and 2 are status, info and values. Each old page is freed before the next one is
  // created.
  const std::vector<std::string> want{"create 0", "free 0", "create 1", "free 1", "create 2"};
  QCOMPARE(events, want);
  QCOMPARE(form.CurrentPageKind(), int(TOvraSensorForm::kValues));

  // Another device answers: the window shows its status instead.
  rig.Devices['+'] = TFakeDevice(77, 0xFF, 0x3F);
  events.clear();
  form.x1xSensorInfoItemClick();
  // Clicking info builds the info page, then the form sees the changed device, frees it and opens
  // status: free 2, create 1, free 1, create 0.
  const std::vector<std::string> changed{"free 2", "create 1", "free 1", "create 0"};
  QCOMPARE(events, changed);
  QCOMPARE(form.CurrentPageKind(), int(TOvraSensorForm::kState));
}

void SensorFormTest::failedCheckFreesTheNewPageAndOpensSettings() {
  TRig rig;
  rig.Devices['+'] = TFakeDevice(1, 0xFF, 0x3F);
  rig.Connect();
  rig.Net.SetLoggedOn(true);
  int created = 0, freed = 0, settings = 0;
  TOvraSensorForm form(rig.Net, nullptr);
  form.OnConnectionSettings = [&] { ++settings; };
  form.PageFactory = [&](int, QWidget* parent) {
    ++created;
    auto* page = new TOvraSensorPage(rig.Net, parent);
    QObject::connect(page, &QObject::destroyed, [&freed] { ++freed; });
    return page;
  };
  form.Initialise();
  // From here on the fake bus answers nothing.
  rig.Dead = true;
  rig.User.YesNo = {true};  // disconnect
  form.x23xInputValuesItemClick();
  // Two pages are created: status from Initialise and the input values page. Both are freed:
  // status on the switch, and the new page when its check fails.
  QCOMPARE(created, 2);
  QCOMPARE(freed, 2);
  QCOMPARE(form.CurrentPage(), nullptr);
  QCOMPARE(settings, 1);
  // The port is closed because the scripted answer to the question was yes.
  QVERIFY(!rig.Conn.IsPortOpen());
  QVERIFY(VisibleActions(form).empty());
}

void SensorFormTest::pageNeverTalksToADeadLink() {
  TRig rig;
  rig.Devices['+'] = TFakeDevice(1, 0xFF, 0x3F);
  rig.Connect();
  rig.Net.SetLoggedOn(true);
  int settings = 0;
  TOvraSensorForm form(rig.Net, nullptr);
  form.OnConnectionSettings = [&] { ++settings; };
  form.Initialise();
  form.x2xCurrentValuesItemClick();
  // The values page polls the device through this timer.
  QVERIFY(form.PageTimer()->isActive());

  // The link closes without a failure: the timer finds no live link and
  // the page sends nothing.
  rig.Conn.ClosePort();
  const size_t before = rig.Frames();
  // The wait spans at least one timer tick, yet the frame count must stay the same.
  QTest::qWait(1200);
  QCOMPARE(rig.Frames(), before);

  // The device stops answering while the page refreshes: one report, the
  // error flag, no further request; the next idle pass closes the link and
  // leaves the user disconnected at the connection settings.
  rig.Conn.OpenPort();
  rig.Conn.Serial().SetByteTimeout(30);
  // Opening the values page again restarts its timer on the reopened port.
  form.x2xCurrentValuesItemClick();
  rig.Dead = true;
  bool reported = false, flagUnderMessage = false;
  // The handler runs while the message is modal, from inside its own event loop.
  test::WhenModal<TOvraMessageForm>([&](TOvraMessageForm* m) {
    reported = true;
    // Idle passes run inside the message's loop: the teardown must wait.
    flagUnderMessage = rig.Net.ErrorFlag();
    m->Press(mr::Ok);
  });
  QTRY_VERIFY_WITH_TIMEOUT(rig.Net.ErrorFlag(), 3000);
  QTRY_VERIFY(reported);
  // The flag was still clear while the report was open, so nothing could tear the link down under
  // the message.
  QVERIFY(!flagUnderMessage);
  QVERIFY(!form.PageTimer()->isActive());
  const size_t afterFailure = rig.Frames();
  // After the failure no further request goes out, even over several ticks.
  QTest::qWait(700);
  QCOMPARE(rig.Frames(), afterFailure);
  // One idle pass clears the flag, closes the port, drops the page and calls the settings handler
  // once.
  form.Refresh();
  QVERIFY(!rig.Net.ErrorFlag());
  QVERIFY(!rig.Conn.IsPortOpen());
  QCOMPARE(form.CurrentPage(), nullptr);
  QVERIFY(!rig.Net.HasLiveConnection());
  QVERIFY(VisibleActions(form).empty());
  QCOMPARE(settings, 1);
}

void SensorFormTest::liveValuesPageShowsTheDevicesValues() {
  TRig rig;
  rig.Devices['+'] = TFakeDevice(1, 0xFF, 0x3F);
  rig.Connect();
  rig.Net.SetLoggedOn(true);
  {
    TOvraSensorForm form(rig.Net, nullptr);
    form.Initialise();
    form.x2xCurrentValuesItemClick();
    // The grid is looked up by object name inside the current page.
    auto* table = form.CurrentPage()->findChild<QTableWidget*>("ValuesGrid");
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 1);
    // Name, value and unit of the fake device's single value fill one row.
    QCOMPARE(table->item(0, 0)->text(), QString("Temp"));
    QCOMPARE(table->item(0, 1)->text(), QString("21.5"));
    QCOMPARE(table->item(0, 2)->text(), QString("degC"));
    QVERIFY(rig.Net.DeviceValues(0));
  }
  // The page's value objects go with it.
  QCOMPARE(rig.Net.DeviceValues(0), nullptr);
}

void SensorFormTest::largeViewKeepsItsDisplaySettings() {
  TRig rig;
  rig.Devices['+'] = TFakeDevice(1, 0xFF, 0x3F);
  rig.Connect();
  rig.Net.SetLoggedOn(true);
  TApplicationConfig config("unused.cvacf");
  // Passing the configuration lets the values frame store its display settings there.
  TOvraSensorForm form(rig.Net, &config);
  form.Initialise();
  form.x2xCurrentValuesItemClick();
  auto* page = qobject_cast<TOvraSensorValuesFrame*>(form.CurrentPage());
  QVERIFY(page);
  page->LargeViewButton()->setChecked(true);
  // isVisibleTo(page) compares visibility relative to the page, so the form need not be shown.
  QVERIFY(!page->Table()->isVisibleTo(page));
  QVERIFY(page->LargeView()->isVisibleTo(page));
  QCOMPARE(page->LargeView()->Cells().size(), size_t(1));
  // The large view's title joins name and unit, giving "Temp [degC]".
  QCOMPARE(page->LargeView()->Cells()[0].Title, std::string("Temp [degC]"));
  QCOMPARE(page->LargeView()->Cells()[0].Value, std::string("21.5"));
  page->DisplaySizeBox()->setValue(6);
  page->MinMaxBox()->setChecked(true);
  config.Settings().SelectSection(TOvraSensorValuesFrame::kDisplaySection);
  // The spin box and check box are written to the configuration as soon as they change, without
  // any OK step.
  QCOMPARE(config.Settings().GetInt("DisplaySize", 0), int64_t(6));
  QVERIFY(config.Settings().GetBool("MinMax", false));
  QVERIFY(!page->LargeView()->grab().isNull());
  // The next values page starts with them.
  form.x1xSensorInfoItemClick();
  form.x2xCurrentValuesItemClick();
  page = qobject_cast<TOvraSensorValuesFrame*>(form.CurrentPage());
  QVERIFY(page);
  QCOMPARE(page->LargeView()->DisplaySize(), 6);
  QVERIFY(page->LargeView()->ShowMinMax());
}

PLOVA_UI_TEST_MAIN(SensorFormTest)
#include "SensorFormTest.moc"
