// The document window driven without a human: tabs per document file, the
// laid-out lines, the remark edit through its prompt (with the CRC line of
// the document kept honest), the save failure and the PDF output.
#include "UiTestMain.h"

#include "base/DocumentCrc.h"
#include "base/Errors.h"
#include "base/HtmlPage.h"
#include "base/SafeFile.h"
#include "base/Texts.h"
#include "ovra/sensor/FormattedLines.h"
#include "ui/common/MemoPromptBox.h"
#include "ui/device/HtmlViewForm.h"
#include "ui/device/LinePainter.h"

#include <QImage>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QBuffer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>

using namespace plova;
namespace fs = std::filesystem;

namespace {

enum class TCrc { None, Valid, Invalid };

// A configuration document as the device library writes it: the CRC line in
// a head comment, a table and the remark section in the body.
std::vector<std::string> ConfigDocument(TCrc crc, const std::string& title = "Pressure sensor",
                                        const std::vector<std::string>& remark = {"checked by R. & K."}) {
  THtmlPage page;
  page.Head("plova", "engineer", "05.03.2024 14:07:09", "Ovra configuration", title);
  page.Heading(0, title);
  page.Heading(1, "P-200, Measurement", "05.03.2024");
  page.TableBegin();
  page.TableRow("Range", "0 .. 10 bar");
  page.TableRow("Sample rate", "10 ms");
  page.TableEnd();
  page.CommentSection(GetLibText(lib::Remarks), remark);
  page.End();
  std::vector<std::string> lines = page.Lines();
  if (crc == TCrc::None) return lines;
  const auto head = std::find(lines.begin(), lines.end(), "<head>") + 1;
  lines.insert(head, {"<!--", "<CvConfigData>", "0001:01:02", "</CvConfigData>", "<crc32>", "0", "</crc32>", "-->"});
  RewriteDocumentCrc(lines);
  if (crc == TCrc::Invalid) {
    // Changed by hand after it was written.
    for (auto& l : lines)
      if (l.find("10 ms") != std::string::npos) l.replace(l.find("10 ms"), 5, "20 ms");
  }
  return lines;
}

std::string CrcLine(const std::vector<std::string>& lines) {
  const auto it = std::find(lines.begin(), lines.end(), "<crc32>");
  return it == lines.end() || it + 1 == lines.end() ? std::string() : *(it + 1);
}

fs::path WriteDocument(const std::string& name, const std::vector<std::string>& lines) {
  const fs::path path = fs::temp_directory_path() / ("plova-htmlview-" + std::to_string(getpid())) / name;
  fs::create_directories(path.parent_path());
  SafeWriteFile(path, HtmlJoinLines(lines));
  return path;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Answers the remark prompt: the new text, or Cancel when text is empty.
void AnswerPrompt(const QString& text, QString* caption = nullptr, QString* shown = nullptr) {
  test::WhenModal<TOvraMemoPromptBox>([=](TOvraMemoPromptBox* box) {
    if (caption) *caption = box->windowTitle();
    if (shown) *shown = box->Edit()->toPlainText();
    if (text.isEmpty()) {
      box->reject();
      return;
    }
    box->Edit()->setPlainText(text);
    QTest::mouseClick(box->findChild<QLabel*>("OkLabel"), Qt::LeftButton, {}, QPoint(3, 3));
  });
}

// The columns of an image row that hold dark (text) pixels.
std::vector<int> InkColumns(const QImage& image) {
  std::vector<int> columns;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        columns.push_back(x);
        break;
      }
  return columns;
}

int PdfPages(const QByteArray& pdf) { return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r")); }

} // namespace

class THtmlViewFormTest : public QObject {
  Q_OBJECT
private slots:
  void init() { SelectLanguage("en"); }
  void cleanupTestCase() {
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("plova-htmlview-" + std::to_string(getpid())), ec);
  }

  void DocumentsGetTabsAndAreShownAsLines() {
    auto* form = new THtmlViewForm("PLOVA", true);
    QPointer<THtmlViewForm> guard(form);
    form->AddDocument("/data/configs/pressure.cvdcf", ConfigDocument(TCrc::Valid));
    form->AddDocument("/data/flow.cvdcf", ConfigDocument(TCrc::None, "Flow sensor"));
    form->show();
    QCOMPARE(form->Tabs()->count(), 2);
    QCOMPARE(form->Tabs()->tabText(0), QString("pressure"));
    QCOMPARE(form->Tabs()->currentIndex(), 1);
    QVERIFY(form->IsOpen("/elsewhere/pressure.cvdcf"));
    QVERIFY(form->IsOpen("flow.cvscf"));
    QVERIFY(!form->IsOpen("/data/configs/temperature.cvdcf"));

    // The added document is shown: headings, table rows as two columns,
    // the remark.
    QVERIFY(HasLine(form->DisplayLines(), "FFlow sensor"));
    QVERIFY(HasLine(form->DisplayLines(), "CRange\t0 .. 10 bar"));
    QVERIFY(HasLine(form->DisplayLines(), "Cchecked by R. & K."));
    QCOMPARE(form->LineHeights().size(), form->DisplayLines().size());
    form->Tabs()->setCurrentIndex(0);
    QVERIFY(HasLine(form->DisplayLines(), "FPressure sensor"));

    // The drawing follows the window's width, never narrower than its columns.
    form->resize(900, 600);
    const int wide = form->DrawingWidth();
    form->resize(400, 600);
    QVERIFY(form->DrawingWidth() < wide);
    QCOMPARE(form->minimumSize(), QSize(300, 200));
    QCOMPARE(form->maximumSize(), QSize(1200, 1000));

    // Commands captioned from the library texts.
    QVERIFY(form->findChild<QLabel*>("PrintLabel")->text().contains(QString::fromLatin1(GetLibText(lib::Print))));
    QVERIFY(form->findChild<QLabel*>("CommentLabel")->isVisible());
    QTest::mouseClick(form->findChild<QLabel*>("CloseLabel"), Qt::LeftButton, {}, QPoint(3, 3));
    QTRY_VERIFY(!guard);
  }

  void ShownDocumentHasNoTabAndFeedsItsOwner() {
    std::vector<std::string> owner = ConfigDocument(TCrc::None);
    THtmlViewForm form("Block description", false);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.ShowDocument("", owner, &owner);
    QVERIFY(form.isVisible());
    QCOMPARE(form.Tabs()->count(), 0);
    QVERIFY(!form.findChild<QLabel*>("CommentLabel")->isVisible());
    QVERIFY(HasLine(form.DisplayLines(), "FPressure sensor"));

    // Without a file the prompt is titled with the title line, and only the
    // owner's copy changes.
    QString caption;
    AnswerPrompt("new note", &caption);
    QVERIFY(form.EditRemark());
    QCOMPARE(caption, QString::fromLatin1(GetLibText(lib::Remarks) + " - Block description"));
    QCOMPARE(HtmlGetComment(HtmlJoinLines(owner)), std::string("new note"));
    QVERIFY(HasLine(form.DisplayLines(), "Cnew note"));
  }

  void RemarkEditSavesTheDocument_data() {
    QTest::addColumn<int>("crc");
    QTest::newRow("valid CRC stays valid") << int(TCrc::Valid);
    QTest::newRow("changed body keeps its CRC line") << int(TCrc::Invalid);
    QTest::newRow("no CRC line") << int(TCrc::None);
  }
  void RemarkEditSavesTheDocument() {
    QFETCH(int, crc);
    const auto original = ConfigDocument(TCrc(crc));
    const fs::path path = WriteDocument("remark.cvdcf", original);
    THtmlViewForm form("PLOVA", true);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.AddDocument(path.string(), original);
    form.show();

    QString caption, shown;
    AnswerPrompt("\nfirst line\n  second <line>  \n\n", &caption, &shown);
    QVERIFY(form.EditRemark());
    QCOMPARE(caption, QString::fromLatin1(GetLibText(lib::Remarks)) + " - remark.cvdcf");
    QCOMPARE(shown, QString("checked by R. & K."));

    const auto saved = HtmlSplitLines(ReadWholeFile(path));
    QCOMPARE(saved, form.DocumentLines(0));
    // Blanks and empty lines around the lines are dropped.
    QCOMPARE(HtmlGetComment(HtmlJoinLines(saved)), std::string("first line\xB6second <line>"));
    QVERIFY(HasLine(form.DisplayLines(), "Cfirst line\xB6second <line>"));
    switch (TCrc(crc)) {
    case TCrc::Valid:
      QVERIFY(DocumentCrcValid(saved));
      QVERIFY(CrcLine(saved) != CrcLine(original));
      break;
    case TCrc::Invalid:
      QCOMPARE(CrcLine(saved), CrcLine(original));
      QVERIFY(!DocumentCrcValid(saved));
      break;
    case TCrc::None: QVERIFY(!DocumentHasCrc(saved)); break;
    }
  }

  void CancelOrUnchangedRemarkSavesNothing() {
    const auto original = ConfigDocument(TCrc::Valid);
    const fs::path path = WriteDocument("cancel.cvdcf", original);
    THtmlViewForm form("PLOVA", true);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.AddDocument(path.string(), original);
    fs::remove(path);  // anything written would bring the file back

    AnswerPrompt("");
    QVERIFY(!form.EditRemark());
    AnswerPrompt("  checked by R. & K.\n");
    QVERIFY(!form.EditRemark());
    // A remark over several page lines comes back as the lines it was
    // written as, without the blanks the page's line ends leave; taken
    // unchanged it is no change either.
    const auto twoLines = ConfigDocument(TCrc::Valid, "Pressure sensor", {"one", "two"});
    THtmlViewForm other("PLOVA", true);
    other.setAttribute(Qt::WA_DeleteOnClose, false);
    other.AddDocument(path.string(), twoLines);
    QString shown;
    AnswerPrompt("one\ntwo", nullptr, &shown);
    QVERIFY(!other.EditRemark());
    QCOMPARE(shown, QString("one\ntwo"));
    QVERIFY(!fs::exists(path));
    QCOMPARE(form.DocumentLines(0), original);
  }

  void FailedSaveRaisesTheSaveError() {
    const auto original = ConfigDocument(TCrc::Valid);
    const fs::path path = fs::temp_directory_path() / "plova-no-such-folder-xyz" / "gone.cvdcf";
    THtmlViewForm form("PLOVA", true);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.AddDocument(path.string(), original);
    AnswerPrompt("new");
    try {
      form.EditRemark();
      QFAIL("no error raised");
    } catch (const EFileError& e) {
      QCOMPARE(QString(e.what()), QString::fromStdString("Error during save file " + path.string()));
    }
  }

  void LinesAreDrawnInTheirColumns() {
    const TLinePainter painter(QFont("DejaVu Sans", 9));
    QImage image(240, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      // First column left-aligned in 0 … 100, second right-aligned in 100 … 200.
      painter.DrawLine(p, QRect(0, 0, 240, 20), "BA\tB", {-100, 100});
    }
    const auto ink = InkColumns(image);
    QVERIFY(!ink.empty());
    QVERIFY(ink.front() >= 5 && ink.front() < 20);  // 5 pixels into the first column
    QVERIFY(ink.back() > 180 && ink.back() < 200);  // at the end of the second
    for (int x : ink) QVERIFY(x < 30 || x > 170);

    // Paragraph signs break the line: twice as high as one line.
    const int one = painter.WrappedHeight(2, "one", 200);
    QCOMPARE(painter.WrappedHeight(2, "one\xB6two", 200), 2 * one);
    QVERIFY(painter.WrappedHeight(2, "one two three four five six", 40) > 2 * one);
  }

  void LongDocumentsPrintOnSeveralPages() {
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) lines.push_back("CLine " + std::to_string(i) + "\tvalue");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter pdf(&buffer);
      pdf.setPageSize(QPageSize(QPageSize::A4));
      pdf.setResolution(300);
      QVERIFY(PrintLines(pdf, lines));
    }
    const int pages = PdfPages(buffer.data());
    QVERIFY2(pages > 1 && pages < 10, QByteArray::number(pages));
    QBuffer single;
    single.open(QIODevice::WriteOnly);
    {
      QPdfWriter pdf(&single);
      pdf.setPageSize(QPageSize(QPageSize::A4));
      pdf.setResolution(300);
      QVERIFY(PrintLines(pdf, {"FTitle", "CA\tB"}));
    }
    QCOMPARE(PdfPages(single.data()), 1);
  }

  void PrintWritesAPdfFile() {
    THtmlViewForm form("PLOVA", true);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.AddDocument("/data/pressure.cvdcf", ConfigDocument(TCrc::Valid));
    const fs::path pdf = WriteDocument("placeholder", {}).parent_path() / "pressure.pdf";
    form.PrintToPdf(pdf);
    const std::string bytes = ReadWholeFile(pdf);
    QVERIFY(bytes.rfind("%PDF-", 0) == 0);
    QVERIFY(bytes.find("%%EOF") != std::string::npos);

    // The command asks for the file first, offering the tab's name.
    const fs::path chosen = pdf.parent_path() / "chosen.pdf";
    QString offered;
    test::WhenModal<QFileDialog>([&](QFileDialog* d) {
      offered = d->selectedFiles().value(0);
      d->selectFile(QString::fromStdString(chosen.string()));
      QMetaObject::invokeMethod(d, "accept");
    });
    QTest::mouseClick(form.findChild<QLabel*>("PrintLabel"), Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY2(offered.endsWith("pressure.pdf"), qPrintable(offered));
    QVERIFY(ReadWholeFile(chosen).rfind("%PDF-", 0) == 0);
  }
};

PLOVA_UI_TEST_MAIN(THtmlViewFormTest)
#include "HtmlViewFormTest.moc"
