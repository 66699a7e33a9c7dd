// The message dialog, the prompt box and the progress window, driven without
// a human: labels are clicked and keys pressed programmatically, and every
// modal dialog is ended from inside its own event loop.
#include "UiTestMain.h"

#include "base/Texts.h"
#include "ui/common/FilenameInputForm.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/ProgressForm.h"
#include "ui/common/WindowPlacement.h"
#include "ui/common/PromptBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScreen>

using namespace plova;

namespace {

// Collects the object names of the labels in the form's child named BottomPanel that would be
// visible once the form is shown. isVisibleTo answers even before the form is on screen, so the
// caller can check a dialog that was never opened.
QStringList ShownLabels(const QWidget* form) {
  QStringList names;
  for (const QLabel* l : form->findChild<QWidget*>("BottomPanel")->findChildren<QLabel*>())
    if (l->isVisibleTo(form)) names << l->objectName();
  return names;
}

} // namespace

class TDialogsTest : public QObject {
  Q_OBJECT
private slots:
  // Qt Test runs init before every test function. This puts English back after ProgressAborts
  // switches to German, so text checks in later tests do not depend on run order.
  void init() { SelectLanguage("en"); }

  // Every command label answers its own result code.
  void ButtonsAnswerTheirResult_data() {
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<QString>("label");
    QTest::newRow("yes") << (mb::Yes | mb::No) << mr::Yes << "YesLabel";
    QTest::newRow("no") << (mb::Yes | mb::No) << mr::No << "NoLabel";
    QTest::newRow("ok") << mb::Ok << mr::Ok << "OkLabel";
    QTest::newRow("cancel") << (mb::Ok | mb::Cancel) << mr::Cancel << "CancelLabel";
    QTest::newRow("abort") << (mb::Abort | mb::Retry | mb::Ignore) << mr::Abort << "AbortLabel";
    QTest::newRow("retry") << (mb::Abort | mb::Retry | mb::Ignore) << mr::Retry << "RetryLabel";
    QTest::newRow("ignore") << (mb::Abort | mb::Retry | mb::Ignore) << mr::Ignore << "IgnoreLabel";
    QTest::newRow("all") << (mb::All | mb::Cancel) << mr::All << "AllLabel";
    QTest::newRow("no to all") << (mb::NoToAll | mb::YesToAll) << mr::NoToAll << "NoToAllLabel";
    QTest::newRow("yes to all") << (mb::NoToAll | mb::YesToAll) << mr::YesToAll << "YesToAllLabel";
  }
  // open() shows the form without a nested event loop, so the click can be sent straight away. The
  // click at 3,3 lands inside the label, and it must hide the form and leave the clicked code as
  // its result.
  void ButtonsAnswerTheirResult() {
    QFETCH(unsigned, buttons);
    QFETCH(int, press);
    QFETCH(QString, label);
    TOvraMessageForm form("Message", "", TMsgIcon::Question, buttons);
    form.open();
    QLabel* target = form.ButtonLabel(press);
    QVERIFY(target);
    QCOMPARE(target->objectName(), label);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), press);
  }

  // Help is a shown label whose click leaves the form open, so Press(mr::Cancel) closes it before
  // the second case.
  void HelpDoesNothingAndEmptySetShowsOk() {
    TOvraMessageForm help("Message", "", TMsgIcon::None, mb::Help | mb::Cancel);
    help.open();
    QTest::mouseClick(help.findChild<QLabel*>("HelpLabel"), Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(help.isVisible());
    help.Press(mr::Cancel);

    // A button set of 0 falls back to Ok alone. The label text carries two spaces on each side of
    // the word.
    TOvraMessageForm empty("Message", "", TMsgIcon::Information, 0);
    QCOMPARE(empty.ShownButtons(), mb::Ok);
    QCOMPARE(ShownLabels(&empty), QStringList{"OkLabel"});
    QCOMPARE(empty.findChild<QLabel*>("OkLabel")->text(), "  OK  ");
  }

  void EnterAndEscapeOnlyPressShownButtons_data() {
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");  // mr::None: the dialog stays open
    QTest::newRow("enter ok") << (mb::Ok | mb::Cancel) << int(Qt::Key_Return) << mr::Ok;
    QTest::newRow("keypad enter ok") << mb::Ok << int(Qt::Key_Enter) << mr::Ok;
    QTest::newRow("escape cancel") << (mb::Ok | mb::Cancel) << int(Qt::Key_Escape) << mr::Cancel;
    QTest::newRow("enter without ok") << (mb::Yes | mb::No) << int(Qt::Key_Return) << mr::None;
    QTest::newRow("escape without cancel") << (mb::Yes | mb::No) << int(Qt::Key_Escape) << mr::None;
    QTest::newRow("escape on a lone ok") << mb::Ok << int(Qt::Key_Escape) << mr::Ok;
  }
  // Each row sends one key to the open form. With mr::None expected, the form must still be
  // visible. Otherwise it must be hidden with that result, so a lone Ok also answers Escape, while
  // Enter and Escape do nothing when Yes and No are the only buttons shown.
  void EnterAndEscapeOnlyPressShownButtons() {
    QFETCH(unsigned, buttons);
    QFETCH(int, key);
    QFETCH(int, result);
    TOvraMessageForm form("Message", "Caption", TMsgIcon::Warning, buttons);
    form.open();
    QTest::keyClick(&form, Qt::Key(key));
    QCOMPARE(form.isVisible(), result == mr::None);
    if (result != mr::None) QCOMPARE(form.result(), result);
  }

  // Through the modal path: the time-out ends the dialog with its result.
  void TimeOutEndsWithItsResult() {
    // Nothing presses a button here, so ShowMessageDialog blocks until the 50 ms time-out. It
    // returns mr::Ignore even though only Ok and Cancel are shown.
    TMessageOptions options;
    options.TimeoutMs = 50;
    options.TimeoutResult = mr::Ignore;
    QCOMPARE(ShowMessageDialog("Waiting", "", TMsgIcon::Information, mb::Ok | mb::Cancel, options), mr::Ignore);
  }

  void ShowsOutsideTextPlainWithListAndHeader() {
    TMessageOptions options;
    // The list items carry markup and a byte escape. The second item is compared with a UTF-8
    // literal, so this checks the conversion of list text as well as its plain display.
    options.List = {"line <i>1</i>", "line\xB6 2"};
    TOvraMessageForm form("Device says <b>hi</b> & bye", "", TMsgIcon::Error, mb::Ok, options);
    auto* message = form.findChild<QLabel*>("MessageLabel");
    // With plain text format, the tags and the ampersand are shown literally instead of being read
    // as rich text.
    QCOMPARE(message->textFormat(), Qt::PlainText);
    QCOMPARE(message->text(), "Device says <b>hi</b> & bye");
    auto* list = form.findChild<QListWidget*>("ListBox");
    QVERIFY(list);
    // The list box is checked at a fixed height of 100 while holding two items.
    QCOMPARE(list->height(), 100);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), QString::fromUtf8("line¶ 2"));
    // An empty caption hides the top panel. The caption "Header" below shows it.
    QVERIFY(!form.findChild<QWidget*>("TopPanel")->isVisibleTo(&form));
    // The title is compared with its leading space, both here and in the prompt box test.
    QCOMPARE(form.windowTitle(), " PLOVA");
    // Command labels take the colour of the band they sit on.
    QCOMPARE(form.ButtonLabel(mr::Ok)->palette().color(QPalette::Window),
             form.findChild<QWidget*>("BottomPanel")->palette().color(QPalette::Window));

    TOvraMessageForm withCaption("Message", "Header", TMsgIcon::None, mb::Ok);
    QVERIFY(withCaption.findChild<QWidget*>("TopPanel")->isVisibleTo(&withCaption));
    QVERIFY(!withCaption.findChild<QLabel*>("ListBox"));
  }

  void StaysInsideTheWorkArea() {
    TMessageOptions options;
    // The requested position lies far left of and far below any screen. The frame must still end
    // up wholly inside the screen's available geometry.
    options.Position = TScreenPoint{-500, 100000};
    TOvraMessageForm form("Message", "", TMsgIcon::None, mb::Ok, options);
    form.open();
    const QRect area = form.screen()->availableGeometry();
    QVERIFY(area.contains(form.frameGeometry()));
    form.Press(mr::Ok);
  }

  // A window's frame is moved inside the area, and shrunk where it is
  // larger, never below its minimum size.
  void FitInsideKeepsTheFrameOnScreen_data() {
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("expected");
    // The area is 0,0 1280x800; the frame has a 1-pixel border and a title
    // bar of 24.
    QTest::newRow("inside") << QRect(100, 100, 400, 300) << QSize(0, 0) << QRect(100, 100, 400, 300);
    // The frame bottom would be 700 + 560 + 1 = 1261, past 800. It is moved up so it ends at 800,
    // giving y = 800 - 1 - 560 = 239. x stays at 100 because 100 - 1 + 762 fits in 1280.
    QTest::newRow("below the screen") << QRect(100, 700, 760, 560) << QSize(0, 0) << QRect(100, 239, 760, 560);
    // The frame left is -21 and its top is -25. Both are pushed to 0, which puts the client at x =
    // 0 + 1 and y = 0 + 25.
    QTest::newRow("over the top") << QRect(-20, 0, 400, 300) << QSize(0, 0) << QRect(1, 25, 400, 300);
    // The frame would be 1442 by 986. It is shrunk to the area, leaving 1280 - 2 = 1278 by 800 -
    // 26 = 774 for the client, which is still above the 640 by 380 minimum.
    QTest::newRow("larger than the screen") << QRect(0, 0, 1440, 960) << QSize(640, 380) << QRect(1, 25, 1278, 774);
    // A minimum width of 2000 beats the area. The width grows to 2000 although it overflows, and
    // the position is still moved to 1,25.
    QTest::newRow("minimum wins") << QRect(0, 0, 100, 100) << QSize(2000, 100) << QRect(1, 25, 2000, 100);
  }
  void FitInsideKeepsTheFrameOnScreen() {
    QFETCH(QRect, client);
    QFETCH(QSize, minimum);
    QFETCH(QRect, expected);
    QCOMPARE(FitInside(client, QMargins(1, 25, 1, 1), QRect(0, 0, 1280, 800), minimum), expected);
  }

  // The progress window opens over its parent, inside the screen even when
  // the parent sits at the screen's bottom edge.
  void ProgressWindowOpensInsideTheScreen() {
    QWidget parent;
    const QRect area = parent.screen()->availableGeometry();
    // The parent ends 10 pixels above the area's bottom, so a window placed over it would cross
    // the bottom edge unless its placement is corrected.
    parent.setGeometry(area.left(), area.bottom() - 60, 300, 50);
    parent.show();
    TOvraProgressForm form(&parent);
    // With the second argument true the current bar is shown as well as the total bar;
    // ProgressBarsFollowSteps shows false hiding it.
    form.Start("Download", true, true);
    QVERIFY(area.contains(form.frameGeometry()));
    form.Finish();
  }

  void MessageBoxMapsPlatformFlags() {
    unsigned shown = 0;
    // WhenModal must be registered before the blocking call. The callback runs once a modal form
    // of that type is up, and records the buttons that the platform flags became before pressing
    // one.
    test::WhenModal<TOvraMessageForm>([&](TOvraMessageForm* form) {
      shown = form->ShownButtons();
      form->Press(mr::Retry);
    });
    // The platform flag RetryCancel must map to the Retry and Cancel buttons, and the pressed
    // Retry comes back as the box's result.
    QCOMPARE(ShowMessageBox("Again?", "", mbf::RetryCancel | mbf::IconExclamation), mr::Retry);
    QCOMPARE(shown, mb::Retry | mb::Cancel);

    test::WhenModal<TOvraMessageForm>([&](TOvraMessageForm* form) {
      shown = form->ShownButtons();
      QTest::keyClick(form, Qt::Key_Escape);
    });
    // Escape on a Yes/No/Cancel box answers Cancel because Cancel is among the shown buttons.
    QCOMPARE(ShowMessageBox("Save?", "", mbf::YesNoCancel | mbf::IconQuestion), mr::Cancel);
    QCOMPARE(shown, mb::Yes | mb::No | mb::Cancel);
  }

  void PromptOkHandsBackTheEntry() {
    std::string text = "old name";
    QString title;
    bool masked = true;
    test::WhenModal<TOvraPromptBox>([&](TOvraPromptBox* box) {
      title = box->windowTitle();
      masked = box->Edit()->echoMode() == QLineEdit::Password;
      // The entry is set as UTF-8 and accepted with Return, which makes ShowPromptBox return true
      // and overwrite text.
      box->Edit()->setText(QString::fromUtf8("Größe"));
      QTest::keyClick(box->Edit(), Qt::Key_Return);
    });
    QVERIFY(ShowPromptBox("", "Rename", "New name:", false, text));
    // The literal is split because "e" is a hex digit and would otherwise join the last escape.
    // The expected string has one byte per accented letter, so the entry does not come back in the
    // UTF-8 it was typed in.
    QCOMPARE(text, std::string("Gr\xF6\xDF" "e"));
    QCOMPARE(title, " PLOVA");
    QVERIFY(!masked);
  }

  void PromptCancelRestoresTheStartingText() {
    std::string text = "secret";
    bool masked = false;
    test::WhenModal<TOvraPromptBox>([&](TOvraPromptBox* box) {
      masked = box->Edit()->echoMode() == QLineEdit::Password;
      box->Edit()->setText("typed");
      QTest::keyClick(box->Edit(), Qt::Key_Escape);
    });
    // A true fourth argument switches the edit to password echo. Escape makes the call return
    // false and leaves text exactly as passed in, whatever was typed.
    QVERIFY(!ShowPromptBox("Password", "", "Password:", true, text));
    QCOMPARE(text, std::string("secret"));
    QVERIFY(masked);

    test::WhenModal<TOvraPromptBox>([&](TOvraPromptBox* box) {
      box->Edit()->setText("typed");
      // Clicking the cancel label must behave like Escape: the call returns false and the starting
      // text is kept.
      QTest::mouseClick(box->findChild<QLabel*>("CancelLabel"), Qt::LeftButton, {}, QPoint(3, 3));
    });
    QVERIFY(!ShowPromptBox("", "", "Name:", false, text));
    QCOMPARE(text, std::string("secret"));
  }

  void ProgressBarsFollowSteps() {
    TOvraProgressForm form;
    form.Start("Download", false, true);
    QVERIFY(form.isVisible());
    QVERIFY(form.Running());
    QVERIFY(!form.CurrentBar()->isVisibleTo(&form));
    // The bar runs 0 to 1000 and the first argument counts from zero. Step 4 of 10 is shown as
    // 5/10, giving 500, and step 0 of 3 gives 1000/3, cut to 333.
    form.SetTotal(4, 10, "5 of 10");
    QCOMPARE(form.TotalBar()->value(), 500);
    form.SetTotal(0, 3, "1 of 3");
    QCOMPARE(form.TotalBar()->value(), 333);
    form.SetTotal(7, 0, "still");  // n = 0: only the label changes
    QCOMPARE(form.TotalBar()->value(), 333);
    QCOMPARE(form.TotalLabel()->text(), "still");
    // A new Start resets the total bar to 0 and, with the second argument true, shows the current
    // bar.
    form.Start("Again", true, true);
    QCOMPARE(form.TotalBar()->value(), 0);
    QVERIFY(form.CurrentBar()->isVisibleTo(&form));
    form.SetCurrent(1, 2, "half");
    // Index 1 of 2 is the last step, so (1 + 1) * 1000 / 2 = 1000.
    QCOMPARE(form.CurrentBar()->value(), 1000);
    form.Finish();
    QVERIFY(!form.isVisible());
  }

  void ProgressAborts_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("label") << "label";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close") << "close";
  }
  void ProgressAborts() {
    QFETCH(QString, how);
    // German is chosen so the aborting text can be checked in that language. init restores English
    // for the next test.
    SelectLanguage("de");
    TOvraProgressForm form;
    int calls = 0;
    form.OnAbort = [&] { ++calls; };
    form.Start("Suche", true, true);
    form.SetTotal(0, 10, "1");
    auto abort = [&] {
      if (how == "label") QTest::mouseClick(form.AbortLabel(), Qt::LeftButton, {}, QPoint(3, 3));
      else if (how == "escape") QTest::keyClick(&form, Qt::Key_Escape);
      else form.close();
    };
    // A click on the abort label, Escape and a window close must each lead to the same aborting
    // state. That state has OnAbort called once, Running false, the label text replaced and the
    // abort label hidden.
    abort();
    QVERIFY(form.Aborting());
    QVERIFY(!form.Running());
    QCOMPARE(calls, 1);
    QCOMPARE(form.TotalLabel()->text(), "wird abgebrochen...");
    QVERIFY(!form.AbortLabel()->isVisibleTo(&form));
    // The aborting state is entered once; a close refused while running
    // leaves the window on screen until the caller ends the work.
    QVERIFY(form.isVisible() || how != "close");
    // A second Escape while already aborting must not call OnAbort again. The final close then
    // succeeds and hides the window.
    QTest::keyClick(&form, Qt::Key_Escape);
    QCOMPARE(calls, 1);
    form.close();
    QVERIFY(!form.isVisible());
  }

  void EscapeNeedsTheAbortLabel() {
    TOvraProgressForm form;
    // With both flags false there is no abort label, so Escape leaves the work running.
    // ShowEscHint only shows a hint label.
    form.Start("Transfer", false, false);
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.Aborting());
    form.ShowEscHint();
    QVERIFY(form.findChild<QLabel*>("EscHintLabel")->isVisibleTo(&form));
    form.Finish();
  }

  // The naming dialog: presets with the digits of the number, the free
  // input's insert commands, the preview and the answer codes.
  void FilenameTemplateDialog() {
    // A fixed time makes the time part of every preview predictable.
    const TDateTime when = EncodeDateTime(2024, 3, 5, 14, 7, 9);
    TFilenameInputForm form("Log", 7, when);
    // The digits choice pads the number: 4 digits turn 7 into 0007 in the preview. The preset box
    // has five entries, the last being free input, which reveals the free input group.
    QCOMPARE(form.PresetBox()->count(), 5);
    QCOMPARE(form.PresetBox()->itemText(4), QString("free input"));
    QVERIFY(form.FreeInputGroup()->isHidden());
    QCOMPARE(form.PreviewLabel()->text(), QString("Log_7_2024-03-05_140709"));
    form.ChooseDigits(4);
    form.ChoosePreset(1);
    QCOMPARE(form.TemplateEdit()->text(), QString("%Nr:4_%Name_%Date_%Time"));
    QCOMPARE(form.PreviewLabel()->text(), QString("0007_Log_2024-03-05_140709"));
    // Switching to free input keeps the preset's template in the edit so it can be changed
    // further.
    form.ChoosePreset(4);
    QVERIFY(!form.FreeInputGroup()->isHidden());
    QCOMPARE(form.TemplateEdit()->text(), QString("%Nr:4_%Name_%Date_%Time"));
    // Inserting a macro already in the template removes the earlier one and appends it after an
    // underscore, moving %Name to the end.
    form.InsertMacro("%Name");
    QCOMPARE(form.TemplateEdit()->text(), QString("%Nr:4_%Date_%Time_%Name"));
    form.ClearTemplate();
    form.InsertMacro("%Time");
    form.InsertNumber();
    QCOMPARE(form.PreviewLabel()->text(), QString("140709_0007"));
    // Pattern translates the template's macros into pattern codes. %Time becomes hour, minute and
    // second at two digits each, and the number carries the chosen 4 digits.
    QCOMPARE(form.Pattern(), std::string("%hh:2%mm:2%ss:2_%#:4"));

    test::WhenModal<TFilenameInputForm>([](TFilenameInputForm* f) { f->accept(); });
    // Accepting unchanged gives code 0. The name appears as %n in the pattern rather than as
    // literal text, and number 2 gets a single digit.
    TFilenamePatternAnswer ok = FilenamePatternDialog("SomeName", 2, when);
    QCOMPARE(ok.Code, 0);
    QCOMPARE(ok.Pattern, std::string("%n_%#:1_%YYYY-%MM:2-%DD:2_%hh:2%mm:2%ss:2"));
    test::WhenModal<TFilenameInputForm>([](TFilenameInputForm* f) {
      f->ClearTemplate();
      f->accept();
    });
    // Accepting with an empty template answers code 2, while rejecting answers code 1 with an
    // empty pattern.
    QCOMPARE(FilenamePatternDialog("SomeName", 2, when).Code, 2);
    test::WhenModal<TFilenameInputForm>([](TFilenameInputForm* f) { f->reject(); });
    TFilenamePatternAnswer cancelled = FilenamePatternDialog("SomeName", 2, when);
    QCOMPARE(cancelled.Code, 1);
    QVERIFY(cancelled.Pattern.empty());
  }
};

PLOVA_UI_TEST_MAIN(TDialogsTest)
#include "DialogsTest.moc"
