// Texts from control names, clickable labels, the dialog look and the entry
// checks.
#include "UiTestMain.h"

#include "base/Errors.h"
#include "base/FormatSettings.h"
#include "base/Texts.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/EntryChecks.h"
#include "ui/common/MenuMnemonics.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/RadioGroup.h"
#include "ui/common/UiLanguage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace plova;

namespace {

// Shows the id it was asked for, so every control's text names its id.
std::string IdText(int id) { return "T" + std::to_string(id); }

// Builds the expected item texts for a ranged control by passing each id through IdText, so
// Ids({107, 108}) gives "T107", "T108".
QStringList Ids(std::initializer_list<int> ids) {
  QStringList out;
  for (int id : ids) out << QString::fromStdString(IdText(id));
  return out;
}

// Creates a widget owned by parent and names it, because ApplyTexts reads a control's text id from
// its object name; the parent deletes it at the end of the test.
template <class W>
W* Make(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
}

} // namespace

// Each private slot is a Qt test, and each slot ending in _data supplies the rows for the slot of
// the same name without that suffix.
class TApplyTextsTest : public QObject {
  Q_OBJECT
private slots:
  // Resets the language before each test, so a test that selects German does not leave German
  // texts for the next one.
  void init() { SelectLanguage("en"); }

  // A menu entry's Alt key: a free letter starting a word, else any free
  // letter; literal ampersands stay literal.
  void MnemonicsPickAFreeLetter_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("used");
    QTest::addColumn<QString>("expected");
    // "used" holds the letters already taken in lower case; a capital in the caption counts as the
    // same letter, so "File" with nothing used takes F.
    QTest::newRow("first letter") << "File" << "" << "&File";
    QTest::newRow("next word") << "Save as..." << "s" << "Save &as...";
    // S and a are both taken and no other word start is left, so the first free letter, v, is
    // marked.
    QTest::newRow("any letter") << "Save all" << "sa" << "Sa&ve all";
    QTest::newRow("upper case taken") << "Extras" << "e" << "E&xtras";
    QTest::newRow("umlaut") << QString::fromUtf8("Geräte") << "g" << QString::fromUtf8("G&eräte");
    // The literal ampersand is doubled so it stays visible, and J starts the next word with a free
    // letter.
    QTest::newRow("ampersand") << "Tom & Jerry" << "t" << "Tom && &Jerry";
    // With no letter in the caption, the text comes back unchanged.
    QTest::newRow("no letter left") << "..." << "" << "...";
  }
  void MnemonicsPickAFreeLetter() {
    QFETCH(QString, caption);
    QFETCH(QString, used);
    QFETCH(QString, expected);
    QCOMPARE(WithMnemonic(caption, used), expected);
  }

  // A bar's menus and their entries each get letters of their own; a
  // letter the text marks itself is kept, entries without a text-table
  // name are left alone.
  void MenuBarGetsItsMnemonics() {
    QWidget window;
    auto* bar = new QMenuBar(&window);
    auto* file = bar->addMenu("File");
    file->setObjectName("x1xFileMenu");
    auto* format = bar->addMenu("Format");
    format->setObjectName("x2xFormatMenu");
    // This entry already marks O itself, so O counts as taken when the other entries of the same
    // menu get their letters.
    QAction* given = file->addAction("&Options");
    given->setObjectName("x3xOptionsItem");
    QAction* open = file->addAction("Open");
    open->setObjectName("x4xOpenItem");
    file->addSeparator();
    // Has no object name and so no text-table name, which is why it keeps its text without a
    // letter.
    QAction* recent = file->addAction("1.  a.cvrf");
    AssignMenuMnemonics(bar);
    QCOMPARE(file->title(), "&File");
    // F is taken by File in the same bar, so Format gets its next free letter.
    QCOMPARE(format->title(), "F&ormat");
    QCOMPARE(given->text(), "&Options");
    // O is held by Options in this menu, so Open falls back to its next letter, p.
    QCOMPARE(open->text(), "O&pen");
    QCOMPARE(recent->text(), "1.  a.cvrf");
    // A second pass must neither move nor add a letter, since the texts now carry their own marks.
    AssignMenuMnemonics(bar);  // once given, a letter stays
    QCOMPARE(open->text(), "O&pen");
  }

  // Qt's own words (key names, file dialog texts) follow the language.
  void QtWordsFollowTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("del");
    // The short name of month 12, compared against what QLocale gives after the language switch.
    QTest::addColumn<QString>("december");  // as a file dialog dates a file
    QTest::newRow("German") << "de" << "Strg+O" << "Entf" << "Dez.";
    QTest::newRow("French") << "fr" << "Ctrl+O" << "Suppr" << "d\u00e9c.";
    QTest::newRow("English") << "en" << "Ctrl+O" << "Del" << "Dec";
  }
  void QtWordsFollowTheLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, open);
    QFETCH(QString, del);
    QFETCH(QString, december);
    // Switches both the program's texts and Qt's own translations, which the default QLocale and
    // the native key names then reflect.
    SelectUiLanguage(language.toStdString());
    QCOMPARE(QLocale().monthName(12, QLocale::ShortFormat), december);
    QCOMPARE(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText), open);
    QCOMPARE(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText), del);
    QCOMPARE(CurrentLanguage(), LanguageFromCode(language.toStdString()));
    // Restores English before the next row runs.
    SelectUiLanguage("en");
  }

  void ParsesNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("hasLast");
    QTest::addColumn<int>("last");
    // Names have the form x, number, x, then optionally a second number and x for a range; a
    // leading zero is accepted, so 05 reads as 5.
    QTest::newRow("caption") << "x05xFileMenuItem" << true << 5 << false << 0;
    QTest::newRow("short") << "x5xOpen" << true << 5 << false << 0;
    QTest::newRow("range") << "x10x12xFormatBox" << true << 10 << true << 12;
    QTest::newRow("two x only") << "xx" << false << 0 << false << 0;
    QTest::newRow("no second x") << "x12Label" << false << 0 << false << 0;
    // An empty number between the two x makes the name invalid, and so do letters inside the first
    // number or a capital X.
    QTest::newRow("empty number") << "xxLabel" << false << 0 << false << 0;
    QTest::newRow("not a number") << "x1ax2xBox" << false << 0 << false << 0;
    QTest::newRow("upper case X") << "X5xOpen" << false << 0 << false << 0;
    // After the second x, text that is not a number followed by x gives no range, as "BoxMax" here
    // and "2" without a closing x in the next rows show.
    QTest::newRow("role with x, no range") << "x3xBoxMax" << true << 3 << false << 0;
    QTest::newRow("at most 4 characters") << "x1x2" << true << 1 << false << 0;
    QTest::newRow("no third x") << "x1x2Box" << true << 1 << false << 0;
  }
  void ParsesNames() {
    QFETCH(QString, name);
    const TTextName n = ParseTextName(name.toStdString());
    // QTEST compares against the column of that name in the current row; for an invalid name only
    // Valid is checked.
    QTEST(n.Valid, "valid");
    if (!n.Valid) return;
    QTEST(n.First, "first");
    QTEST(n.HasLast, "hasLast");
    if (n.HasLast) QTEST(n.Last, "last");
  }

  // Base 100 is added to every id, so x05x yields 105 and shows as "T105"; controls of each kind
  // take the text in their own property (title, text, items).
  void FillsEveryKindOfControl() {
    QWidget window;
    auto* bar = new QMenuBar(&window);
    auto* fileMenu = bar->addMenu("designed");
    fileMenu->setObjectName("x05xFileMenuItem");
    auto* open = fileMenu->addAction("designed");
    open->setObjectName("x06xOpenMenuItem");
    auto* label = Make<QLabel>(&window, "x1xNameLabel");
    auto* button = Make<QPushButton>(&window, "x2xOkButton");
    auto* check = Make<QCheckBox>(&window, "x3xWithDateBox");
    auto* radio = Make<QRadioButton>(&window, "x4xOtherButton");
    auto* group = Make<QGroupBox>(&window, "x20xFrameGroup");
    // A range x7x9x fills the group with three items, 107 to 109, and leaves none selected.
    auto* modes = Make<TRadioGroup>(&window, "x7x9xModeGroup");
    auto* formats = Make<QComboBox>(&window, "x10x12xFormatBox");
    // These four designed items are replaced by the three of the range 10 to 12.
    formats->addItems({"old 1", "old 2", "old 3", "old 4"});
    auto* list = Make<QListWidget>(&window, "x13x14xChannelList");
    list->addItem("old");
    // A single number on a list control leaves it empty rather than holding its designed item.
    auto* noRange = Make<QComboBox>(&window, "x15xUnitBox");
    noRange->addItem("old");
    auto* untouched1 = Make<QLabel>(&window, "xx");
    untouched1->setText("designed");
    auto* untouched2 = Make<QLabel>(&window, "x12Label");
    untouched2->setText("designed");
    // A frame that applies its own texts: neither it nor its children change.
    auto* frame = Make<QWidget>(&window, "x30xOwnFrame");
    // Marks the frame as one that applies its own texts, so the walk skips it and every child
    // under it.
    MarkOwnTextBase(frame);
    auto* inner = Make<QLabel>(frame, "x1xInnerLabel");
    inner->setText("designed");
    // A plain container is walked into.
    auto* panel = Make<QWidget>(&window, "MainPanel");
    // The unnamed panel is entered, so its named child is filled like a top-level control.
    auto* deep = Make<QLabel>(panel, "x16xDeepLabel");

    ApplyTexts(&window, 100, IdText);

    QCOMPARE(fileMenu->title(), "T105");
    QCOMPARE(open->text(), "T106");
    QCOMPARE(label->text(), "T101");
    QCOMPARE(button->text(), "T102");
    QCOMPARE(check->text(), "T103");
    QCOMPARE(radio->text(), "T104");
    QCOMPARE(group->title(), "T120");
    QCOMPARE(modes->Items(), Ids({107, 108, 109}));
    QCOMPARE(modes->ItemIndex(), -1);
    QCOMPARE(formats->count(), 3);
    QCOMPARE(formats->itemText(0), "T110");
    QCOMPARE(formats->itemText(2), "T112");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), "T114");
    QCOMPARE(noRange->count(), 0);
    QCOMPARE(untouched1->text(), "designed");
    QCOMPARE(untouched2->text(), "designed");
    QCOMPARE(inner->text(), "designed");
    QCOMPARE(deep->text(), "T116");
  }

  // The main table itself: the main window's base and a list in base 0.
  void UsesTheMainTable() {
    QWidget window;
    auto* open = Make<QLabel>(&window, "x5xOpen");
    auto* formats = Make<QComboBox>(&window, "x10x12xFormatBox");
    // With no lookup given, the main text table is used; base 66 plus id 5 is expected to read
    // "File".
    ApplyTexts(&window, 66);
    QCOMPARE(open->text(), "File");
    ApplyTexts(&window, 0);
    QCOMPARE(formats->count(), 3);
    // With base 0, the range items are the main table's texts 10 to 12.
    for (int i = 0; i < 3; ++i) QCOMPARE(formats->itemText(i), QString::fromLatin1(GetText(10 + i)));
  }

  // Language texts may hold "<" and ">": a caption is never read as markup.
  void CaptionsArePlainText() {
    QWidget window;
    auto* label = Make<QLabel>(&window, "x1xLabel");
    // Returns markup for every id, to prove the label is set to plain text and shows the tags
    // literally.
    ApplyTexts(&window, 0, [](int) { return std::string("<b>a</b>"); });
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), "<b>a</b>");
  }

  void NormalisesLabelCaptions_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    // Normalising drops single hotkey ampersands, turns && into one &, trims surrounding blanks
    // and pads with two spaces on each side, so an empty caption becomes four spaces.
    QTest::newRow("hotkey") << "&OK" << "  OK  ";
    QTest::newRow("blanks") << "   Cancel " << "  Cancel  ";
    QTest::newRow("literal ampersand") << "Save && Close" << "  Save & Close  ";
    QTest::newRow("already normal") << "  Next  " << "  Next  ";
    QTest::newRow("empty") << "" << "    ";
  }
  void NormalisesLabelCaptions() {
    QFETCH(QString, caption);
    QTEST(QString::fromStdString(NormaliseLabelCaption(caption.toStdString())), "expected");
  }

  void CommandLabelsTakeLibraryTexts() {
    SelectLanguage("de");
    QWidget window;
    auto* yesAll = Make<QLabel>(&window, "YesToAllLabel");
    auto* apply = Make<QLabel>(&window, "ApplyLabel");
    auto* other = Make<QLabel>(&window, "SearchLabel");
    other->setText("&Search ");
    // Labels whose name maps to a library text take it in the current language (German here); any
    // other label keeps its own caption, normalised, and every label gets the pointing-hand
    // cursor.
    StyleClickableLabels({yesAll, apply, other});
    QCOMPARE(yesAll->text(), "  Alle Ja  ");
    QCOMPARE(apply->text(), QString::fromUtf8("  Übernehmen  "));
    QCOMPARE(other->text(), "  Search  ");
    QCOMPARE(yesAll->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(ClickableLabelLibText("CommentLabel"), lib::Remarks);
    // -1 means the name has no library text.
    QCOMPARE(ClickableLabelLibText("OkButton"), -1);
  }

  // The click comes on release inside the label, and only then.
  void LabelClicksOnReleaseInside() {
    QWidget window;
    auto* label = Make<QLabel>(&window, "OkLabel");
    label->resize(60, 20);
    int clicks = 0;
    // Registers a callback that runs on a left-button release inside the label; a press alone only
    // marks the label as pressed.
    OnLabelClick(label, [&] { ++clicks; });
    window.show();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(IsLabelPressed(label));
    QCOMPARE(clicks, 0);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!IsLabelPressed(label));
    QCOMPARE(clicks, 1);
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    // The release falls outside the 60 by 20 label, so it does not count as a click.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(500, 5));
    QCOMPARE(clicks, 1);
    // A right-button click never runs the callback.
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(clicks, 1);
  }

  void DialogLookNeedsMainPanel() {
    QWidget bare;
    try {
      StyleDialogWindow(&bare);
      QFAIL("no error for a window without MainPanel");
    } catch (const EOvraError& e) {
      // Without a child named MainPanel the styling throws, and the message names that
      // requirement.
      QCOMPARE(std::string(e.what()), "DefaultWindow needs a \"MainPanel\"");
    }
    QWidget window;
    Make<QWidget>(&window, "MainPanel");
    SetApplicationTitle("PLOVA");
    StyleDialogWindow(&window);
    // The title is the application title with one leading space, and a layout is installed on the
    // window.
    QCOMPARE(window.windowTitle(), " PLOVA");
    QVERIFY(window.layout() != nullptr);
  }

  void FailedEntryIsMarkedAndReported() {
    SelectLanguage("de");
    QWidget window;
    auto* edit = Make<QLineEdit>(&window, "ValueEdit");
    auto* other = Make<QLineEdit>(&window, "OtherEdit");
    // The layout holds both edits so that focus can move between them in the shown window.
    new QVBoxLayout(&window);
    window.layout()->addWidget(edit);
    window.layout()->addWidget(other);
    window.show();
    other->setFocus();
    const TFormatSettings fs = TFormatSettings::ForLanguage("de");

    edit->setText("40000");
    QString shown;
    // Registered before the check, because the message dialog runs modally inside it; the handler
    // reads the text, verifies an icon is shown, and presses Ok to end it.
    test::WhenModal<TOvraMessageForm>([&](TOvraMessageForm* form) {
      shown = form->findChild<QLabel*>("MessageLabel")->text();
      QVERIFY(!form->findChild<QLabel*>("IconImage")->pixmap().isNull());
      form->Press(mr::Ok);
    });
    // 40000 exceeds the 32767 limit, so the check fails, the German message is shown, the field
    // turns yellow and focus moves to it from the other edit.
    QVERIFY(!CheckFixValueForField(edit, 0, 2, true, fs));
    QCOMPARE(shown, QString::fromUtf8("Der eingegebene Wert darf nicht größer sein als 32767."));
    QCOMPARE(edit->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xA0));
    QCOMPARE(window.focusWidget(), edit);

    edit->setText("32767");
    // A value at the limit passes and the field's background returns to white.
    QVERIFY(CheckFixValueForField(edit, 0, 2, true, fs));
    QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::white));
  }

  void ListNeedsASelectionUnlessHidden() {
    SelectLanguage("en");
    QWidget window;
    auto* list = Make<QComboBox>(&window, "UnitBox");
    list->addItems({"a", "b"});
    // Index -1 means no entry is selected although the list holds items.
    list->setCurrentIndex(-1);
    QString shown;
    test::WhenModal<TOvraMessageForm>([&](TOvraMessageForm* form) {
      shown = form->findChild<QLabel*>("MessageLabel")->text();
      form->Press(mr::Ok);
    });
    QVERIFY(!CheckListSelected(list));
    QCOMPARE(shown, "You have not selected an entry from the list.");
    // A hidden list passes the check whatever its selection.
    list->hide();
    QVERIFY(CheckListSelected(list));
    list->show();
    list->setCurrentIndex(1);
    QVERIFY(CheckListSelected(list));
  }
};

PLOVA_UI_TEST_MAIN(TApplyTextsTest)
#include "ApplyTextsTest.moc"
