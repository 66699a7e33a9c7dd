// The graph's dialogs driven without a human: the graph settings with their
// tabs, range limits and the visible-channel rule, the scale settings, the
// saved views (save, list, apply, rename, reorder, delete, and a saved view
// after a save/open round trip), the remark dialog's entry checks, the
// remark list's check marks and the picture window's file and clipboard.
// Every message and prompt is answered from inside its own event loop.
#include "UiTestMain.h"

#include "base/FormatSettings.h"
#include "base/Texts.h"
#include "recording/Recording.h"
#include "recording/RecordingFileReader.h"
#include "recording/RecordingFileWriter.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/PromptBox.h"
#include "ui/graph/GraphDialogs.h"
#include "ui/graph/PictureForm.h"
#include "ui/graph/RemarkListForm.h"
#include "ui/graph/RemarkToolForm.h"
#include "ui/graph/ScaleSettingsForm.h"
#include "ui/graph/SettingsForm.h"
#include "ui/graph/SnapshotForm.h"
#include "ui/graph/SnapshotListForm.h"
#include "view/GraphicView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <fstream>
#include <memory>

using namespace plova;
namespace fs = std::filesystem;

namespace {

// Three channels of 50 records, values 100·c + i, full and current range
// 0 … 1000; time stamps one second apart from firstStamp when asked.
std::unique_ptr<TRecording> MakeRecording(bool stamps = false, uint32_t firstStamp = 0) {
  // Each call builds a fresh recording, so a test may change channels, views and remarks freely;
  // for example channel 2, record 49 holds 200 + 49 = 249, well inside the 0 … 1000 range.
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = kSourceDevice;
  r->SetShape({.ChannelCount = 3, .RecordCount = 50, .HasTimeStamps = stamps});
  for (int c = 0; c < r->ChannelCount(); ++c) {
    auto& ch = r->Channel(c);
    ch.DeviceName = "Ch" + std::to_string(c);
    ch.ColorIndex = c;
    ch.FullLoRange = ch.CurrentLoRange = 0;
    ch.FullHiRange = ch.CurrentHiRange = 1000;
    for (int i = 0; i < r->RecordCount(); ++i) ch.Values[static_cast<size_t>(i)] = 100 * c + i;
  }
  // Stamps are written only when the shape asked for them; firstStamp 300000000 gives stamps
  // 300000000 … 300000049.
  if (stamps)
    for (int i = 0; i < r->RecordCount(); ++i)
      r->TimeBase->TimeStamps[static_cast<size_t>(i)] = firstStamp + static_cast<uint32_t>(i);
  // The axis fields act as channel bit sets: 1 puts channel 0 on the left axis, and
  // OkAppliesTheTabs expects 4 once channel 2 is checked for the right axis.
  r->LeftYAxis = 1;
  r->ResetView();
  return r;
}

// The text of the next message dialog (answered with OK), or "" when none
// appears.
class TNextMessage {
public:
  // The handler is registered before the action that shows the message, and it runs inside that
  // dialog's own event loop, so the object must be created before that call.
  TNextMessage() {
    test::WhenModal<TOvraMessageForm>([this](TOvraMessageForm* form) {
      // Finds the text by the object name MessageLabel; a renamed label leaves findChild without a
      // result.
      FText = form->findChild<QLabel*>("MessageLabel")->text();
      // Pressing OK ends the modal loop, so the call that raised the message returns to the test.
      form->Press(mr::Ok);
    });
  }
  // Read this only after the call that shows the message has returned; before that it is still
  // empty.
  QString Text() const { return FText; }

private:
  QString FText;
};

// Looks up a text id in the current language, as Latin-1, so it compares equal to what the dialogs
// display.
QString Text(int id) { return QString::fromLatin1(GetText(id)); }

void SetText(QLineEdit* edit, const char* text) { edit->setText(QString::fromLatin1(text)); }

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TGraphDialogsTest : public QObject {
  Q_OBJECT
private slots:
  // Runs before every test and every data row, so English texts such as "Unnamed" and "1-2-5
  // resolution" compare as written, even after a test switches to German.
  void init() { SelectLanguage("en"); }

  // A legend entry opens its channel's tab, the time entry and an axis the
  // general tab.
  void SettingsOpenOnTheAskedTab_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("tab");
    // Channel c sits on tab c + 1, behind the general tab; -1 and -2 both choose tab 0.
    QTest::newRow("first channel") << 0 << 1;
    QTest::newRow("last channel") << 2 << 3;
    QTest::newRow("time entry") << -1 << 0;
    QTest::newRow("axis") << -2 << 0;
  }
  void SettingsOpenOnTheAskedTab() {
    QFETCH(int, channel);
    QFETCH(int, tab);
    auto r = MakeRecording();
    // The second argument picks the starting tab: a channel number, -1 for the time entry or -2
    // for an axis.
    TSettingsForm form(*r, channel, TFormatSettings{});
    // One general tab plus one tab for each of the three channels.
    QCOMPARE(form.Tabs()->count(), 4);
    QCOMPARE(form.Tabs()->currentIndex(), tab);
    QCOMPARE(form.Tabs()->tabText(0), Text(txt::GraphSettingsGeneral));
    // A channel tab is titled with the DeviceName that MakeRecording gave the channel.
    QCOMPARE(form.Tabs()->tabText(3), QString("Ch2"));
  }

  // The full range keeps ten raw steps and stays inside ±10^9.
  void FullRangeIsLimited_data() {
    QTest::addColumn<QString>("lo");
    QTest::addColumn<QString>("hi");
    QTest::addColumn<int>("storedLo");
    QTest::addColumn<int>("storedHi");
    // 500 … 505 spans only 5 raw steps, so hi is raised to 500 + 10 = 510; the reversed row ends
    // the same way.
    QTest::newRow("narrow") << "500" << "505" << 500 << 510;
    QTest::newRow("reversed") << "500" << "100" << 500 << 510;
    // hi cannot go past 10^9, so lo is lowered to 10^9 − 10; at the bottom hi is raised to −10^9 +
    // 10 instead.
    QTest::newRow("at the top") << "1000000000" << "1000000000" << 999999990 << 1000000000;
    QTest::newRow("at the bottom") << "-1000000000" << "-1000000000" << -1000000000 << -999999990;
    QTest::newRow("wide") << "-20" << "3000" << -20 << 3000;
  }
  void FullRangeIsLimited() {
    QFETCH(QString, lo);
    QFETCH(QString, hi);
    QFETCH(int, storedLo);
    QFETCH(int, storedHi);
    auto r = MakeRecording();
    // ChannelPage takes a channel number, not a tab index, so page 1 here is tab 2.
    TSettingsForm form(*r, 1, TFormatSettings{});
    form.ChannelPage(1).FullLo->setText(lo);
    form.ChannelPage(1).FullHi->setText(hi);
    // OK checks every entry and writes it; Accepted means all the checks passed.
    form.OkLabelClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(r->Channel(1).FullLoRange, storedLo);
    QCOMPARE(r->Channel(1).FullHiRange, storedHi);
  }

  // OK writes names, ranges, look, visibility and the axis sets.
  void OkAppliesTheTabs() {
    auto r = MakeRecording();
    TSettingsForm form(*r, 0, TFormatSettings{});
    const auto& p = form.ChannelPage(2);
    // The surrounding spaces are trimmed away, giving "Pressure".
    SetText(p.CustomName, " Pressure ");
    // A line break is stored as CR LF, as the comparison below shows.
    p.Comment->setPlainText("first\nsecond");
    SetText(p.CurrentLo, "100");
    SetText(p.CurrentHi, "300");
    p.Color->setCurrentIndex(7);
    p.Style->setCurrentIndex(2);
    // Clearing Active on channel 0 is written as Visible = false.
    form.ChannelPage(0).Active->setChecked(false);
    // Item 2 is channel 2, so the right axis set becomes 1 << 2 = 4.
    form.RightAxisList()->item(2)->setCheckState(Qt::Checked);
    // Combo index 0 is the time axis, and index k is channel k − 1.
    form.XAxisCombo()->setCurrentIndex(2);  // channel 1
    form.OkLabelClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const auto& ch = r->Channel(2);
    QCOMPARE(ch.CustomName, std::string("Pressure"));
    QCOMPARE(ch.Comment, std::string("first\r\nsecond"));
    QCOMPARE(ch.CurrentLoRange, 100);
    QCOMPARE(ch.CurrentHiRange, 300);
    QCOMPARE(ch.ColorIndex, 7);
    QCOMPARE(ch.Style, 2);
    QVERIFY(!r->Channel(0).Visible);
    QCOMPARE(r->RightYAxis, 4u);
    QCOMPARE(r->XAxisIndex, 1);
    // Applying the settings marks the recording as unsaved.
    QVERIFY(!r->IsSaved);
  }

  // The min/max controls exist only for recordings with min/max values.
  void MinMaxSettings() {
    // A recording without min/max values hides both the table combo and each channel's box.
    auto plain = MakeRecording();
    TSettingsForm without(*plain, 0, TFormatSettings{});
    QVERIFY(without.MinMaxCombo()->isHidden());
    QVERIFY(without.ChannelPage(0).MinMax->isHidden());

    auto r = std::make_unique<TRecording>();
    r->RecordingSource = kSourceDevice;
    // Only the shape flag matters here; the values stay unfilled.
    r->SetShape({.ChannelCount = 2, .RecordCount = 20, .HasMinMaxValues = true});
    // The combo offers indexes 0 … 2 and opens on the stored 2.
    r->ShowTableMinMax = 2;
    r->ResetView();
    TSettingsForm form(*r, 0, TFormatSettings{});
    QVERIFY(!form.MinMaxCombo()->isHidden());
    QVERIFY(!form.ChannelPage(1).MinMax->isHidden());
    QCOMPARE(form.MinMaxCombo()->count(), 3);
    QCOMPARE(form.MinMaxCombo()->currentIndex(), 2);
    form.MinMaxCombo()->setCurrentIndex(1);
    form.ChannelPage(1).MinMax->setChecked(true);
    form.OkLabelClick();
    // Only channel 1's box was checked, so channel 0 keeps ShowMinMax false.
    QCOMPARE(r->ShowTableMinMax, 1);
    QVERIFY(r->Channel(1).ShowMinMax);
    QVERIFY(!r->Channel(0).ShowMinMax);
  }

  // An axis list offers only channels that are drawn and not the X axis.
  void AxisListsFollowActiveAndXAxis() {
    auto r = MakeRecording();
    // -2 opens the form on the general tab, where the axis lists are.
    TSettingsForm form(*r, -2, TFormatSettings{});
    // Row c of the left axis list belongs to channel c; a channel the list cannot offer has its
    // item disabled.
    auto enabled = [&](int c) { return bool(form.LeftAxisList()->item(c)->flags() & Qt::ItemIsEnabled); };
    QVERIFY(enabled(0) && enabled(1) && enabled(2));
    // Index 1 makes channel 0 the X axis; together with channel 2 made inactive, only channel 1
    // stays offered, and the list changes without pressing OK.
    form.XAxisCombo()->setCurrentIndex(1);
    form.ChannelPage(2).Active->setChecked(false);
    QVERIFY(!enabled(0) && enabled(1) && !enabled(2));
  }

  // Only the X axis channel left active: text 214, the dialog stays open and
  // nothing is written.
  void NoChannelBesidesTheXAxisIsRefused() {
    auto r = MakeRecording();
    // The view text taken before the form opens proves afterwards that the refusal wrote nothing.
    const std::string before = r->ViewSettingsText();
    TSettingsForm form(*r, -2, TFormatSettings{});
    // With channel 0 as the X axis and channels 1 and 2 inactive, no channel is left to draw
    // against it.
    form.XAxisCombo()->setCurrentIndex(1);
    form.ChannelPage(1).Active->setChecked(false);
    form.ChannelPage(2).Active->setChecked(false);
    TNextMessage message;
    form.OkLabelClick();
    QCOMPARE(message.Text(), Text(txt::NoChannelVisible));
    // The dialog was never closed, so result() keeps QDialog's starting value, Rejected.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(r->ViewSettingsText(), before);
    // MakeRecording's recording starts as saved, and the refused OK leaves it that way.
    QVERIFY(r->IsSaved);
  }

  // An invalid entry keeps its tab when another tab is chosen, and OK goes
  // back to it.
  void InvalidEntryKeepsItsTab() {
    auto r = MakeRecording();
    TSettingsForm form(*r, 1, TFormatSettings{});
    // "12x" cannot be read as a number.
    SetText(form.ChannelPage(1).CurrentHi, "12x");
    {
      TNextMessage message;
      // Leaving the tab checks its entries: the message appears and the form returns to the faulty
      // tab.
      form.Tabs()->setCurrentIndex(0);
      QVERIFY(!message.Text().isEmpty());
    }
    // Tab 2 holds channel 1's page.
    QCOMPARE(form.Tabs()->currentIndex(), 2);
    // 2000000000 still fits in an int, so it is the 10^9 limit that refuses it, not an overflow.
    SetText(form.ChannelPage(1).CurrentHi, "2000000000");  // beyond 10^9
    {
      TNextMessage message;
      // OK runs the same check and also returns to the faulty tab without closing.
      form.OkLabelClick();
      QVERIFY(!message.Text().isEmpty());
    }
    QCOMPARE(form.Tabs()->currentIndex(), 2);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    // Once the entry is valid, the tab change goes through and no message appears.
    SetText(form.ChannelPage(1).CurrentHi, "900");
    form.Tabs()->setCurrentIndex(0);
    QCOMPARE(form.Tabs()->currentIndex(), 0);
  }

  // The time range shown is the time range stored: OK without a change keeps
  // the view, for plain records, dated stamps and stamps without a clock.
  void TimeRangeSurvivesOk_data() {
    QTest::addColumn<bool>("stamps");
    QTest::addColumn<uint>("firstStamp");
    QTest::addColumn<int>("sampleRate");
    // Stamped rows use sample rate 0; the dated row starts from a non-zero stamp, the time-span
    // row from 0.
    QTest::newRow("records") << false << 0u << 1000;
    QTest::newRow("date and time") << true << 300000000u << 0;
    QTest::newRow("time spans") << true << 0u << 0;
  }
  void TimeRangeSurvivesOk() {
    QFETCH(bool, stamps);
    QFETCH(uint, firstStamp);
    QFETCH(int, sampleRate);
    auto r = MakeRecording(stamps, firstStamp);
    r->SampleRate = sampleRate;
    // Pre-trigger records and SetupTimeBase shape the time base that the form converts from and
    // back to.
    r->PreTriggerCount = 5;
    r->SetupTimeBase();
    // The view covers records 10 … 30, given as record times.
    r->SetViewRange(r->RecordTime(10), r->RecordTime(30));
    const int lo = r->TimeBase->LoRange, hi = r->TimeBase->HiRange;
    // German format settings make the shown time text go through that format and back on OK.
    TSettingsForm form(*r, -1, TFormatSettings::ForLanguage("de"));
    // The date box shows only for stamps that start from a non-zero first stamp, which is the
    // "date and time" row.
    QCOMPARE(form.WithDateBox()->isVisibleTo(&form), stamps && firstStamp != 0);
    form.OkLabelClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(r->TimeBase->LoRange, lo);
    QCOMPARE(r->TimeBase->HiRange, hi);
  }

  void ScaleSettingsStartFromAndStoreTheView() {
    // Raster 3 and together = true must show up in the dialog as indexes 3 and 1.
    int raster = 3;
    bool together = true;
    int shownRaster = -1, shownTogether = -1;
    QString lastGrade;
    // The handler records what the dialog shows, changes both combos and presses OK, all inside
    // the dialog's loop.
    test::WhenModal<TScaleSettingsForm>([&](TScaleSettingsForm* form) {
      shownRaster = form->RasterCombo()->currentIndex();
      shownTogether = form->TogetherCombo()->currentIndex();
      // Item 4 is the last raster grade in the combo.
      lastGrade = form->RasterCombo()->itemText(4);
      form->RasterCombo()->setCurrentIndex(4);
      form->TogetherCombo()->setCurrentIndex(0);
      ClickLabel(form->findChild<QLabel*>("OkLabel"));
    });
    // true means the dialog was accepted; the chosen raster 4 and together = false (index 0) are
    // written back.
    QVERIFY(EditScaleSettings(nullptr, raster, together));
    QCOMPARE(shownRaster, 3);
    QCOMPARE(shownTogether, 1);
    QCOMPARE(lastGrade, QString("1-2-5 resolution"));
    QCOMPARE(raster, 4);
    QVERIFY(!together);
    // The combo is changed and then the dialog is rejected, so the caller's values must not
    // change.
    test::WhenModal<TScaleSettingsForm>([](TScaleSettingsForm* form) {
      form->RasterCombo()->setCurrentIndex(0);
      form->reject();
    });
    QVERIFY(!EditScaleSettings(nullptr, raster, together));
    QCOMPARE(raster, 4);
  }

  // Save a view, list it, apply, describe, rename, reorder and delete.
  void SavedViewsAreListedAppliedAndEdited() {
    auto r = MakeRecording();
    // The view text before any change, which the first saved view must store as its data.
    const std::string first = r->ViewSettingsText();
    test::WhenModal<TSnapshotForm>([](TSnapshotForm* form) {
      // A blank name is stored as the "unnamed" text.
      form->NameEdit()->setText("   ");
      form->DescriptionMemo()->setPlainText("line 1\nline 2");
      form->OkLabelClick();
    });
    // Accepting stores a view and marks the recording as unsaved.
    QVERIFY(SaveViewDialog(nullptr, *r));
    QVERIFY(!r->IsSaved);
    // Hiding channel 1 makes the second saved view differ from the first.
    r->Channel(1).Visible = false;
    // The form is used without its own loop: OkLabelClick stores the view directly.
    TSnapshotForm second(*r);
    second.NameEdit()->setText(" Zoomed ");
    second.OkLabelClick();
    QCOMPARE(r->SnapshotCamera().Count(), 2);
    QCOMPARE(r->SnapshotCamera().Item(0).Name, GetText(txt::ViewUnnamed));
    QCOMPARE(r->SnapshotCamera().Item(0).Description, std::string("line 1\r\nline 2"));
    QCOMPARE(r->SnapshotCamera().Item(0).Data, first);
    QCOMPARE(r->SnapshotCamera().Item(1).Name, std::string("Zoomed"));

    std::vector<std::string> applied;
    // The callback receives the view settings text of each row that gets chosen.
    TSnapshotListForm list(*r, [&](const std::string& text) { applied.push_back(text); });
    QCOMPARE(list.ListBox()->count(), 2);
    QVERIFY(applied.empty());  // opens with nothing selected
    // Choosing a row applies its view once.
    list.ListBox()->setCurrentRow(0);
    QCOMPARE(applied, std::vector<std::string>{first});
    // The stored CR LF is shown again as a single line break.
    QCOMPARE(list.DescriptionMemo()->toPlainText(), QString("line 1\nline 2"));
    QVERIFY(!list.DateLabel()->text().isEmpty());
    // An edited description stays with its row: row 1 shows its own empty text, and row 0 shows
    // "kept" again.
    list.DescriptionMemo()->setPlainText("kept");
    list.ListClick(1);
    QCOMPARE(list.DescriptionMemo()->toPlainText(), QString());
    list.ListClick(0);
    QCOMPARE(list.DescriptionMemo()->toPlainText(), QString("kept"));

    QString offered;
    // The prompt offers the current name and gets back a padded name, which is stored trimmed.
    test::WhenModal<TOvraPromptBox>([&](TOvraPromptBox* box) {
      offered = box->Edit()->text();
      box->Edit()->setText("  Overview ");
      box->accept();
    });
    list.RenameLabelClick();
    QCOMPARE(offered, QString("Unnamed"));
    QCOMPARE(r->SnapshotCamera().Item(0).Name, std::string("Overview"));

    // Moving a row onto itself changes nothing.
    list.MoveView(0, 0);  // onto itself: refused
    QCOMPARE(list.ListBox()->item(0)->text(), QString("Overview"));
    // Moving row 0 to row 1 swaps the two, and the selection follows the moved view to row 1.
    list.MoveView(0, 1);
    QCOMPARE(list.ListBox()->item(0)->text(), QString("Zoomed"));
    QCOMPARE(list.ListBox()->currentRow(), 1);

    // With both rows selected, delete removes both; the list then shows one placeholder row and
    // hides delete and rename.
    list.ListBox()->selectAll();
    list.DeleteLabelClick();
    QCOMPARE(r->SnapshotCamera().Count(), 0);
    QCOMPARE(list.ListBox()->count(), 1);
    QCOMPARE(list.ListBox()->item(0)->text(), Text(txt::NoSavedViews));
    QVERIFY(!list.DeleteLabel()->isVisibleTo(&list));
    QVERIFY(!list.RenameLabel()->isVisibleTo(&list));
  }

  // The Delete key removes the selected view; Escape keeps the description.
  void DeleteKeyAndEscape() {
    auto r = MakeRecording();
    // Two views with the same data, told apart only by their names.
    r->SnapshotCamera().AddSnapshot(r->ViewSettingsText(), "a");
    r->SnapshotCamera().AddSnapshot(r->ViewSettingsText(), "b");
    // No apply callback is passed here.
    TSnapshotListForm list(*r, nullptr);
    // The form is shown so that the key press reaches the list.
    list.show();
    list.ListBox()->setCurrentRow(0);
    // Delete removes the selected view "a" without asking.
    QTest::keyClick(list.ListBox(), Qt::Key_Delete);
    QCOMPARE(r->SnapshotCamera().Count(), 1);
    QCOMPARE(r->SnapshotCamera().Item(0).Name, std::string("b"));
    list.ListClick(0);
    list.DescriptionMemo()->setPlainText("noted");
    // Escape (reject) still ends as Accepted and stores the pending description.
    list.reject();
    QCOMPARE(list.result(), int(QDialog::Accepted));
    QCOMPARE(r->SnapshotCamera().Item(0).Description, std::string("noted"));
  }

  // A view saved in the dialog is stored with the recording and applies
  // after the file is opened again.
  void SavedViewSurvivesSaveAndOpen() {
    auto r = MakeRecording();
    // Three view changes that the saved view must bring back after the file is read.
    r->Channel(2).Visible = false;
    r->Channel(0).SetCurrentRange(200, 400);
    r->SetViewRange(5, 25);
    const std::string saved = r->ViewSettingsText();
    TSnapshotForm form(*r);
    form.NameEdit()->setText("Detail");
    form.DescriptionMemo()->setPlainText("two\nlines");
    form.OkLabelClick();
    // A temporary file, removed again as soon as it has been read.
    const fs::path file = fs::temp_directory_path() / "graph-dialogs-view.cvrf";
    TRecordingFileWriter::Save(*r, file);

    auto back = TRecordingFileReader::ReadFile(file);
    fs::remove(file);
    // These undo the saved state on the loaded copy, so the later match can only come from
    // applying the view.
    back->ResetView();
    back->Channel(2).Visible = true;
    back->Channel(0).ResetCurrentRange();
    std::vector<std::string> applied;
    // This callback applies the chosen text to the loaded recording.
    TSnapshotListForm list(*back, [&](const std::string& text) {
      applied.push_back(text);
      back->ApplyViewSettingsText(text);
    });
    QCOMPARE(list.ListBox()->item(0)->text(), QString("Detail"));
    // Clicking the row selects it and applies it exactly once.
    list.ListClick(0);
    QCOMPARE(list.DescriptionMemo()->toPlainText(), QString("two\nlines"));
    QCOMPARE(applied.size(), size_t(1));
    // After the round trip, the applied view matches the view text from before saving.
    QCOMPARE(back->ViewSettingsText(), saved);
    QVERIFY(!back->Channel(2).Visible);
    QCOMPARE(back->Channel(0).CurrentLoRange, 200);
  }

  // The entry checks of the remark dialog, in their order.
  void RemarkEntryChecks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("value");  // channel 0's value at the anchor record
    QTest::addColumn<bool>("anchored");
    QTest::addColumn<int>("fault");
    QTest::newRow("valid") << "note" << "8" << 5 << true << 0;
    // Text made only of spaces and line breaks counts as empty.
    QTest::newRow("empty text") << "  \n " << "8" << 5 << false << int(txt::RemarkNoText);
    // Sizes 5 and 61 are just outside what the form takes, while 8 passes.
    QTest::newRow("size 5") << "note" << "5" << 5 << false << int(txt::RemarkSizeTooSmall);
    QTest::newRow("size 61") << "note" << "61" << 5 << false << int(txt::RemarkSizeTooLarge);
    // A size that cannot be read is not reported as a fault.
    QTest::newRow("size unreadable") << "note" << "big" << 5 << false << 0;
    // 1500 is above channel 0's range of 0 … 1000.
    QTest::newRow("outside the range") << "note" << "8" << 1500 << true << int(txt::RemarkAnchorOutside);
    QTest::newRow("no value") << "note" << "8" << int(kVdr3NoValue) << true << int(txt::RemarkAnchorNoValue);
    // The text is empty and the size too small, yet the anchor check reports first, because -1 is
    // below the range.
    QTest::newRow("outside before empty") << "" << "5" << -1 << true << int(txt::RemarkAnchorOutside);
  }
  void RemarkEntryChecks() {
    QFETCH(QString, text);
    QFETCH(QString, size);
    QFETCH(int, value);
    QFETCH(bool, anchored);
    QFETCH(int, fault);
    auto r = MakeRecording();
    // Every record gets the value, so the anchor record sees it wherever it lies.
    for (int i = 0; i < r->RecordCount(); ++i) r->Channel(0).Values[static_cast<size_t>(i)] = value;
    TGraphicView view;
    view.SetRecording(r.get());
    // -1 opens the form for a new remark; an existing remark is opened by its index.
    TRemarkToolForm form(view, -1, 0, 0);
    form.TextMemo()->setPlainText(text);
    form.SizeCombo()->setCurrentText(size);
    form.AnchorBox()->setChecked(anchored);
    // EntryFault returns the text id of the first check that fails, or 0 when all pass.
    QCOMPARE(form.EntryFault(), fault);
    // A valid entry ends the row here; OK is not pressed.
    if (fault == 0) return;
    TNextMessage message;
    form.OkLabelClick();
    // The message shows the text of the fault, the dialog stays open and no remark is added.
    QCOMPARE(message.Text(), Text(fault));
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(r->Remarks.empty());
  }

  // Anchoring needs exactly one channel; the list keeps one checked.
  void RemarkAnchorChannel() {
    auto r = MakeRecording();
    // The hidden channel 0 becomes a disabled row in the anchor list.
    r->Channel(0).Visible = false;
    TGraphicView view;
    view.SetRecording(r.get());
    TRemarkToolForm form(view, -1, 0, 0);
    QListWidget* list = form.ChannelList();
    QVERIFY(!(list->item(0)->flags() & Qt::ItemIsEnabled));
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);  // the first usable channel
    QVERIFY(form.AnchorBox()->isChecked());
    // An anchored remark starts with this default text.
    QCOMPARE(form.TextMemo()->toPlainText(), QString("%T: %V"));
    // Checking another channel unchecks the previous one; unchecking the only checked channel is
    // undone.
    list->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    list->item(2)->setCheckState(Qt::Unchecked);
    QCOMPARE(list->item(2)->checkState(), Qt::Checked);
    // Turning the anchor off clears the default text, and turning it on brings the text back.
    form.AnchorBox()->setChecked(false);
    QCOMPARE(form.TextMemo()->toPlainText(), QString());
    form.AnchorBox()->setChecked(true);
    QCOMPARE(form.TextMemo()->toPlainText(), QString("%T: %V"));
  }

  // With a channel as the X axis a new remark is never anchored and starts
  // without text; the X channel cannot be its channel.
  void RemarkOnAChannelAxis() {
    auto r = MakeRecording();
    // Channel 0 becomes the X axis instead of time.
    r->XAxisIndex = 0;
    TGraphicView view;
    view.SetRecording(r.get());
    TRemarkToolForm form(view, -1, 0, 0);
    QVERIFY(!form.AnchorBox()->isChecked());
    QVERIFY(!form.AnchorBox()->isEnabled());
    QCOMPARE(form.TextMemo()->toPlainText(), QString());
    QVERIFY(!(form.ChannelList()->item(0)->flags() & Qt::ItemIsEnabled));
    form.TextMemo()->setPlainText("free");
    form.OkLabelClick();
    QCOMPARE(r->Remarks.size(), size_t(1));
    QVERIFY(!r->Remarks[0].IsAnchored);
    // The remark keeps the X axis it was made on.
    QCOMPARE(r->Remarks[0].XAxisIndex, 0);
  }

  // OK adds the remark with its look; the presets come from the view and
  // "Set style as default" goes back there.
  void RemarkIsAddedAndStyleBecomesDefault() {
    auto r = MakeRecording();
    TGraphicView view;
    view.SetRecording(r.get());
    // The presets are set before the form opens, so the form starts from them.
    view.RemarkPresets().FontSize = 12;
    view.RemarkPresets().IsItalic = true;
    TRemarkToolForm form(view, -1, 0, 0);
    QCOMPARE(form.SizeCombo()->currentText(), QString("12"));
    QVERIFY(form.ItalicBox()->isChecked());
    // A new remark has nothing to delete, so the delete label is hidden.
    QVERIFY(!form.DeleteLabel()->isVisibleTo(&form));
    form.BoldBox()->setChecked(true);
    form.ColorCombo()->setCurrentIndex(4);
    {
      TNextMessage message;
      // The default label writes the current look back into the view's presets and confirms this
      // with a message.
      form.DefaultLabelClick();
      QCOMPARE(message.Text(), Text(txt::RemarkStyleIsDefault));
    }
    QVERIFY(view.RemarkPresets().IsBold);
    QCOMPARE(view.RemarkPresets().FontColor, 4);
    form.TextMemo()->setPlainText("a\nb");
    form.OkLabelClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(r->Remarks.size(), size_t(1));
    const TRemarkData& remark = r->Remarks[0];
    QCOMPARE(remark.Comment, std::string("a\r\nb"));
    // The first remark gets id 1, and LastRemarkId follows it.
    QCOMPARE(remark.RemarkId, 1);
    QCOMPARE(r->LastRemarkId, 1);
    QVERIFY(remark.IsAnchored && remark.IsBold && remark.IsItalic);
    QCOMPARE(remark.FontSize, 12);
    // With all channels visible, the first usable channel is channel 0.
    QCOMPARE(remark.AnchorChannel, 0);

    // Index 0 opens the stored remark for editing; its text is shown with a line break and delete
    // is offered.
    TRemarkToolForm edit(view, 0, -1, -1);
    QVERIFY(edit.DeleteLabel()->isVisibleTo(&edit));
    QCOMPARE(edit.TextMemo()->toPlainText(), QString("a\nb"));
    edit.DeleteLabelClick();
    QVERIFY(r->Remarks.empty());
  }

  // The list's check marks become the remarks' visibility on OK and Escape,
  // not on Cancel.
  void RemarkListStoresCheckMarks() {
    auto r = MakeRecording();
    TRemarkData a, b;
    a.RemarkId = 1;
    a.Comment = "first\r\nline";
    // XPosition 250 is listed in the position column as "25 %".
    a.XPosition = 250;
    b.RemarkId = 2;
    b.Comment = "second";
    b.FontSize = 10;
    b.IsAnchored = true;
    b.AnchorChannel = 1;
    b.AnchorIndex = 3;
    r->Remarks = {a, b};
    TGraphicView view;
    view.SetRecording(r.get());
    {
      TRemarkListForm form(view);
      QTreeWidget* list = form.ListBox();
      QCOMPARE(list->topLevelItemCount(), 2);
      QCOMPARE(list->topLevelItem(0)->text(3), QString("25 %"));
      // An unanchored remark shows "-" where an anchored one shows its channel's name.
      QCOMPARE(list->topLevelItem(0)->text(2), QString("-"));
      QCOMPARE(list->topLevelItem(1)->text(2), QString("Ch1"));
      QCOMPARE(form.RemarkMemo()->toPlainText(), QString("first\nline"));
      list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
      // Cancel drops the unchecked mark, so the remark stays visible.
      ClickLabel(form.findChild<QLabel*>("CancelListLabel"));
      QCOMPARE(form.result(), int(QDialog::Rejected));
    }
    QVERIFY(r->Remarks[0].Visible);
    {
      TRemarkListForm form(view);
      form.ListBox()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
      form.OkLabelClick();
    }
    QVERIFY(!r->Remarks[0].Visible);
    QVERIFY(r->Remarks[1].Visible);
    {
      // Edit keeps the check marks, opens the remark and shows it changed.
      TRemarkListForm form(view);
      // Remarks[1].Visible is already false after Edit, although the list's OK was never pressed,
      // so Edit stores the check marks before opening the remark.
      form.ListBox()->setCurrentItem(form.ListBox()->topLevelItem(1));
      form.ListBox()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
      test::WhenModal<TRemarkToolForm>([](TRemarkToolForm* edit) {
        edit->TextMemo()->setPlainText("changed");
        edit->OkLabelClick();
      });
      form.EditLabelClick();
      QCOMPARE(form.ListBox()->topLevelItem(1)->text(4), QString("changed"));
      QCOMPARE(form.ListBox()->currentItem(), form.ListBox()->topLevelItem(1));
      QVERIFY(!r->Remarks[1].Visible);
      QCOMPARE(r->Remarks[1].Comment, std::string("changed"));
    }
    // With no remarks, the list shows a single placeholder row and hides Edit.
    r->Remarks.clear();
    TRemarkListForm empty(view);
    QCOMPARE(empty.ListBox()->topLevelItem(0)->text(4), Text(txt::NoRemarks));
    QVERIFY(!empty.EditLabel()->isVisibleTo(&empty));
  }

  // Save writes a JPEG; a file that cannot be written is a message and no
  // file; Copy puts the picture on the clipboard; Transparent shapes the
  // window.
  void PictureSaveCopyAndTransparent() {
    // A white picture with a red line on row 40 from x 10 to 59, used for the mask checks below.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int x = 10; x < 60; ++x) picture.setPixel(x, 40, qRgb(255, 0, 0));
    // The form is created with new and deletes itself when closed, as the QPointer check at the
    // end waits for.
    auto* form = new TPictureForm(picture, QRect(200, 150, 120, 80), "rec.jpg");
    form->show();
    const fs::path dir = fs::temp_directory_path() / "graph-dialogs-picture";
    fs::create_directories(dir);
    QVERIFY(form->SavePicture(dir / "pic.jpg"));
    std::ifstream in(dir / "pic.jpg", std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    // Every JPEG file starts with the bytes FF D8.
    QCOMPARE(uint8_t(magic[0]), uint8_t(0xFF));
    QCOMPARE(uint8_t(magic[1]), uint8_t(0xD8));
    {
      TNextMessage message;
      // A file in a folder that does not exist fails with a message, and the folder is not
      // created.
      QVERIFY(!form->SavePicture(dir / "missing" / "pic.jpg"));
      QCOMPARE(message.Text(), Text(txt::FileNotSaved));
    }
    QVERIFY(!fs::exists(dir / "missing"));

    // Save asks in the chosen language and adds the extension.
    SelectLanguage("de");
    QString title;
    // Clearing the selection makes the typed name the one used; DontConfirmOverwrite keeps a
    // second prompt from appearing.
    test::WhenModal<QFileDialog>([&](QFileDialog* d) {
      title = d->windowTitle();
      d->setOption(QFileDialog::DontConfirmOverwrite);
      d->findChild<QListView*>("listView")->selectionModel()->clearSelection();
      d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString((dir / "chosen").string()));
      // accept is virtual, so this runs QFileDialog's own accept; if its checks refuse the name,
      // reject keeps the test from waiting forever.
      static_cast<QDialog*>(d)->accept();  // the dialog's own checks run
      if (d->isVisible()) d->reject();
    });
    ClickLabel(form->findChild<QLabel*>("x3xSaveLabel"));
    QCOMPARE(title, QString("Bild speichern unter ..."));
    // The extension is added to the chosen name "chosen".
    QVERIFY(fs::exists(dir / "chosen.jpg"));
    SelectLanguage("en");
    fs::remove_all(dir);

    form->CopyLabelClick();
    QCOMPARE(QGuiApplication::clipboard()->image().size(), picture.size());
    // In transparent mode the mask leaves out the white pixel at (5, 5) and keeps the red one at
    // (20, 40); turning it off clears the mask.
    form->TransparentBox()->setChecked(true);
    QVERIFY(!form->mask().isEmpty());
    QVERIFY(!form->mask().contains(form->PictureLabel()->mapTo(form, QPoint(5, 5))));
    QVERIFY(form->mask().contains(form->PictureLabel()->mapTo(form, QPoint(20, 40))));
    form->TransparentBox()->setChecked(false);
    QVERIFY(form->mask().isEmpty());
    QPointer<TPictureForm> watch(form);
    form->close();
    // QTRY_VERIFY waits until the delayed deletion after close has emptied the pointer.
    QTRY_VERIFY(watch.isNull());
  }
};

// Builds the program's main function for this test class.
PLOVA_UI_TEST_MAIN(TGraphDialogsTest)
#include "GraphDialogsTest.moc"
