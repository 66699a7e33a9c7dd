// The main window driven without a human: start-up checks, file entry
// points and their dispatch, the service key words, the hand-over from a
// second instance and the options dialog. Every message dialog that appears
// is noted and answered, so none is ever left waiting.
#include "UiTestMain.h"

#include "base/ApplicationConfig.h"
#include "base/Texts.h"
#include "ui/common/MessageDialog.h"
#include "ui/main/CommandLine.h"
#include "ui/main/DiagnosticWords.h"
#include "ui/main/FileHandover.h"
#include "ui/main/FirstRunForm.h"
#include "ui/main/MainForm.h"
#include "ui/connection/V24LogForm.h"
#include "connection/Connection.h"
#include "ui/main/MainThreadPoster.h"
#include "base/MainThread.h"
#include "ui/main/OptionsSettingsForm.h"
#include "ui/main/ProcessMarker.h"
#include "ui/device/HtmlViewForm.h"
#include "ui/device/SensorForm.h"
#include "e2e/SimHarness.h"
#include "ui/common/SystemFormat.h"
#include "ovra/sensor/SensorLog.h"
#include "base/HtmlPage.h"
#include "base/SafeFile.h"

#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QUrl>
#include <QWindow>

#include <atomic>
#include <thread>

using namespace plova;
namespace fs = std::filesystem;

namespace {

// What happened, in order: "open:<path>" for a recording handed to the
// manager, "msg:<text>" for a message dialog.
QStringList gEvents;

// Builds the entry a message dialog leaves in gEvents for text id, so expectations are written as
// ids; the text table yields narrow strings, read as Latin-1 to match what TMessageAnswerer reads
// from the label.
QString Msg(int id) { return "msg:" + QString::fromLatin1(GetText(id)); }

// Stands in for the recording manager: Count and CurrentIndex answer from public fields the test
// sets, and OpenFile, ConfirmUnsaved and SaveSettings only log to gEvents, so dispatch and call
// order can be compared without real files.
class TFakeRecordings : public TNoRecordingManager {
public:
  // -1 is the start state with no current recording; tests set Current and CountValue and then
  // call OnRecordingsChanged, because changing the fields alone tells the form nothing.
  int Current = -1;
  int CountValue = 0;
  int Count() const override { return CountValue; }
  int CurrentIndex() const override { return Current; }
  // Logs the path exactly as the form passed it, so the expected entries also show whether a path
  // was rewritten on the way.
  void OpenFile(const std::string& path) override { gEvents << "open:" + QString::fromStdString(path); }
  // Logs before answering, so a refused close still leaves "confirm" in the record; returning
  // AllowClose lets a test veto the window's close.
  bool ConfirmUnsaved(QWidget*) override {
    gEvents << "confirm";
    return AllowClose;
  }
  // Logs and then runs the base method, so the settings file still gets what the default manager
  // writes.
  void SaveSettings(TIniList& settings) override {
    gEvents << "save recordings";
    TNoRecordingManager::SaveSettings(settings);
  }
  // True by default so that closes in the other tests go through.
  bool AllowClose = true;
};

// Main form with the two diagnostic windows replaced by counters, so the key-word tests count how
// often each is asked for without a window opening.
class TTestForm : public TMainForm {
public:
  using TMainForm::TMainForm;
  int TrafficLogs = 0;
  int MemoryMonitors = 0;

  // Set by a test that also needs the real traffic log window, to count the windows that actually
  // exist.
  bool UseRealTrafficLog = false;

protected:
  // Counts on every call, whether or not the real window is then opened.
  void ShowTrafficLog() override {
    ++TrafficLogs;
    if (UseRealTrafficLog) TMainForm::ShowTrafficLog();
  }
  void ShowMemoryMonitor() override { ++MemoryMonitors; }
};

// Notes and answers every message dialog while it lives.
class TMessageAnswerer {
public:
  // Polls every 5 ms, which also works while a modal dialog runs its own nested loop; only a
  // visible TOvraMessageForm is logged and answered, other modal windows are left alone. It acts
  // for as long as the object lives, so scope it to the steps it should answer.
  explicit TMessageAnswerer(int answer = mr::Ok) {
    QObject::connect(&FTimer, &QTimer::timeout, [answer] {
      auto* form = qobject_cast<TOvraMessageForm*>(QApplication::activeModalWidget());
      if (!form || !form->isVisible()) return;
      // Logs the label's text, so the entry equals Msg(id) when the message is a plain text from
      // the table, and a longer message can be checked with contains.
      gEvents << "msg:" + form->findChild<QLabel*>("MessageLabel")->text();
      form->Press(answer);
    });
    FTimer.start(5);
  }

private:
  QTimer FTimer;
};

// The file every TApplicationConfig loads and saves; init deletes it, so a test starts as a first
// run unless it writes one.
fs::path ConfigFile() { return TApplicationConfig::DefaultFileName(); }

// A configuration as a previous run leaves it.
void WriteConfig(bool cleanExit, const std::string& language = "en") {
  // Loads first so that what already sits in the file is kept; AutoConnect is set to 1 so the
  // unclean-exit test can see it reset to 0.
  TApplicationConfig c;
  c.Load();
  c.SetLanguage(language);
  c.Settings().SelectSection("ConnectionSettings");
  c.Settings().SetInt("AutoConnect", 1);
  // The flag written by Save is what the next start reads through WasShutDown; false makes that
  // start behave as after a crash.
  QVERIFY(c.Save(cleanExit));
}

// The fake goes into options, which the form then owns; the raw pointer handed out stays valid
// only while that form lives. files plays the role of the file names from the command line.
TMainFormOptions WithFake(TFakeRecordings** fake = nullptr, std::vector<std::string> files = {}) {
  TMainFormOptions o;
  auto f = std::make_unique<TFakeRecordings>();
  if (fake) *fake = f.get();
  o.Recordings = std::move(f);
  o.Files = std::move(files);
  return o;
}

// A menu's enabled state is read from its menuAction, looked up by object name.
QAction* MenuOf(QWidget* form, const char* name) { return form->findChild<QMenu*>(name)->menuAction(); }

// A menu caption as the text table has it, without the Alt-key marker the
// menus add.
QString Plain(QString caption) { return caption.remove('&'); }

// Closes every connection window that opens while it lives (the device
// window asks for the connection settings when no link is open).
class TConnectionCloser {
public:
  // Same 5 ms polling as TMessageAnswerer, but it rejects only a modal dialog named
  // OvraConnectionForm and ignores every other window.
  TConnectionCloser() {
    QObject::connect(&FTimer, &QTimer::timeout, [] {
      if (auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        if (form->objectName() == "OvraConnectionForm") form->reject();
    });
    FTimer.start(5);
  }

private:
  QTimer FTimer;
};

// Runs a real event loop (one that waits, so idle passes happen) until cond
// holds or the deadline passes.
using test::RunUntil;

} // namespace

// One test per private slot; QtTest runs init before each of them.
class TMainFormTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TTestForm> Started(TMainFormOptions options) {
    // Shows the form and spins a real event loop until Started() holds; returns null on timeout,
    // hence QVERIFY(form) in every caller. Dialogs of the start appear during this wait, so
    // answerers must be created before the call.
    auto form = std::make_unique<TTestForm>(std::move(options));
    form->show();
    if (!RunUntil([&] { return form->Started(); })) return nullptr;
    return form;
  }

private slots:
  void init() {
    // Clears the log, deletes the configuration (error_code so a missing file is no error) and the
    // download recovery file, and selects English so GetText ids match the English captions.
    gEvents.clear();
    std::error_code ec;
    fs::remove(ConfigFile(), ec);
    TOvraSensorLog::DeleteRecovery();
    SelectLanguage("en");
  }

  void NoRecordingLeavesMenusOffAndBlankShapeShown() {
    WriteConfig(true);
    TFakeRecordings* fake = nullptr;
    auto form = Started(WithFake(&fake));
    QVERIFY(form);
    for (const char* m : {"x14xViewMenuItem", "x32xGraphicMenuItem", "x49xEditMenuItem"})
      QVERIFY2(!MenuOf(form.get(), m)->isEnabled(), m);
    QVERIFY(!form->findChild<QAction*>("x07xSaveMenuItem")->isEnabled());
    QVERIFY(form->findChild<QFrame*>("BlankShape")->isVisible());
    QVERIFY(!form->findChild<QFrame*>("GraphicFrame")->isVisible());

    // A recording becomes current: the graph shows it and the menus open.
    fake->CountValue = 1;
    // Count 1 with current index 0: one recording, and it is the current one.
    fake->Current = 0;
    // The notification the form reacts to; without it the frames and menus keep the no-recording
    // state.
    fake->OnRecordingsChanged();
    QVERIFY(form->findChild<QFrame*>("GraphicFrame")->isVisible());
    QVERIFY(!form->findChild<QFrame*>("BlankShape")->isVisible());
    for (const char* m : {"x14xViewMenuItem", "x32xGraphicMenuItem", "x49xEditMenuItem"})
      QVERIFY2(MenuOf(form.get(), m)->isEnabled(), m);
    // The graph view is the one checked by default once a recording is current.
    QVERIFY(form->findChild<QAction*>("x15xViewGraphicMenuItem")->isChecked());

    // Another view hides the graph: its menus close again.
    form->x16xViewTableMenuItemClick();
    // The slot was called directly, as a menu click would call it.
    QVERIFY(form->findChild<QFrame*>("TableFrame")->isVisible());
    QVERIFY(!form->findChild<QFrame*>("GraphicFrame")->isVisible());
    QVERIFY(MenuOf(form.get(), "x14xViewMenuItem")->isEnabled());
    QVERIFY(!MenuOf(form.get(), "x32xGraphicMenuItem")->isEnabled());
    QVERIFY(!MenuOf(form.get(), "x49xEditMenuItem")->isEnabled());
    // Captions come from the text table by the number in the name.
    QCOMPARE(Plain(form->findChild<QMenu*>("x05xFileMenuItem")->title()), QString::fromLatin1(GetText(71)));
    QCOMPARE(Plain(form->findChild<QAction*>("x68xExportAllMenuItem")->text()), QString::fromLatin1(GetText(134)));
  }

  // Commands that are still to come cannot be chosen, from the menu or from
  // their command label, and a view that is still to come says so.
  void CommandsNotBuiltStayDisabled() {
    WriteConfig(true);
    TFakeRecordings* fake = nullptr;
    auto form = Started(WithFake(&fake));
    QVERIFY(form);
    fake->CountValue = 1;
    fake->Current = 0;
    fake->OnRecordingsChanged();
    // Entries that stay disabled even with a current recording.
    for (const char* name : {"x17xViewPropertiesMenuItem", "x18xViewDescriptionMenuItem", "x67xImportItem",
                             "x24xPrintMenuItem", "x27xCurvesOverlayMenuItem", "x55xTimeShiftMenuItem",
                             "x51xCalcNewChannelFormelMenuItem", "x57xKpEditorItem"})
      QVERIFY2(!form->findChild<QAction*>(name)->isEnabled(), name);
    // Entries that stay enabled with a current recording.
    for (const char* name : {"x06xOpenMenuItem", "x07xSaveMenuItem", "x11xCloseMenuItem", "x58xReferenceMenuItem",
                             "x56xKpDeviceMenuItem", "x59xConnectionMenuItem"})
      QVERIFY2(form->findChild<QAction*>(name)->isEnabled(), name);
    // The command labels beside the menu follow the enabled state of their commands.
    QVERIFY(!form->findChild<QLabel*>("PrintMenuItemLabel")->isEnabled());
    QVERIFY(form->findChild<QLabel*>("SaveMenuItemLabel")->isEnabled());
    QVERIFY(form->findChild<QFrame*>("GraphicFrame")->isVisible());
    // The graph view is built, so its frame carries no note.
    QVERIFY(!form->findChild<QFrame*>("GraphicFrame")->findChild<QLabel*>("NotBuiltLabel"));
    // Calling the slot directly reaches the view even though its menu entry is disabled.
    form->x17xViewPropertiesMenuItemClick();
    auto* note = form->findChild<QFrame*>("PropertiesFrame")->findChild<QLabel*>("NotBuiltLabel");
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QString::fromLatin1(GetText(3)));
    // Pins the English wording of text id 3.
    QVERIFY(note->text().contains("not available in this version"));
  }

  // Alt and the caption's marked letter open a menu; the marks are derived
  // from the captions of the language in use, one letter per menu, and the
  // shortcuts speak the same language.
  void MenusOpenWithAltKeys_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("bar");
    QTest::addColumn<QString>("openShortcut");
    // "E&xtras" marks x in both languages; "G&eräte" marks e because g is already taken by
    // "&Grafik".
    QTest::newRow("English") << "en"
                             << QStringList{"&File", "&View", "&Graph", "&Edit", "&Units", "E&xtras", "&Help"}
                             << "Ctrl+O";
    QTest::newRow("German") << "de"
                            << QStringList{"&Datei", "&Anzeige", "&Grafik", "&Bearbeiten",
                                           QString::fromUtf8("G&eräte"), "E&xtras", "&Hilfe"}
                            << "Strg+O";
  }
  void MenusOpenWithAltKeys() {
    QFETCH(QString, language);
    QFETCH(QStringList, bar);
    QFETCH(QString, openShortcut);
    WriteConfig(true, language.toStdString());
    auto form = Started(WithFake());
    QVERIFY(form);
    QStringList titles;
    // Raw texts are compared, so the & markers are part of the expectation.
    for (QAction* a : form->menuBar()->actions()) titles << a->text();
    QCOMPARE(titles, bar);
    auto* open = form->findChild<QAction*>("x06xOpenMenuItem");
    // NativeText writes the modifier as the locale names it, "Strg" under German.
    QCOMPARE(open->shortcut().toString(QKeySequence::NativeText), openShortcut);
    QStringList letters;
    // Takes the letter after the first & of each marked File entry, lowercased; "&Open" gives "o".
    // The list and its set have equal sizes only when no two entries share a letter.
    for (QAction* a : form->findChild<QMenu*>("x05xFileMenuItem")->actions())
      if (a->text().contains('&')) letters << a->text().section('&', 1).left(1).toLower();
    QCOMPARE(letters.size(), QSet<QString>(letters.begin(), letters.end()).size());
    // Key events only reach the menu bar of the active window.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* file = form->findChild<QMenu*>("x05xFileMenuItem");
    // The letter after & of the first bar caption with Alt: F for "&File", D for "&Datei".
    QTest::keyClick(form.get(), bar[0].at(bar[0].indexOf('&') + 1).toLatin1(), Qt::AltModifier);
    // QTRY because the menu pops up through the event loop.
    QTRY_VERIFY(file->isVisible());
    file->close();
  }

  // After an unclean exit the message and the window behind it speak the
  // configured language.
  void UncleanExitMessageOverATranslatedWindow() {
    // Unclean exit with French configured, so a message appears during the start.
    WriteConfig(false, "fr");
    QString titleAtMessage;
    QTimer watch;
    // Reads the File title of the message's parent window at the moment the message shows, proving
    // the translation is applied before the message and not after it closes.
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* message = qobject_cast<TOvraMessageForm*>(QApplication::activeModalWidget());
      if (!message || !message->isVisible()) return;
      if (auto* main = qobject_cast<QMainWindow*>(message->parentWidget()))
        titleAtMessage = Plain(main->findChild<QMenu*>("x05xFileMenuItem")->title());
      message->Press(mr::Ok);
    });
    watch.start(5);
    auto form = Started(WithFake());
    QVERIFY(form);
    QCOMPARE(titleAtMessage, QString::fromLatin1(GetTextIn(TLanguage::French, 71)));
  }

  // The device window is modal, but modeless while the traffic log is open,
  // so the log keeps following and its commands answer.
  void DeviceWindowBesideTheTrafficLog() {
    WriteConfig(true);
    auto form = Started(WithFake());
    QVERIFY(form);
    // Created before the trigger so the connection window is rejected as soon as it turns modal.
    TConnectionCloser closer;
    auto* device = form->findChild<QAction*>("x56xKpDeviceMenuItem");
    device->trigger();
    // QPointer turns null when the window is deleted, which QTRY then waits for after close.
    QPointer<TOvraSensorForm> window = form->findChild<TOvraSensorForm*>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowModality(), Qt::WindowModal);
    window->close();
    QTRY_VERIFY(!window);

    // With a log window open on the connection's serial line, the next trigger picks the other
    // modality.
    auto* log = TOvraV24LogForm::Open(form->Connection().Serial(), form.get());
    device->trigger();
    window = form->findChild<TOvraSensorForm*>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowModality(), Qt::NonModal);
    window->close();
    log->close();
  }

  // A restart puts the window exactly where it was; without a stored place
  // the first start fits the screen whatever its size.
  void RestartKeepsThePlacement() {
    WriteConfig(true);
    // An unusual rectangle, compared later against geometry(), the client area, not the frame.
    const QRect place(37, 41, 700, 420);
    {
      auto form = Started(WithFake());
      QVERIFY(form);
      // No placement was stored yet, so the first start must fit the available area.
      const QRect area = form->screen()->availableGeometry();
      QVERIFY2(area.contains(form->frameGeometry()), "first start inside the screen");
      form->setGeometry(place);
      // Closing is what stores the placement for the next start.
      QVERIFY(form->close());
    }
    // Two restarts: the restored place must also survive a second save and load.
    for (int restart = 0; restart < 2; ++restart) {
      auto form = Started(WithFake());
      QVERIFY(form);
      QCOMPARE(form->geometry(), place);
      QVERIFY(form->close());
    }
  }

  // --port: the line is opened and the device connected at start.
  void CommandLinePortConnectsAtStart() {
    WriteConfig(true);
    test::TSimProcess sim({});
    TMainFormOptions options = WithFake();
    // The simulator's link path goes in as --port would put it.
    options.PortPath = sim.Link();
    auto form = Started(std::move(options));
    QVERIFY(form);
    // Waits for text 695 in the state label; the connection is made asynchronously after the
    // start.
    QVERIFY(RunUntil([&] { return form->findChild<QLabel*>("ConnectionStateLabel")->text().contains(QString::fromLatin1(GetText(695))); }));
    QVERIFY(form->Connection().IsPortOpen());
  }

  void DroppedFilesAreHandledInDropOrder() {
    WriteConfig(true);
    auto form = Started(WithFake());
    QVERIFY(form);
    TMessageAnswerer answerer;
    // Allocated on the heap and deleted only after both events were handled, since the events
    // refer to it.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile("/data/run 1.CVRF"), QUrl::fromLocalFile("/data/notes.txt"),
                   QUrl::fromLocalFile("/data/unit.cvfwf")});
    // Accepting the enter event is what lets a real drag go on to a drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    // One entry per file in drop order: the recording (upper-case suffix too) reaches the manager,
    // then message 131 for the text file and message 130 for the other suffix.
    const QStringList expected{"open:/data/run 1.CVRF", Msg(131), Msg(130)};
    // QTRY because the messages are answered by the polling answerer while the loop runs.
    QTRY_COMPARE(gEvents, expected);
    delete data;
  }

  void CommandLineOpensOnlyTheFirstFile() {
    WriteConfig(true);
    auto form = Started(WithFake(nullptr, {"first.cvrf", "second.cvrf"}));
    QVERIFY(form);
    // Only the first name reaches the manager; the second leaves no entry.
    QCOMPARE(gEvents, QStringList{"open:first.cvrf"});
  }

  void CommandLineReadsOptionsFirst_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("error");
    // Options are read up to the first file; from there on everything, "--port" included, counts
    // as a file, and "--" ends the options so "--odd.cvrf" is a file.
    QTest::newRow("port and files") << QStringList{"--port", "/dev/pts/3", "a.cvrf", "b.cvrf"} << "/dev/pts/3"
                                    << QStringList{"a.cvrf", "b.cvrf"} << false;
    QTest::newRow("option after a file is a file")
        << QStringList{"a.cvrf", "--port", "x"} << "" << QStringList{"a.cvrf", "--port", "x"} << false;
    QTest::newRow("double dash") << QStringList{"--", "--odd.cvrf"} << "" << QStringList{"--odd.cvrf"} << false;
    QTest::newRow("port without path") << QStringList{"--port"} << "" << QStringList{} << true;
    QTest::newRow("unknown option") << QStringList{"--colour", "a.cvrf"} << "" << QStringList{} << true;
  }
  void CommandLineReadsOptionsFirst() {
    QFETCH(QStringList, args);
    QFETCH(QString, port);
    QFETCH(QStringList, files);
    QFETCH(bool, error);
    std::vector<std::string> in;
    for (const QString& a : args) in.push_back(a.toStdString());
    // The list holds only arguments, no program name.
    const TCommandLine line = ParseCommandLine(in);
    QCOMPARE(!line.Error.empty(), error);
    // On an error the port and files are not checked.
    if (error) return;
    QCOMPARE(QString::fromStdString(line.PortPath), port);
    QStringList got;
    for (const std::string& f : line.Files) got << QString::fromStdString(f);
    QCOMPARE(got, files);
  }

  void TrafficLogKeyWordOpensOneLogWindow() {
    WriteConfig(true);
    auto form = Started(WithFake());
    QVERIFY(form);
    // The real window is opened too, to count the log windows that exist.
    form->UseRealTrafficLog = true;
    // Each recognised word shows a message, which would otherwise wait forever.
    TMessageAnswerer answerer;
    // Keys go to the window handle, the way typing reaches the form.
    QWindow* window = form->windowHandle();
    for (int i = 0; i < 2; ++i)
      for (const char* c = "WIRESPYX"; *c; ++c) QTest::keyClick(window, static_cast<Qt::Key>(*c));
    // Asked for twice, yet only one log window exists afterwards.
    QCOMPARE(form->TrafficLogs, 2);
    auto* log = TOvraV24LogForm::Find(form->Connection().Serial());
    QVERIFY(log);
    QVERIFY(log->isVisible());
    QCOMPARE(form->findChildren<TOvraV24LogForm*>().size(), 1);
  }

  void KeyWordsTypedIntoTheWindow() {
    WriteConfig(true);
    auto form = Started(WithFake());
    QVERIFY(form);
    TMessageAnswerer answerer;
    QWindow* window = form->windowHandle();
    for (const char* word : {"WIRESPYX", "WIRESPYX", "STOREWATCH", "STOREWATCH"})
      for (const char* c = word; *c; ++c) QTest::keyClick(window, static_cast<Qt::Key>(*c));
    // STOREWATCH typed twice asks once for the monitor, as the row "other word twice" in
    // KeyWordCounters expects.
    QCOMPARE(form->TrafficLogs, 2);
    QCOMPARE(form->MemoryMonitors, 1);
    // Each recognised word lists all of them.
    QCOMPARE(gEvents.size(), 3);
    // The list pads each word into a column before ": ".
    QVERIFY(gEvents[0].contains("WIRESPYX   : "));
    QVERIFY(gEvents[0].contains("DROPKP     : "));
  }

  void KeyWordCounters_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("found");
    // By these rows WIRESPYX, PANECAPTUR and TQ512PROB are reported on their first completion,
    // STOREWATCH and DROPKP from their second on; the x breaks a partial word but, as the DROPKP
    // row shows, not the count of completed ones.
    QTest::newRow("traffic log twice") << "WIRESPYXWIRESPYX" << QStringList{"WIRESPYX", "WIRESPYX"};
    QTest::newRow("other word twice") << "STOREWATCHSTOREWATCH" << QStringList{"STOREWATCH"};
    QTest::newRow("third time after a break") << "DROPKPDROPKPxDROPKP" << QStringList{"DROPKP", "DROPKP"};
    // STOREW, then S starts the word anew, so only one STOREWATCH is completed, which reports
    // nothing.
    QTest::newRow("first attempt broken by its own first letter") << "STOREWSTOREWATCH" << QStringList{};
    QTest::newRow("broken by another letter") << "PANECAxPANECAPTUR" << QStringList{"PANECAPTUR"};
    QTest::newRow("digits") << "TQ512PROB" << QStringList{"TQ512PROB"};
  }
  void KeyWordCounters() {
    QFETCH(QString, keys);
    QFETCH(QStringList, found);
    TDiagnosticWords words;
    QStringList got;
    // Feed takes one character and returns the words that this character completes, often none.
    for (QChar c : keys)
      for (TDiagnosticWord w : words.Feed(c.toLatin1()))
        got << QString::fromLatin1(TDiagnosticWords::Word(w).data(), TDiagnosticWords::Word(w).size());
    QCOMPARE(got, found);
  }

  void UncleanExitResetsAutoConnect() {
    WriteConfig(false);
    TMessageAnswerer answerer;
    auto form = Started(WithFake());
    QVERIFY(form);
    // The only message is text 16; the start answers it and goes on.
    QCOMPARE(gEvents, QStringList{Msg(16)});
    QCOMPARE(form->Config().Language(), std::string("en"));
    TApplicationConfig saved;
    saved.Load();
    // On disk the new run is marked as running until a clean close.
    QVERIFY(!saved.WasShutDown());
    saved.Settings().SelectSection("ConnectionSettings");
    // The 1 written by WriteConfig was reset to 0.
    QCOMPARE(saved.Settings().GetInt("AutoConnect", -1), 0);
    QCOMPARE(saved.Settings().GetString("BusAddress", ""), std::string("+"));

    // After a clean exit the next start asks nothing.
    form->close();
    // The close above wrote a clean exit, so the next start finds nothing to report.
    form.reset();
    gEvents.clear();
    auto again = Started(WithFake());
    QVERIFY(again);
    QVERIFY(gEvents.isEmpty());
  }

  void FirstStartAsksForTheLanguage_data() {
    QTest::addColumn<bool>("choose");
    QTest::newRow("Deutsch and OK") << true;
    QTest::newRow("window closed") << false;
  }
  void FirstStartAsksForTheLanguage() {
    QFETCH(bool, choose);
    bool okHiddenFirst = false;
    // The handler runs once the first-run form is modal; it appears because init deleted the
    // configuration.
    test::WhenModal<TFirstRunForm>([&](TFirstRunForm* f) {
      auto* ok = f->findChild<QLabel*>("OkLabel");
      // OK is hidden until a language is chosen.
      okHiddenFirst = !ok->isVisible();
      if (!choose) {
        // Closing without a choice ends the start instead of opening the main window.
        f->close();
        return;
      }
      f->findChild<QRadioButton*>("GermanRadioButton")->click();
      QVERIFY(ok->isVisible());
      // Clicks inside the label, which serves as the OK button.
      QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(3, 3));
    });
    auto form = Started(WithFake());
    QVERIFY(form);
    QVERIFY(okHiddenFirst);
    // Terminated is true only when the language form was closed.
    QCOMPARE(form->Terminated(), !choose);
    if (!choose) {
      QVERIFY(!form->isVisible());
      // An aborted first start writes no configuration at all.
      QVERIFY(!fs::exists(ConfigFile()));
      return;
    }
    QCOMPARE(form->Config().Language(), std::string("de"));
    QCOMPARE(Plain(form->findChild<QMenu*>("x05xFileMenuItem")->title()),
             QString::fromLatin1(GetTextIn(TLanguage::German, 71)));
    TApplicationConfig saved;
    saved.Load();
    QCOMPARE(saved.Language(), std::string("de"));
    // The choice is saved at once, and the run is marked as running until it closes.
    QVERIFY(!saved.FirstRun());
    QVERIFY(!saved.WasShutDown());
    form->close();
    TApplicationConfig after;
    after.Load();
    QVERIFY(after.WasShutDown());
  }

  void CloseAsksAboutRecordingsBeforeSaving() {
    WriteConfig(true);
    TFakeRecordings* fake = nullptr;
    auto form = Started(WithFake(&fake));
    QVERIFY(form);
    // Drops whatever the start logged, so only the close steps are compared.
    gEvents.clear();
    fake->AllowClose = false;
    // A refused confirmation keeps the window open, and the configuration is not marked as shut
    // down.
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    QCOMPARE(gEvents, QStringList{"confirm"});
    TApplicationConfig kept;
    kept.Load();
    QVERIFY(!kept.WasShutDown());  // the start marked the run as running

    fake->AllowClose = true;
    QVERIFY(form->close());
    // One confirm per close attempt, and recordings are saved only on the allowed one, after it is
    // confirmed.
    QCOMPARE(gEvents, (QStringList{"confirm", "confirm", "save recordings"}));
    TApplicationConfig saved;
    saved.Load();
    QVERIFY(saved.WasShutDown());
    saved.Settings().SelectSection("MainForm");
    // The window's size is written on close.
    QVERIFY(saved.Settings().HasKey("Width"));
  }

  void ResetOptionsLeavesNoSettingsAtExit_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(mr::Yes);
    QTest::newRow("no") << int(mr::No);
  }
  void ResetOptionsLeavesNoSettingsAtExit() {
    QFETCH(int, answer);
    WriteConfig(true, "fr");
    auto form = Started(WithFake());
    QVERIFY(form);
    {
      // Scoped to the trigger so the answerer is gone before close.
      TMessageAnswerer answerer(answer);
      form->findChild<QAction*>("x61xResetToStandart")->trigger();
    }
    const bool reset = answer == mr::Yes;
    // Yes shows a second message after the question; No shows only the question.
    QCOMPARE(gEvents.size(), reset ? 2 : 1);
    // The question speaks French, the configured language.
    QCOMPARE(gEvents[0], "msg:" + QString::fromLatin1(GetTextIn(TLanguage::French, 14)));
    QVERIFY(form->close());
    TApplicationConfig after;
    after.Load();
    // After a reset the file starts over: first run, back to English; after No it keeps French.
    QCOMPARE(after.FirstRun(), reset);
    QCOMPARE(after.Language(), std::string(reset ? "en" : "fr"));
  }

  void PlacementIsRestoredInsideTheScreen() {
    {
      TApplicationConfig c;
      c.Load();
      TWindowPlacement p;
      // Left of the screen and 5000 wide, so the restored frame must be moved and narrowed.
      p.Left = -50;
      p.Top = 20;
      p.Width = 5000;
      p.Height = 500;
      c.StoreWindow("MainForm", p);
      QVERIFY(c.Save(true));
    }
    auto form = Started(WithFake());
    QVERIFY(form);
    const QRect area = form->screen()->availableGeometry();
    // The frame, title bar included, is what has to stay inside.
    QCOMPARE(form->frameGeometry().width(), area.width());
    QCOMPARE(form->frameGeometry().x(), area.left());
    QCOMPARE(form->height(), std::max(500, form->minimumHeight()));
  }

  void RecentFilesOpenThroughTheDispatcher() {
    {
      TApplicationConfig c;
      c.Load();
      TRecentFiles recent;
      // Added oldest first; the menu lists the newest first.
      recent.Add("/data/old.cvrf");
      recent.Add((fs::current_path() / "new.qrf").string());
      recent.Save(c.Settings());
      QVERIFY(c.Save(true));
    }
    auto form = Started(WithFake());
    QVERIFY(form);
    auto* file = form->findChild<QMenu*>("x05xFileMenuItem");
    // Emitting aboutToShow fills the recent entries without opening the menu.
    emit file->aboutToShow();
    auto* first = form->findChild<QAction*>("RecentFile1Item");
    auto* second = form->findChild<QAction*>("RecentFile2Item");
    // A file in the current folder is shown by its name only, other files by their full path.
    QCOMPARE(first->text(), QString("1.  new.qrf"));
    QCOMPARE(second->text(), QString("2.  /data/old.cvrf"));
    QVERIFY(second->isVisible());
    // Only as many entries are visible as files are stored.
    QVERIFY(!form->findChild<QAction*>("RecentFile3Item")->isVisible());
    // A recent entry opens through the same dispatch as any file, so the fake logs it.
    second->trigger();
    QCOMPARE(gEvents, QStringList{"open:/data/old.cvrf"});
  }

  void IdlePassesDoNotWakeTheLoop() {
    WriteConfig(true);
    auto form = Started(WithFake());
    QVERIFY(form);
    // Waits until at least one idle pass has run.
    QVERIFY(RunUntil([&] { return form->IdlePasses() > 0; }));
    // After idle passes the state label shows text 694.
    QCOMPARE(form->findChild<QLabel*>("ConnectionStateLabel")->text().trimmed(),
             QString::fromLatin1(GetText(694)));
    // A handler that wakes the loop runs thousands of times while it waits
    // for one timer; a quiet one runs about once per wake-up.
    const int before = form->IdlePasses();
    // A 300 ms loop with one timer; the count of passes in it shows whether idle handling keeps
    // waking the loop.
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY2(form->IdlePasses() - before < 50, qPrintable(QString::number(form->IdlePasses() - before)));
  }

  void HandOverReachesTheRunningWindow() {
    WriteConfig(true);
    auto form = Started(WithFake());
    QVERIFY(form);
    // A fresh folder under the runtime directory, so no earlier socket is in the way.
    const fs::path socket = fs::path(qgetenv("XDG_RUNTIME_DIR").toStdString()) / "handover-test" / "s";
    TFileHandoverServer server(socket);
    QVERIFY(server.Listen());
    // Files received are dispatched by the form, so a recording reaches the fake.
    server.OnFile = [&form](const std::string& f) { form->OpenFile(f); };
    // A second server on the same socket sees the live one and stays out.
    TFileHandoverServer second(socket);
    QVERIFY(!second.Listen());

    std::atomic<int> result{-1};
    // Sent from a second thread, as a second process would, while this thread keeps spinning the
    // event loop in QTRY_VERIFY.
    std::thread sender([&] { result = HandFileToRunningInstance("/data/handed.cvrf", socket) ? 1 : 0; });
    QTRY_VERIFY(result != -1);
    sender.join();
    QCOMPARE(result.load(), 1);
    QTRY_COMPARE(gEvents, QStringList{"open:/data/handed.cvrf"});

    // Nobody listening: the caller starts on its own.
    QVERIFY(!HandFileToRunningInstance("/data/x.cvrf", socket.parent_path() / "nobody"));
  }

  void HandOverBlocks_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("state");
    // A correctly encoded block, cut or extended by the rows below.
    const QByteArray good = EncodeHandover("/a/b.cvrf");
    // Complete means a whole path was read; Incomplete means too few bytes so far; Invalid means
    // the block cannot become a valid one.
    QTest::newRow("exact") << good << int(THandoverBlock::Complete);
    QTest::newRow("short") << good.left(good.size() - 1) << int(THandoverBlock::Incomplete);
    QTest::newRow("prefix only") << good.left(3) << int(THandoverBlock::Incomplete);
    QTest::newRow("longer than announced") << good + 'x' << int(THandoverBlock::Invalid);
    // Four zero bytes decode as an empty path, which is Invalid.
    QTest::newRow("empty path") << QByteArray(4, '\0') << int(THandoverBlock::Invalid);
    QTest::newRow("oversized") << QByteArray("\x01\x10\x00\x00", 4) << int(THandoverBlock::Invalid);
  }
  void HandOverBlocks() {
    QFETCH(QByteArray, block);
    QFETCH(int, state);
    std::string path;
    QCOMPARE(int(DecodeHandover(block, path)), state);
    if (state == int(THandoverBlock::Complete)) QCOMPARE(path, std::string("/a/b.cvrf"));
  }

  void WorkerCompletionRunsOnTheUiThread() {
    // Installed for this test and removed at its end.
    InstallQtMainThreadPoster();
    std::atomic<bool> posted{false};
    std::thread::id ranOn;
    int runs = 0;
    std::thread worker([&] {
      PostToMainThread([&] {
        ranOn = std::this_thread::get_id();
        ++runs;
      });
      posted = true;
    });
    worker.join();
    QVERIFY(posted);
    // The worker has finished, yet the job has not run: it waits in the main thread's queue until
    // the event loop turns.
    QCOMPARE(runs, 0);  // queued, not run on the worker
    QTRY_COMPARE(runs, 1);
    // It ran on the test's own thread.
    QVERIFY(ranOn == std::this_thread::get_id());
    RemoveQtMainThreadPoster();
  }

  void ProcessMarkerIsSharedAndVisible() {
    const fs::path file = fs::path(qgetenv("XDG_RUNTIME_DIR").toStdString()) / "marker-test" / "plova.lock";
    QVERIFY(!TProcessMarker::IsHeld(file));
    {
      TProcessMarker first(file);
      // Both markers are built on the same file; the file counts as held while either lives.
      TProcessMarker second(file);  // a second instance is never refused
      QVERIFY(TProcessMarker::IsHeld(file));
    }
    // Held no longer once both are destroyed.
    QVERIFY(!TProcessMarker::IsHeld(file));
  }

  void OptionsChangeLanguageAndFolder() {
    WriteConfig(true);
    auto form = Started(WithFake());
    QVERIFY(form);
    const fs::path oldCwd = fs::current_path();
    // A folder that does not exist yet; the form asks whether to create it and the answerer says
    // Yes.
    const fs::path folder = fs::path(qgetenv("HOME").toStdString()) / "work" / "new";
    TMessageAnswerer yes(mr::Yes);
    test::WhenModal<TOptionsSettingsForm>([&](TOptionsSettingsForm* f) {
      // Chosen by its visible text.
      f->LanguageBox()->setCurrentText(QString::fromUtf8("Fran\u00e7ais"));
      f->FolderEdit()->setText(QString::fromStdString(folder.string()));
      // Index 1 of this box stores NameIsCaption as true.
      f->NameIsCaptionBox()->setCurrentIndex(1);
      QTest::mouseClick(f->findChild<QLabel*>("OkLabel"), Qt::LeftButton, {}, QPoint(3, 3));
    });
    // The trigger runs the dialog modally; the WhenModal handler fills it and clicks OK.
    form->findChild<QAction*>("x21xOptionsMenuItem")->trigger();
    QCOMPARE(gEvents.size(), 1);  // the question whether to create the folder
    QCOMPARE(form->Config().Language(), std::string("fr"));
    QCOMPARE(Plain(form->findChild<QMenu*>("x05xFileMenuItem")->title()),
             QString::fromLatin1(GetTextIn(TLanguage::French, 71)));
    QVERIFY(fs::is_directory(folder));
    QCOMPARE(form->Config().WorkingDirectory(), folder.string());
    // The form also changes the process's current folder; it is put back at the end for the tests
    // that follow.
    QCOMPARE(fs::current_path(), folder);
    form->Config().Settings().SelectSection("KpEditorOptions");
    QVERIFY(form->Config().Settings().GetBool("NameIsCaption", false));
    fs::current_path(oldCwd);
  }

  // The note about an interrupted download at start: shown while the
  // recovery file exists and the switch is on; "No" switches it off.
  void RecoveryNoteAtStart_data() {
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("switchAfter");
    // The switch stays as it was unless the note shows and is answered No.
    QTest::newRow("yes keeps the note") << true << false << mr::Yes << true << true;
    QTest::newRow("no switches it off") << true << false << mr::No << true << false;
    QTest::newRow("switched off") << false << false << mr::Yes << false << false;
    QTest::newRow("damaged file") << true << true << mr::Yes << false << true;
  }
  void RecoveryNoteAtStart() {
    QFETCH(bool, switchOn);
    QFETCH(bool, damaged);
    QFETCH(int, answer);
    QFETCH(bool, shown);
    QFETCH(bool, switchAfter);
    {
      TApplicationConfig c;
      c.Load();
      c.SetLanguage("en");
      c.SetShowDownloadRecoveryInfo(switchOn);
      QVERIFY(c.Save(true));
    }
    // Written with the device, recording and path that the note must then name.
    TOvraSensorLog().WriteRecovery("OVRA P-200 #4711", "run 7", "/data/run7.cvrf", false);
    // Keeps only the first 100 bytes, so the file exists but cannot be read: no note, switch
    // unchanged.
    if (damaged) SafeWriteFile(TOvraSensorLog::RecoveryPath(), ReadWholeFile(TOvraSensorLog::RecoveryPath()).substr(0, 100));
    TMessageAnswerer answerer(answer);
    auto form = Started(WithFake());
    QVERIFY(form);
    QCOMPARE(gEvents.size(), shown ? 1 : 0);
    if (shown) {
      QVERIFY(gEvents[0].contains("the recording run 7 was not completed"));
      QVERIFY(gEvents[0].contains("of the device OVRA P-200 #4711"));
    }
    // Only "No" switches the note off.
    QCOMPARE(form->Config().ShowDownloadRecoveryInfo(), switchAfter);
    // The note never removes the file: the recordings page resumes from it.
    QVERIFY(TOvraSensorLog::RecoveryExists());
    TOvraSensorLog::DeleteRecovery();
  }

  // The workstation's forms (the recovery note's time) from its locale.
  void FormatsFromTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separators");  // decimal, list, date, time
    QTest::addColumn<QString>("order");
    // The order column gives day, month and year in the order the locale writes dates.
    QTest::newRow("German") << "de_DE" << ",;.:" << "dmy";
    QTest::newRow("US English") << "en_US" << ".,/:" << "mdy";
    QTest::newRow("French") << "fr_FR" << ",;/:" << "dmy";
    QTest::newRow("Swedish") << "sv_SE" << ",;-:" << "ymd";
  }
  void FormatsFromTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, separators);
    QFETCH(QString, order);
    // Here fs names this variable, which hides the namespace alias of the same name.
    const TFormatSettings fs = FormatSettingsFromLocale(QLocale(locale));
    const QString got = QString(QChar(fs.DecimalSeparator)) + QChar(fs.ListSeparator) + QChar(fs.DateSeparator) +
                        QChar(fs.TimeSeparator);
    QCOMPARE(got, separators);
    QCOMPARE(QString::fromStdString(fs.DateOrder), order);
  }

  // A configuration file opens in the one file viewer, once per file name.
  void ConfigurationFilesOpenInTheViewer() {
    WriteConfig(true);
    auto form = Started(WithFake());
    QVERIFY(form);
    TMessageAnswerer answerer;
    THtmlPage page;
    // One page written to two files with different names.
    page.Head("plova", "engineer", "05.03.2024 14:07:09", "", "Pressure sensor");
    page.Heading(0, "Pressure sensor");
    page.CommentSection("Remarks", {"note"});
    page.End();
    const fs::path folder = fs::path(std::getenv("HOME")) / "configs";
    fs::create_directories(folder);
    for (const char* name : {"pressure.cvdcf", "flow.cvdcf"}) SafeWriteFile(folder / name, page.Text());

    auto viewers = [&] { return form->findChildren<THtmlViewForm*>(); };
    // The first configuration file creates the viewer with one tab.
    form->OpenFile((folder / "pressure.cvdcf").string());
    QCOMPARE(viewers().size(), 1);
    THtmlViewForm* viewer = viewers().front();
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->Tabs()->count(), 1);
    // The tab holds the page as written, line for line.
    QCOMPARE(viewer->DocumentLines(0), page.Lines());
    // The same name again adds no tab; another file adds one, captioned by its name without the
    // suffix.
    form->OpenFile((folder / "pressure.cvdcf").string());
    form->OpenFile((folder / "flow.cvdcf").string());
    QCOMPARE(viewers().size(), 1);
    QCOMPARE(viewer->Tabs()->count(), 2);
    QCOMPARE(viewer->Tabs()->tabText(1), QString("flow"));

    // Closed, it is freed; the next file makes a new one.
    viewer->close();
    // A closed viewer is deleted, which QTRY waits for.
    QTRY_VERIFY(viewers().isEmpty());
    form->OpenFile((folder / "flow.cvdcf").string());
    QCOMPARE(viewers().size(), 1);
    QCOMPARE(viewers().front()->Tabs()->count(), 1);

    // A file that cannot be read is reported and opens nothing new.
    form->OpenFile((folder / "missing.cvdcf").string());
    // One message for the unreadable file, and the open viewer keeps its one tab.
    QCOMPARE(gEvents.size(), 1);
    QCOMPARE(viewers().front()->Tabs()->count(), 1);
  }
};

// Expands to the main function that runs this test class.
PLOVA_UI_TEST_MAIN(TMainFormTest)
#include "MainFormTest.moc"
