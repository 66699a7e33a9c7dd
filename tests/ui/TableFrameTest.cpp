// The table page and the export commands in the main window, driven without
// a human: a recording of ten million records scrolled from top to bottom
// (only the rows in view are drawn), the export dialog's presets, checks and
// stored settings, File > Export writing the current recording, and File >
// Export folder going on past a damaged file and naming it at the end.
// Every dialog and message is answered from inside its event loop.
#include "UiTestMain.h"

#include "base/ApplicationConfig.h"
#include "base/IniList.h"
#include "base/Texts.h"
#include "export/DiademFileExporter.h"
#include "export/ExportParameter.h"
#include "export/TableView.h"
#include "recording/Recording.h"
#include "recording/RecordingFileWriter.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/SystemFormat.h"
#include "ui/main/MainForm.h"
#include "ui/recording/ExportDataSettingsForm.h"
#include "ui/recording/RecordingManagerApi.h"
#include "ui/recording/TableFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>

#include <fstream>
#include <sstream>

using namespace plova;
namespace fs = std::filesystem;

namespace {

constexpr int kBigCount = 10'000'000;

QString L(const std::string& latin1) { return QString::fromLatin1(latin1); }
QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// The recordings the main window sees: one in memory, or none.
class TOneRecording : public TNoRecordingManager {
public:
  std::unique_ptr<TRecording> Recording;
  int Count() const override { return Recording ? 1 : 0; }
  int CurrentIndex() const override { return Recording ? 0 : -1; }
  TRecording* CurrentRecording() const override { return Recording.get(); }
};

// Channel 0 counts up to 30000 and starts again, channel 1 falls in steps
// of seven records; every 1000th record is marked in its state word.
std::unique_ptr<TRecording> MakeRecording(int records, const fs::path& file) {
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = kSourceDevice;
  r->SampleRate = 1000;
  r->FileName = file;
  r->SetShape({.ChannelCount = 2, .RecordCount = records, .HasStates = true});
  for (int c = 0; c < 2; ++c) {
    auto& ch = r->Channel(c);
    ch.DeviceName = "Ch" + std::to_string(c);
    ch.MeasureUnit = c == 0 ? "bar" : "";
    ch.FullLoRange = -30000;
    ch.FullHiRange = 30000;
  }
  auto& a = r->Channel(0).Values;
  auto& b = r->Channel(1).Values;
  auto& states = r->States->StateValues;
  for (int i = 0; i < records; ++i) {
    const size_t k = static_cast<size_t>(i);
    a[k] = i % 30000;
    b[k] = -((i / 7) % 20000);
    states[k] = i % 1000 == 1 ? 0x8001 : 0;
  }
  r->ResetView();
  return r;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Notes every message dialog ("msg:" text, then "list:" lines) and answers
// it with OK, or with answer where that is offered.
class TMessageAnswerer {
public:
  explicit TMessageAnswerer(int answer = mr::Ok) {
    QObject::connect(&FTimer, &QTimer::timeout, [this, answer] {
      auto* form = qobject_cast<TOvraMessageForm*>(QApplication::activeModalWidget());
      if (!form || !form->isVisible()) return;
      Events << "msg:" + form->findChild<QLabel*>("MessageLabel")->text();
      if (auto* list = form->findChild<QListWidget*>("ListBox"))
        for (int i = 0; i < list->count(); ++i) Events << "list:" + list->item(i)->text();
      form->Press(form->ShownButtons() & mb::Yes ? answer : mr::Ok);
    });
    FTimer.start(5);
  }
  QStringList Events;

private:
  QTimer FTimer;
};

// Answers the next save dialog with file, after check has looked at it.
void AnswerFileDialog(const QString& file, std::function<void(QFileDialog*)> check = {}) {
  test::WhenModal<QFileDialog>([file, check = std::move(check)](QFileDialog* d) {
    if (check) check(d);
    d->findChild<QListView*>("listView")->selectionModel()->clearSelection();
    d->findChild<QLineEdit*>("fileNameEdit")->setText(file);
    static_cast<QDialog*>(d)->accept();
    if (d->isVisible()) d->reject();
  });
}

// The language the next main window starts in.
void StoreLanguage(const char* language) {
  TApplicationConfig config;
  config.Load();
  config.SetLanguage(language);
  config.Save(true);
}

void ChooseFormat(TExportDataSettingsForm* form, int format) {
  form->FormatCombo()->setCurrentIndex(format);
  emit form->FormatCombo()->activated(format);
}

} // namespace

class TTableFrameTest : public QObject {
  Q_OBJECT

  fs::path FDir;
  TOneRecording* FRecordings = nullptr;
  std::unique_ptr<TMainForm> FForm;

  TTableFrame* Frame() { return FForm->findChild<TTableFrame*>(); }
  TRecording& Current() { return *FRecordings->Recording; }

  // The main window with no recording yet; recording (when given) becomes
  // current afterwards, shown in the table.
  void StartWith(std::unique_ptr<TRecording> recording, const char* language = "en") {
    StoreLanguage(language);
    auto recordings = std::make_unique<TOneRecording>();
    FRecordings = recordings.get();
    TMainFormOptions options;
    options.Recordings = std::move(recordings);
    FForm = std::make_unique<TMainForm>(std::move(options));
    FForm->resize(900, 600);
    FForm->show();
    QVERIFY(test::RunUntil([&] { return FForm->Started(); }));
    FRecordings->Recording = std::move(recording);
    // The table first, so the graph never draws the big recording.
    FForm->x16xViewTableMenuItemClick();
    FRecordings->OnRecordingsChanged();
    test::Settle();
  }

  // Checks the cells the frame draws in its rows now in view.
  void CheckShownRows(int top) {
    TTableFrame* frame = Frame();
    QCOMPARE(frame->TopRow(), top);
    const int shown = frame->ShownRowCount();
    QVERIFY(shown > 3);
    QHeaderView* header = frame->Header();
    const TFormatSettings fs = SystemFormatSettings();
    for (int k : {0, shown / 2, shown - 1}) {
      const int row = top + k;
      QCOMPARE(frame->DrawnText(row, 0, header->sectionSize(0)), L(Current().TimeText(row, fs)));
      QCOMPARE(frame->DrawnText(row, 1, header->sectionSize(1)), row % 1000 == 1 ? QString("T1") : QString("-"));
      QCOMPARE(frame->DrawnText(row, 2, header->sectionSize(2)), QString::number(row % 30000));
      QCOMPARE(frame->DrawnText(row, 3, header->sectionSize(3)), QString::number(-((row / 7) % 20000)));
    }
  }

  QImage BoxPicture() { return Frame()->PaintBox()->grab().toImage(); }
  QColor PixelAtRow(const QImage& img, int visibleRow) {
    const double dpr = img.devicePixelRatio();
    const int y = visibleRow * Frame()->RowHeight() + Frame()->RowHeight() / 2;
    return img.pixelColor(static_cast<int>(2 * dpr), static_cast<int>(y * dpr));
  }

  // Drives File > Export... or Export folder...: fill sets up the dialog
  // before OK.
  void RunExport(void (TMainForm::*command)(), std::function<void(TExportDataSettingsForm*)> fill) {
    test::WhenModal<TExportDataSettingsForm>([fill = std::move(fill)](TExportDataSettingsForm* form) {
      fill(form);
      form->OkLabelClick();
      if (form->isVisible()) form->reject();
    });
    (FForm.get()->*command)();
  }

private slots:
  void init() {
    FDir = fs::path(qgetenv("HOME").toStdString()) / QTest::currentTestFunction();
    fs::create_directories(FDir);
  }

  void cleanup() {
    FForm.reset();
    FRecordings = nullptr;
  }

  void TenMillionRowsScrollFromTopToEnd() {
    StartWith(MakeRecording(kBigCount, FDir / "big.cvrf"));
    TTableFrame* frame = Frame();
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(frame->TitleLabel()->text(), Q(FDir / "big.cvrf"));
    // Time, event, two channels and the filler.
    QCOMPARE(frame->Header()->count(), 5);
    QCOMPARE(frame->ScrollBar()->minimum(), 0);
    QCOMPARE(frame->ScrollBar()->maximum(), kBigCount - 1);
    CheckShownRows(0);
    // The first marked record (1) lies on a darker band; record 0 does not.
    const QImage top = BoxPicture();
    QCOMPARE(PixelAtRow(top, 0), QColor(0xF8, 0xF8, 0xF8));
    QCOMPARE(PixelAtRow(top, 1), QColor(0xE0, 0xE0, 0xE0));

    frame->ScrollBar()->setValue(kBigCount / 2);
    CheckShownRows(kBigCount / 2);
    QTest::keyClick(frame, Qt::Key_PageDown);
    CheckShownRows(kBigCount / 2 + frame->ScrollBar()->pageStep());
    QTest::keyClick(frame, Qt::Key_End);
    const int last = kBigCount - 1;
    QCOMPARE(frame->TopRow(), last);
    // At the end only the last record is left in view.
    QCOMPARE(frame->ShownRowCount(), 1);
    QCOMPARE(frame->DrawnText(last, 2, frame->Header()->sectionSize(2)), QString::number(last % 30000));
    frame->ScrollBar()->setValue(last - 10);
    CheckShownRows(last - 10);
    QCOMPARE(frame->ShownRowCount(), 11);
  }

  void CellsShowRecordedIndexesAndHashesWhenTooNarrow() {
    StartWith(MakeRecording(100, FDir / "small.cvrf"));
    TTableFrame* frame = Frame();
    // A shifted channel while the graph applies the shift: the table draws
    // the samples at their recorded indexes.
    Current().Channel(0).SetTimeShiftRaw(5);
    Current().ApplyTimeShift = true;
    frame->PaintBox()->repaint();
    QVERIFY(!Current().ApplyTimeShift);
    QCOMPARE(frame->DrawnText(3, 2, frame->Header()->sectionSize(2)), QString("3"));
    // A column narrower than its text fills with "#".
    frame->Header()->resizeSection(0, 1);
    const int narrow = frame->Header()->sectionSize(0);
    QVERIFY(narrow > 1);
    const QString drawn = frame->DrawnText(50, 0, narrow);
    QVERIFY(!drawn.isEmpty());
    QCOMPARE(drawn, QString(drawn.size(), '#'));
    // Sections never grow past three times their start width.
    frame->Header()->resizeSection(2, 5000);
    QVERIFY(frame->Header()->sectionSize(2) < 1000);
    // Only visible channels are columns; hiding one drops its column.
    Current().Channel(1).Visible = false;
    FRecordings->OnRecordingsChanged();
    QCOMPARE(frame->Header()->count(), 4);
  }

  void ExportDialogPresetsAndChecks() {
    TExportParameter p;
    p.Delimiter = 'x';
    p.QuotationMark = '"';
    p.FormatSelection = ExportFormatUser;
    p.ColWidthSelection = ExportWidthFixed;
    p.ColWidth = 12;
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ListSeparator = ';';
    TExportDataSettingsForm form(p, false, fs);
    // The stored layout shows, an unknown delimiter as "Other".
    QCOMPARE(form.DelimiterCombo()->currentIndex(), 3);
    QCOMPARE(form.DelimiterEdit()->text(), QString("x"));
    QCOMPARE(form.QuoteCombo()->currentIndex(), 2);
    QCOMPARE(form.ColWidthEdit()->text(), QString("12"));
    QVERIFY(form.DelimiterEdit()->isEnabled() && form.ColWidthEdit()->isEnabled());
    QCOMPARE(form.FormatCombo()->count(), 5);
    QCOMPARE(form.FormatCombo()->itemText(4), L(GetText(192)));
    QVERIFY(!form.findChild<QWidget*>("SinglePanel")->isHidden());
    QVERIFY(form.findChild<QWidget*>("FolderPanel")->isHidden());

    struct TPreset {
      int Format, Quote, Delimiter, Width;
      const char* Extension;
    };
    // CSV takes the list separator, which follows the decimal comma.
    for (const TPreset& t : {TPreset{ExportFormatText, 0, 1, 0, "txt"}, TPreset{ExportFormatCsv, 0, 2, 0, "csv"},
                             TPreset{ExportFormatSpaced, 0, 0, 1, "prn"}}) {
      ChooseFormat(&form, t.Format);
      QCOMPARE(form.QuoteCombo()->currentIndex(), t.Quote);
      QCOMPARE(form.DelimiterCombo()->currentIndex(), t.Delimiter);
      QCOMPARE(form.ColWidthCombo()->currentIndex(), t.Width);
      QCOMPARE(form.ExtensionEdit()->text(), QString(t.Extension));
      for (QWidget* w : std::initializer_list<QWidget*>{form.QuoteCombo(), form.DelimiterCombo(),
                                                        form.ColWidthCombo(), form.ExtensionEdit(),
                                                        form.DelimiterEdit(), form.ColWidthEdit()})
        QVERIFY(!w->isEnabled());
    }
    ChooseFormat(&form, ExportFormatTdm);
    QCOMPARE(form.ExtensionEdit()->text(), QString("tdm"));
    // The user-defined format keeps the layout the last preset left.
    ChooseFormat(&form, ExportFormatUser);
    QCOMPARE(form.DelimiterCombo()->currentIndex(), 0);
    QCOMPARE(form.ColWidthCombo()->currentIndex(), 1);
    QVERIFY(form.DelimiterCombo()->isEnabled() && !form.DelimiterEdit()->isEnabled());

    // OK checks the entries in order; a fault keeps the dialog and the
    // settings as they were.
    form.show();
    // Every row of the file panel has a line of its own.
    QVERIFY(!form.PathEdit()->geometry().intersects(form.ExtensionEdit()->geometry()));
    QVERIFY(!form.ExtensionEdit()->geometry().intersects(form.KeepNameCombo()->geometry()));
    TMessageAnswerer answers;
    form.DelimiterCombo()->setCurrentIndex(3);
    form.DelimiterEdit()->clear();
    form.OkLabelClick();
    form.ColWidthCombo()->setCurrentIndex(2);
    form.ColWidthEdit()->setText("41");
    form.DelimiterEdit()->setText(";");
    form.OkLabelClick();
    form.ColWidthEdit()->clear();
    form.OkLabelClick();
    QCOMPARE(answers.Events, (QStringList{"msg:" + L(GetText(59)), "msg:" + L(GetText(62)), "msg:" + L(GetText(61))}));
    QVERIFY(form.isVisible());
    QCOMPARE(p.Delimiter, 'x');

    form.ColWidthEdit()->setText("40");
    form.ExtensionEdit()->setText(".dat");
    form.PathEdit()->setText("  /tmp/out  ");
    form.KeepNameCombo()->setCurrentIndex(0);
    form.UnitCombo()->setCurrentIndex(1);
    form.AlwaysWithDateBox()->setChecked(true);
    form.OkLabelClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(p.Delimiter, ';');
    QCOMPARE(p.ColWidthSelection, int(ExportWidthFixed));
    QCOMPARE(p.ColWidth, 40);
    QCOMPARE(p.QuotationMark, ' ');
    QCOMPARE(p.DefaultFileExtension, std::string("dat"));
    QCOMPARE(p.FilePath, std::string("/tmp/out"));
    QVERIFY(!p.KeepName && p.MeasurementUnit && p.AlwaysWithDate && !p.DoFolderExport);

    TExportDataSettingsForm folder(p, true, fs);
    QVERIFY(folder.findChild<QWidget*>("SinglePanel")->isHidden());
    QVERIFY(!folder.findChild<QWidget*>("FolderPanel")->isHidden());
    QCOMPARE(folder.OutputPathEdit()->text(), QString("/tmp/out"));
  }

  void ExportWritesTheCurrentRecordingAndKeepsTheSettings() {
    StartWith(MakeRecording(50, FDir / "run 1.cvrf"));
    auto answers = std::make_unique<TMessageAnswerer>();
    const fs::path target = FDir / "chosen.csv";
    QString proposed;
    RunExport(&TMainForm::x10xExportMenuItemClick, [&](TExportDataSettingsForm* form) {
      ChooseFormat(form, ExportFormatCsv);
      form->UnitCombo()->setCurrentIndex(1);
      form->KeepNameCombo()->setCurrentIndex(1);
      form->PathEdit()->setText(Q(FDir));
      AnswerFileDialog(Q(target), [&](QFileDialog* d) { proposed = d->findChild<QLineEdit*>("fileNameEdit")->text(); });
    });
    QVERIFY(answers->Events.isEmpty());
    answers.reset();
    QCOMPARE(proposed, QString("run 1.csv"));
    TExportParameter expected;
    expected.ApplyFormatPreset(ExportFormatCsv, SystemFormatSettings());
    expected.MeasurementUnit = true;
    std::string bytes;
    WriteTable(Current(), expected, SystemFormatSettings(), [&](std::string_view b) { bytes += b; });
    QCOMPARE(ReadBytes(target), bytes);
    QVERIFY(bytes.rfind("Time", 0) == 0);
    // The settings went to the configuration at once.
    TIniList& ini = FForm->Config().Settings();
    ini.SelectSection("ExportParameters");
    QCOMPARE(int(ini.GetInt("FormatSelection", -1)), int(ExportFormatCsv));
    QCOMPARE(int(ini.GetInt("MeasurementUnit", -1)), 1);

    // Keeping the name: an existing target is only replaced when the
    // question is answered yes.
    const fs::path kept = FDir / "run 1.csv";
    std::ofstream(kept) << "old";
    TMessageAnswerer refuse(mr::No);
    RunExport(&TMainForm::x10xExportMenuItemClick,
              [](TExportDataSettingsForm* form) { form->KeepNameCombo()->setCurrentIndex(0); });
    QCOMPARE(refuse.Events.size(), 1);
    QVERIFY(refuse.Events[0].contains("run 1.csv"));
    QCOMPARE(ReadBytes(kept), std::string("old"));

    // The DIAdem format writes the descriptor and its data file.
    RunExport(&TMainForm::x10xExportMenuItemClick, [](TExportDataSettingsForm* form) {
      ChooseFormat(form, ExportFormatTdm);
      form->KeepNameCombo()->setCurrentIndex(0);
    });
    const fs::path descriptor = FDir / "run 1.tdm";
    QCOMPARE(ReadBytes(descriptor), TDiademFileExporter(Current()).DescriptorText(descriptor));
    QCOMPARE(fs::file_size(FDir / "run 1.tdx"), uintmax_t{(50 + 2 * 50) * 8});
  }

  void ExportFolderGoesOnPastADamagedFile() {
    StartWith(nullptr);
    const fs::path in = FDir / "in", out = FDir / "out";
    fs::create_directories(in);
    fs::create_directories(out);
    TRecordingFileWriter::Save(*MakeRecording(20, in / "a.cvrf"), in / "a.cvrf");
    std::ofstream(in / "b.cvrf") << "not a recording";
    TRecordingFileWriter::Save(*MakeRecording(30, in / "c.CVRF"), in / "c.CVRF");
    std::ofstream(in / "notes.txt") << "left alone";
    std::ofstream(out / "b.txt") << "older export";
    TMessageAnswerer answers;
    RunExport(&TMainForm::x68xExportAllMenuItemClick, [&](TExportDataSettingsForm* form) {
      QVERIFY(form->findChild<QWidget*>("SinglePanel")->isHidden());
      ChooseFormat(form, ExportFormatText);
      form->InputPathEdit()->setText(Q(in));
      form->OutputPathEdit()->setText(Q(out) + " ");
    });
    QCOMPARE(answers.Events, (QStringList{"msg:" + L(GetText(134)), "list:Error exporting b."}));
    QVERIFY(fs::exists(out / "a.txt"));
    QVERIFY(fs::exists(out / "c.txt"));
    QVERIFY(!fs::exists(out / "notes.txt"));
    QCOMPARE(ReadBytes(out / "b.txt"), std::string("older export"));
    QCOMPARE(ReadBytes(out / "a.txt").substr(0, 5), std::string("Time\t"));
    // No recording was opened on the way.
    QCOMPARE(FRecordings->Count(), 0);
  }
};

PLOVA_UI_TEST_MAIN(TTableFrameTest)
#include "TableFrameTest.moc"
