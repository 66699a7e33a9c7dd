// The recording manager in the main window, driven without a human: files
// opened through the open dialog, the unsaved-recordings question on close,
// failed saves, the reference dialog, and the save-check form on its own.
// Every file dialog and message is answered from inside its event loop.
#include "UiTestMain.h"

#include "base/ApplicationConfig.h"
#include "base/IniList.h"
#include "base/Texts.h"
#include "recording/DeviceLogArrays.h"
#include "recording/Recording.h"
#include "recording/RecordingFileReader.h"
#include "recording/RecordingFileWriter.h"
#include "recording/RecordingManager.h"
#include "ui/common/MessageDialog.h"
#include "ui/main/ExplorerFrame.h"
#include "ui/main/MainForm.h"
#include "ui/recording/QtRecordingManager.h"
#include "ui/recording/RecordingDialogs.h"
#include "ui/recording/ReferenzForm.h"
#include "ui/recording/SaveCheckForm.h"

#include <QAction>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QMenu>

#include <fstream>

using namespace plova;
namespace fs = std::filesystem;

namespace {

// "msg:<text>" for each message dialog, followed by "list:<line>" for each
// line below it.
QStringList gEvents;

QString Msg(int id) { return "msg:" + QString::fromLatin1(GetText(id)); }

// Notes every message dialog and answers Yes where it is offered, else OK.
class TMessageAnswerer {
public:
  TMessageAnswerer() {
    QObject::connect(&FTimer, &QTimer::timeout, [] {
      auto* form = qobject_cast<TOvraMessageForm*>(QApplication::activeModalWidget());
      if (!form || !form->isVisible()) return;
      gEvents << "msg:" + form->findChild<QLabel*>("MessageLabel")->text();
      if (auto* list = form->findChild<QListWidget*>("ListBox"))
        for (int i = 0; i < list->count(); ++i) gEvents << "list:" + list->item(i)->text();
      form->Press(form->ShownButtons() & mb::Yes ? mr::Yes : mr::Ok);
    });
    FTimer.start(5);
  }

private:
  QTimer FTimer;
};

// Answers the next file dialog with text typed into its name field (an
// empty text cancels), after check has looked at it.
void AnswerFileDialog(const QString& text, std::function<void(QFileDialog*)> check = {}) {
  test::WhenModal<QFileDialog>([text, check = std::move(check)](QFileDialog* d) {
    if (check) check(d);
    if (text.isEmpty()) {
      d->reject();
      return;
    }
    // Typing into the name field drops the list's selection only while the
    // field has the focus, which an offscreen window never gives it.
    d->findChild<QListView*>("listView")->selectionModel()->clearSelection();
    d->findChild<QLineEdit*>("fileNameEdit")->setText(text);
    // A question of the dialog's own (replace an existing file?) is a
    // fault here: it is noted and refused.
    QTimer::singleShot(200, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        gEvents << "file dialog asked:" + box->text();
        box->reject();
      }
    });
    static_cast<QDialog*>(d)->accept();  // the dialog's own checks run
    // A dialog that refused the answer must not stay waiting.
    if (d->isVisible()) d->reject();
  });
}

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// A small recording file as the recording code writes it.
void WriteRecording(const fs::path& file, const std::string& channelName = "") {
  TRecording r;
  r.RecordingSource = kSourceDevice;
  r.SetShape({.ChannelCount = 2, .RecordCount = 20});
  for (int c = 0; c < r.ChannelCount(); ++c) {
    auto& ch = r.Channel(c);
    ch.DeviceName = "Ch" + std::to_string(c);
    ch.CustomName = channelName;
    for (int i = 0; i < r.RecordCount(); ++i) ch.Values[static_cast<size_t>(i)] = 100 * c + i;
  }
  r.LeftYAxis = 1;
  r.ResetView();
  TRecordingFileWriter::Save(r, file);
}

std::string ChannelNameIn(const fs::path& file) {
  return TRecordingFileReader::ReadFile(file)->Channel(0).CustomName;
}

using test::RunUntil;

QStringList ExplorerLines(QWidget* form) {
  QStringList lines;
  auto* list = form->findChild<TExplorerFrame*>()->RecordingList();
  for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text().section(' ', 1).trimmed();
  return lines;
}

QAction* Item(QWidget* form, const char* name) { return form->findChild<QAction*>(name); }

} // namespace

class TRecordingWindowsTest : public QObject {
  Q_OBJECT

  fs::path FOldCwd;
  fs::path FDir;
  std::unique_ptr<TMainForm> FForm;

  TQtRecordingManager& Recordings() { return dynamic_cast<TQtRecordingManager&>(FForm->Recordings()); }
  TRecordingManager& Manager() { return Recordings().Manager(); }

  // A started main window with the real manager.
  bool Start() {
    {
      TApplicationConfig c;
      c.Load();
      c.SetLanguage("en");
      if (!c.Save(true)) return false;
    }
    TMainFormOptions options;
    options.MakeRecordings = [](TIniList& settings, QWidget* window) -> std::unique_ptr<TRecordingManagerApi> {
      return std::make_unique<TQtRecordingManager>(settings, window);
    };
    FForm = std::make_unique<TMainForm>(std::move(options));
    FForm->show();
    return RunUntil([&] { return FForm->Started(); });
  }

  // Opens files through the open dialog, all in one answer.
  void OpenThroughDialog(const QStringList& names) {
    QString text;
    for (const QString& n : names) text += "\"" + n + "\" ";
    AnswerFileDialog(text, [this](QFileDialog* d) { d->setDirectory(Q(FDir)); });
    Item(FForm.get(), "x06xOpenMenuItem")->trigger();
  }

  // Two recordings opened from files, both with unsaved changes.
  void OpenTwoChanged() {
    WriteRecording(FDir / "a.cvrf");
    WriteRecording(FDir / "b.cvrf");
    OpenThroughDialog({"a.cvrf", "b.cvrf"});
    for (int i = 0; i < 2; ++i) {
      Manager().Get(i)->Channel(0).CustomName = "edited";
      Manager().Get(i)->IsSaved = false;
    }
  }

private slots:
  void init() {
    gEvents.clear();
    SelectLanguage("en");
    FOldCwd = fs::current_path();
    FDir = fs::path(qgetenv("HOME").toStdString()) / QTest::currentTestFunction();
    if (QTest::currentDataTag()) FDir /= QString(QTest::currentDataTag()).replace(' ', '_').toStdString();
    fs::create_directories(FDir);
    QVERIFY(Start());
  }

  void cleanup() {
    // Whatever a test left open goes without questions.
    if (FForm)
      for (int i = 0; i < Manager().Count(); ++i) Manager().Get(i)->IsSaved = true;
    FForm.reset();
    // Opening a file makes its folder the current one.
    fs::current_path(FOldCwd);
  }

  void OpenedRecordingIsListedAndMenusOpen() {
    WriteRecording(FDir / "good.cvrf");
    {
      std::ofstream bad(FDir / "bad.cvrf", std::ios::binary);
      bad << "not a recording";
    }
    QVERIFY(!MenuOf("x14xViewMenuItem")->isEnabled());
    QString title, filters;
    TMessageAnswerer answerer;
    AnswerFileDialog("\"good.cvrf\" \"bad.cvrf\"", [&](QFileDialog* d) {
      title = d->windowTitle();
      filters = d->nameFilters().join(";;");
      d->setDirectory(Q(FDir));
    });
    Item(FForm.get(), "x06xOpenMenuItem")->trigger();
    QCOMPARE(title, QString::fromLatin1(GetText(301)));
    QCOMPARE(filters, QString("CV Recording (*.cvrf *.qrf);;Legacy files (*.vdr *.cur *.pro)"));

    // The damaged file is reported by name; the good one opens all the same.
    QCOMPARE(gEvents.value(0), "msg:" + QString::fromLatin1(GetText(7)).replace("%s", Q(FDir / "bad.cvrf")));
    QCOMPARE(Manager().Count(), 1);
    QCOMPARE(ExplorerLines(FForm.get()), QStringList{"good.cvrf"});
    for (const char* m : {"x14xViewMenuItem", "x32xGraphicMenuItem", "x49xEditMenuItem"})
      QVERIFY2(MenuOf(m)->isEnabled(), m);
    QVERIFY(Item(FForm.get(), "x07xSaveMenuItem")->isEnabled());
    QVERIFY(FForm->findChild<QFrame*>("GraphicFrame")->isVisible());

    // Opening it again only makes it current; closing it lists it first
    // among the recent files.
    FForm->OpenFile((FDir / "good.cvrf").string());
    QCOMPARE(Manager().Count(), 1);
    Item(FForm.get(), "x11xCloseMenuItem")->trigger();
    QCOMPARE(Manager().Count(), 0);
    QVERIFY(ExplorerLines(FForm.get()).isEmpty());
    QVERIFY(!MenuOf("x14xViewMenuItem")->isEnabled());
    emit FForm->findChild<QMenu*>("x05xFileMenuItem")->aboutToShow();
    QCOMPARE(Item(FForm.get(), "RecentFile1Item")->text(), QString("1.  good.cvrf"));
    Item(FForm.get(), "RecentFile1Item")->trigger();
    QCOMPARE(ExplorerLines(FForm.get()), QStringList{"good.cvrf"});
  }

  // A recording downloaded for the workstation is named after its device
  // entry and number, with "-1" while a file of that name lies in the
  // current folder; it has no file yet, so Save asks, proposing the name.
  void DownloadedRecordingTakesItsEntryName() {
    fs::current_path(FDir);
    TDeviceLogArrays log;
    log.Name = "Recording 3";
    log.Number = 3;
    log.Records = 4;
    log.Channels.resize(1);
    log.Channels[0].HiRange = 100;
    log.Channels[0].Values = {1, 2, 3, 4};
    Recordings().AddDeviceRecording(log, "OVRA-TH 000815", FForm.get());
    QCOMPARE(ExplorerLines(FForm.get()), QStringList{"Recording 3-00003.cvrf"});
    QVERIFY(!Manager().Current()->HasFileName);
    WriteRecording(FDir / "Recording 3-00003.cvrf");
    Recordings().AddDeviceRecording(log, "OVRA-TH 000815", FForm.get());
    QCOMPARE(ExplorerLines(FForm.get()), (QStringList{"Recording 3-00003.cvrf", "Recording 3-00003-1.cvrf"}));
    QString proposed;
    AnswerFileDialog("", [&](QFileDialog* d) { proposed = d->findChild<QLineEdit*>("fileNameEdit")->text(); });
    Item(FForm.get(), "x07xSaveMenuItem")->trigger();
    QVERIFY2(proposed.startsWith("Recording 3-00003-1"), qPrintable(proposed));
  }

  void UnsavedRecordingsAreAskedAbout_data() {
    QTest::addColumn<bool>("byWindowClose");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("openAfter");
    QTest::newRow("close all, without saving") << false << int(TUnsavedChoice::CloseWithoutSaving) << 0;
    QTest::newRow("close all, cancel") << false << int(TUnsavedChoice::Cancel) << 2;
    QTest::newRow("window, without saving") << true << int(TUnsavedChoice::CloseWithoutSaving) << 0;
    QTest::newRow("window, cancel") << true << int(TUnsavedChoice::Cancel) << 2;
  }
  void UnsavedRecordingsAreAskedAbout() {
    QFETCH(bool, byWindowClose);
    QFETCH(int, choice);
    QFETCH(int, openAfter);
    OpenTwoChanged();
    QStringList listed;
    test::WhenModal<TSaveCheckForm>([&](TSaveCheckForm* f) {
      for (int i = 0; i < f->CheckList()->count(); ++i) listed << f->CheckList()->item(i)->text();
      f->Choose(TUnsavedChoice(choice));
    });
    if (byWindowClose) {
      QCOMPARE(FForm->close(), openAfter == 0);
    } else {
      Item(FForm.get(), "x12xCloseAllMenuItem")->trigger();
    }
    QCOMPARE(listed, (QStringList{Q(FDir / "a.cvrf"), Q(FDir / "b.cvrf")}));
    QCOMPARE(FForm->isVisible(), !byWindowClose || openAfter > 0);
    // Closing without saving closes everything (the window's own close
    // leaves the recordings to the window's end); nothing is written.
    if (!byWindowClose) QCOMPARE(Manager().Count(), openAfter);
    if (openAfter > 0) QVERIFY(!Manager().Get(0)->IsSaved);
    QCOMPARE(ChannelNameIn(FDir / "a.cvrf"), std::string());
    QCOMPARE(ChannelNameIn(FDir / "b.cvrf"), std::string());
  }

  void SaveAndCloseSavesOnlyTheCheckedRecordings() {
    OpenTwoChanged();
    test::WhenModal<TSaveCheckForm>([](TSaveCheckForm* f) {
      f->CheckList()->item(1)->setCheckState(Qt::Unchecked);
      QTest::keyClick(f->CheckList(), Qt::Key_Return);
    });
    Item(FForm.get(), "x12xCloseAllMenuItem")->trigger();
    QCOMPARE(Manager().Count(), 0);
    QCOMPARE(ChannelNameIn(FDir / "a.cvrf"), std::string("edited"));
    QCOMPARE(ChannelNameIn(FDir / "b.cvrf"), std::string());
  }

  void FailedSaveKeepsTheRecordingOpen_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");  // relative to the test folder
    QTest::addColumn<bool>("saved");
    QTest::newRow("save as, new name") << "x08xSaveAsMenuItem"
                                       << "renamed.cvrf" << true;
    QTest::newRow("save as, missing folder") << "x08xSaveAsMenuItem"
                                             << "missing/renamed.cvrf" << false;
    QTest::newRow("save as, folder is a file") << "x08xSaveAsMenuItem"
                                               << "a.cvrf/renamed.cvrf" << false;
    QTest::newRow("close and save, folder gone") << "x11xCloseMenuItem"
                                                 << "" << false;
    QTest::newRow("save, folder gone") << "x07xSaveMenuItem"
                                       << "" << false;
  }
  void FailedSaveKeepsTheRecordingOpen() {
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(bool, saved);
    const fs::path original = FDir / "sub" / "a.cvrf";
    fs::create_directories(original.parent_path());
    WriteRecording(original);
    WriteRecording(FDir / "a.cvrf");
    FForm->OpenFile(original.string());
    QCOMPARE(Manager().Count(), 1);
    TRecording* r = Manager().Current();
    r->Channel(0).CustomName = "edited";
    r->IsSaved = false;
    fs::current_path(FOldCwd);
    if (target.isEmpty()) fs::remove_all(original.parent_path());

    const fs::path chosen = FDir / target.toStdString();
    QString proposedDir, proposedName;
    if (!target.isEmpty())
      AnswerFileDialog(Q(chosen), [&](QFileDialog* d) {
        proposedDir = d->directory().absolutePath();
        proposedName = d->findChild<QLineEdit*>("fileNameEdit")->text();
      });
    TMessageAnswerer answerer;
    Item(FForm.get(), command.toLatin1().constData())->trigger();

    QCOMPARE(Manager().Count(), 1);
    QCOMPARE(Manager().Current(), r);
    if (!target.isEmpty()) {
      // The dialog starts at the recording's own name, without extension.
      QCOMPARE(proposedDir, Q(original.parent_path()));
      QCOMPARE(proposedName, QString("a"));
    }
    if (saved) {
      QVERIFY(gEvents.isEmpty());
      QVERIFY(r->IsSaved);
      QCOMPARE(r->FileName, chosen);
      QCOMPARE(ChannelNameIn(chosen), std::string("edited"));
      QVERIFY(ExplorerLines(FForm.get()).value(0).endsWith("renamed.cvrf"));
      return;
    }
    const fs::path failed = target.isEmpty() ? original : chosen;
    QStringList expected;
    if (command == "x11xCloseMenuItem") expected << Msg(9).replace("%s", Q(original));
    expected << Msg(18) << "list:" + Q(failed);
    QCOMPARE(gEvents.mid(0, expected.size()), expected);
    QVERIFY(!r->IsSaved);
    QCOMPARE(r->FileName, original);
    QVERIFY(!fs::exists(chosen) || fs::is_directory(chosen));
    const QStringList lines = ExplorerLines(FForm.get());
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].endsWith("a.cvrf"));
    QTRY_VERIFY(!FForm->findChild<QLabel*>("RecordingChangedLabel")->text().isEmpty());
  }

  void ReferenceDialogMakesAndAppliesTheReference() {
    WriteRecording(FDir / "a.cvrf");
    WriteRecording(FDir / "ref.cvrf", "Pressure");
    OpenThroughDialog({"a.cvrf", "ref.cvrf"});
    QCOMPARE(Manager().Count(), 2);
    bool linksBefore[3] = {}, linksAfter[3] = {};
    QString shown;
    test::WhenModal<TReferenzForm>([&](TReferenzForm* f) {
      const char* links[3] = {"x2xCurrentRecordLinkLabel", "x17xSetCurrentRecordLinkLabel",
                              "x18xSetAllRecordLinkLabel"};
      for (int k = 0; k < 3; ++k) linksBefore[k] = f->findChild<QLabel*>(links[k])->isEnabled();
      // A disabled link does nothing.
      QTest::mouseClick(f->findChild<QLabel*>(links[2]), Qt::LeftButton, {}, QPoint(3, 3));
      QTest::mouseClick(f->findChild<QLabel*>(links[0]), Qt::LeftButton, {}, QPoint(3, 3));
      shown = f->ReferenceFileLabel()->text();
      for (int k = 0; k < 3; ++k) linksAfter[k] = f->findChild<QLabel*>(links[k])->isEnabled();
      f->OptionList()->item(4)->setCheckState(Qt::Checked);  // designation
      f->OpeningBox()->setChecked(true);
      QTest::mouseClick(f->findChild<QLabel*>(links[2]), Qt::LeftButton, {}, QPoint(3, 3));
      QTest::mouseClick(f->findChild<QLabel*>("OkLabel"), Qt::LeftButton, {}, QPoint(3, 3));
    });
    Item(FForm.get(), "x58xReferenceMenuItem")->trigger();

    // Nothing is the reference at first: only "make reference" can run.
    QCOMPARE((std::vector<bool>(linksBefore, linksBefore + 3)), (std::vector<bool>{true, false, false}));
    // The current recording became it: applying to all others can run.
    QCOMPARE(shown, Q(FDir / "ref.cvrf"));
    QCOMPARE((std::vector<bool>(linksAfter, linksAfter + 3)), (std::vector<bool>{false, false, true}));
    QCOMPARE(Manager().Reference(), Manager().Get(1));
    QCOMPARE(Manager().Get(0)->Channel(0).CustomName, std::string("Pressure"));
    QVERIFY(!Manager().Get(0)->IsSaved);
    QVERIFY(Manager().UseReferenceWhileOpening);
    TIniList& s = FForm->Config().Settings();
    s.SelectSection("ReferenceSettings");
    QCOMPARE(s.GetString("Filename", ""), (FDir / "ref.cvrf").string());
    QVERIFY(s.GetBool("CustomName", false));
    QVERIFY(!s.GetBool("TimeSettings", true));
  }

  // The form on its own: texts, plain names, and the keys.
  void SaveCheckFormKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("choice");
    QTest::newRow("enter saves") << int(Qt::Key_Return) << int(TUnsavedChoice::SaveAndClose);
    QTest::newRow("escape cancels") << int(Qt::Key_Escape) << int(TUnsavedChoice::Cancel);
  }
  void SaveCheckFormKeys() {
    QFETCH(int, key);
    QFETCH(int, choice);
    TSaveCheckForm form({"<b>x</b>.cvrf", "b.cvrf"});
    QCOMPARE(form.findChild<QLabel*>("x0xHeaderLabel")->text(), QString::fromLatin1(GetText(145)));
    QVERIFY(form.findChild<QLabel*>("x1xSaveAndCloseLabel")->text().contains(QString::fromLatin1(GetText(146))));
    QVERIFY(form.findChild<QLabel*>("x2xCloseWithoutSavingLabel")->text().contains(QString::fromLatin1(GetText(147))));
    QCOMPARE(form.CheckList()->item(0)->text(), QString("<b>x</b>.cvrf"));
    QCOMPARE(form.Checked(), (std::vector<bool>{true, true}));
    form.open();
    QTest::keyClick(form.CheckList(), Qt::Key(key));
    QVERIFY(!form.isVisible());
    QCOMPARE(int(form.Choice()), choice);
  }

  void FiltersFromTheTextTables_data() {
    QTest::addColumn<QByteArray>("text");  // Latin-1
    QTest::addColumn<QString>("filters");
    QTest::newRow("one") << QByteArray("CV Recording(*.cvrf)|*.cvrf") << "CV Recording (*.cvrf)";
    QTest::newRow("two, blanks after semicolons")
        << QByteArray("CV Aufnahme(*.cvrf; *.qrf)|*.cvrf; *.qrf|\xc4ltere Formate (*.vdr)|*.vdr")
        << QString::fromLatin1("CV Aufnahme (*.cvrf *.qrf);;\xc4ltere Formate (*.vdr)");
    QTest::newRow("caption without patterns") << QByteArray("Text file|*.*") << "Text file (*.*)";
    QTest::newRow("odd part left over") << QByteArray("Text file|*.*|Other") << "Text file (*.*)";
  }
  void FiltersFromTheTextTables() {
    QFETCH(QByteArray, text);
    QFETCH(QString, filters);
    QCOMPARE(QtNameFilters(text.toStdString()), filters);
  }

private:
  QAction* MenuOf(const char* name) { return FForm->findChild<QMenu*>(name)->menuAction(); }
};

PLOVA_UI_TEST_MAIN(TRecordingWindowsTest)
#include "RecordingWindowsTest.moc"
