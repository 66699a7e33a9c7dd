/*
 * Shows one or more HTML documents in a dialog as painted display lines, with a tab per file, and
 * lets the user add a remark or save a PDF. AddDocument (with a tab) and ShowDocument (without)
 * append to FDocuments; ShowCurrent turns the current document into display lines and column
 * widths, and Relayout computes each line's wrapped height for the current width. TLinesView
 * paints straight from the form's vectors through pointers handed over once in the constructor.
 * EditRemark rewrites the document's comment section, then passes the new lines to the owner's
 * vector and to the file.
 */
#include "ui/device/HtmlViewForm.h"

#include "base/DataUtils.h"
#include "base/DocumentCrc.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/HtmlPage.h"
#include "base/SafeFile.h"
#include "base/Texts.h"
#include "ovra/sensor/FormattedLines.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/MemoPromptBox.h"
#include "ui/common/MessageDialog.h"
#include "ui/device/LinePainter.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace plova {

namespace fs = std::filesystem;

namespace {

// Bounds of the resizable dialog, in pixels.
constexpr int kMinWidth = 300, kMinHeight = 200, kMaxWidth = 1200, kMaxHeight = 1000;
// Passed to ColumnWidths for the table columns of the display lines.
constexpr int kColumnCount = 2;
constexpr int kScrollBarRoom = 30;  // the drawing leaves room for the vertical scroll bar

// The stored remark as the user wrote it: the line ends of the stored page
// come back as blanks around its line breaks, and are dropped with every
// other blank at the start or end of a line.
std::string RemarkOfPage(const std::string& comment) {
  std::string remark;
  const std::vector<std::string> parts = LineParagraphs(comment);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) remark += kParagraphSign;
    remark += Trim(parts[i]);
  }
  // Empty lines before and after the text are no part of it.
  const size_t first = remark.find_first_not_of(kParagraphSign);
  if (first == std::string::npos) return "";
  return remark.substr(first, remark.find_last_not_of(kParagraphSign) - first + 1);
}

// Example: "dir/rec.htm" gives "rec"; tabs and IsOpen both compare these stems, so two files with
// the same stem count as one.
std::string TabCaption(const std::string& fileName) {
  return fs::path(fileName).stem().string();
}

} // namespace

// The drawing area inside the scroll box: every display line in its box,
// one below the other.
class TLinesView : public QWidget {
public:
  TLinesView(const TLinePainter& painter, QWidget* parent) : QWidget(parent), FPainter(painter) {
    setObjectName("LinesView");
    // The view paints its full area itself, so Qt skips erasing it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void SetLines(const std::vector<std::string>* lines, const std::vector<int>* heights,
                const std::vector<int>* widths) {
    FLines = lines;
    FHeights = heights;
    FWidths = widths;
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.fillRect(event->rect(), Qt::white);
    if (!FLines) return;
    int y = 0;
    // Bounded by both vectors, since lines are replaced in ShowCurrent and heights only in
    // Relayout.
    for (size_t i = 0; i < FLines->size() && i < FHeights->size(); ++i) {
      const QRect box(0, y, width(), (*FHeights)[i]);
      y += box.height();
      // Boxes lie top to bottom, so lines above the exposed area are skipped and the first one
      // below it ends the loop.
      if (box.bottom() < event->rect().top()) continue;
      if (box.top() > event->rect().bottom()) break;
      FPainter.DrawLine(p, box, (*FLines)[i], *FWidths);
    }
  }

private:
  const TLinePainter& FPainter;
  const std::vector<std::string>* FLines = nullptr;
  const std::vector<int>* FHeights = nullptr;
  const std::vector<int>* FWidths = nullptr;
};

THtmlViewForm::THtmlViewForm(const std::string& title, bool remarkAllowed, QWidget* parent)
    : QDialog(parent), FTitle(title) {
  setObjectName("HtmlViewForm");
  // Closing the dialog frees it.
  setAttribute(Qt::WA_DeleteOnClose);
  FPainter = std::make_unique<TLinePainter>(font(), QColor(Qt::white));

  auto* top = new QWidget(this);
  top->setObjectName("TopPanel");
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  FTitleLabel = new QLabel(QString::fromLatin1(title), top);
  FTitleLabel->setObjectName("TitleLabel");
  FTitleLabel->setTextFormat(Qt::PlainText);
  topLayout->addWidget(FTitleLabel);

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  auto* mainLayout = new QVBoxLayout(main);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->setSpacing(0);
  FTabs = new QTabBar(main);
  FTabs->setObjectName("DocumentTabs");
  FTabs->setExpanding(false);
  FTabs->setDocumentMode(true);
  // Hidden until AddDocument adds the first tab; ShowDocument never shows it.
  FTabs->hide();
  mainLayout->addWidget(FTabs);
  FScrollBox = new QScrollArea(main);
  FScrollBox->setObjectName("ScrollBox");
  // The view keeps the size Relayout gives it, so a wide table scrolls sideways instead of being
  // squeezed.
  FScrollBox->setWidgetResizable(false);
  // Beside and below the lines the box shows the page's colour, so the
  // document reads as one sheet.
  QPalette sheet = FScrollBox->viewport()->palette();
  sheet.setColor(QPalette::Window, QColor(QRgb(kLinePageBackground)));
  FScrollBox->viewport()->setPalette(sheet);
  FScrollBox->viewport()->setAutoFillBackground(true);
  FView = new TLinesView(*FPainter, FScrollBox);
  FView->SetLines(&FDisplayLines, &FLineHeights, &FColumnWidths);
  FScrollBox->setWidget(FView);
  mainLayout->addWidget(FScrollBox, 1);
  connect(FTabs, &QTabBar::currentChanged, this, [this](int) { ShowCurrent(); });

  auto* bottom = new QWidget(this);
  bottom->setObjectName("BottomPanel");
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  bottomLayout->addStretch(1);
  // Captions from the library texts by the labels' names.
  FPrintLabel = new QLabel(bottom);
  FPrintLabel->setObjectName("PrintLabel");
  FCommentLabel = new QLabel(bottom);
  FCommentLabel->setObjectName("CommentLabel");
  FCloseLabel = new QLabel(bottom);
  FCloseLabel->setObjectName("CloseLabel");
  StyleClickableLabels({FPrintLabel, FCommentLabel, FCloseLabel});
  OnLabelClick(FPrintLabel, [this] { PrintLabelClick(); });
  OnLabelClick(FCommentLabel, [this] { CommentLabelClick(); });
  OnLabelClick(FCloseLabel, [this] { CloseLabelClick(); });
  for (QLabel* l : {FPrintLabel, FCommentLabel, FCloseLabel}) bottomLayout->addWidget(l);
  // The remark command is shown only where a remark may be edited.
  FCommentLabel->setVisible(remarkAllowed);

  StyleDialogWindow(this);
  setSizeGripEnabled(true);
  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumSize(kMaxWidth, kMaxHeight);
  resize(640, 560);
}

THtmlViewForm::~THtmlViewForm() = default;

void THtmlViewForm::AddDocument(const std::string& fileName, const std::vector<std::string>& htmlLines) {
  FDocuments.push_back({fileName, htmlLines, nullptr});
  FTabs->show();
  // The blocker stops currentChanged from firing inside addTab and setCurrentIndex, so the new
  // document is laid out once, by the explicit ShowCurrent call.
  const QSignalBlocker quiet(FTabs);
  const int tab = FTabs->addTab(QFile::decodeName(QByteArray::fromStdString(TabCaption(fileName))));
  // Tab data holds the document index, which CurrentIndex reads back.
  FTabs->setTabData(tab, int(FDocuments.size()) - 1);
  FTabs->setCurrentIndex(tab);
  ShowCurrent();
}

void THtmlViewForm::ShowDocument(const std::string& name, const std::vector<std::string>& htmlLines,
                                 std::vector<std::string>* ownerLines) {
  FDocuments.push_back({name, htmlLines, ownerLines});
  // Without tabs, CurrentIndex falls back to document 0, so this shows the first document of the
  // list.
  ShowCurrent();
  show();
}

bool THtmlViewForm::IsOpen(const std::string& fileName) const {
  const QString caption = QFile::decodeName(QByteArray::fromStdString(TabCaption(fileName)));
  for (int i = 0; i < FTabs->count(); ++i)
    if (FTabs->tabText(i) == caption) return true;
  return false;
}

const std::vector<std::string>& THtmlViewForm::DocumentLines(int index) const {
  // at() throws std::out_of_range for an index outside the list.
  return FDocuments.at(size_t(index)).Lines;
}

int THtmlViewForm::CurrentIndex() const {
  if (FDocuments.empty()) return -1;
  const int tab = FTabs->currentIndex();
  // -1 only when there is no document; with documents but no tab, index 0.
  return tab >= 0 ? FTabs->tabData(tab).toInt() : 0;
}

QString THtmlViewForm::CurrentCaption() const {
  const int tab = FTabs->currentIndex();
  return tab >= 0 ? FTabs->tabText(tab) : QString::fromLatin1(FTitle);
}

void THtmlViewForm::ShowCurrent() {
  const int index = CurrentIndex();
  // No document gives an empty view.
  FDisplayLines = index < 0 ? std::vector<std::string>{} : HtmlToDisplayLines(FDocuments[size_t(index)].Lines);
  // Column widths over the table rows only: a long paragraph wraps instead
  // of widening the columns.
  FContentWidth = ColumnWidths(FDisplayLines, FPainter->TextWidthFunction(), FColumnWidths, false, kColumnCount);
  // Every width is made negative before the painter receives it.
  for (int& w : FColumnWidths) w = -std::abs(w);
  Relayout();
  // Each switch of document starts at the top.
  FScrollBox->verticalScrollBar()->setValue(0);
}

void THtmlViewForm::Relayout() {
  // At least the content width, otherwise the box width less room for the scroll bar. Example:
  // content 500 in a box 640 wide draws at 610.
  FDrawingWidth = std::max(FContentWidth, FScrollBox->width() - kScrollBarRoom);
  FLineHeights.clear();
  int height = 0;
  const TLineWrappedHeight wrapped = FPainter->WrappedHeightFunction();
  for (const auto& line : FDisplayLines) {
    FLineHeights.push_back(WrappedLineHeight(line, FDrawingWidth, wrapped));
    height += FLineHeights.back();
  }
  // A height of at least 1 keeps the view from vanishing when there are no lines.
  FView->resize(FDrawingWidth, std::max(height, 1));
  FView->update();
}

void THtmlViewForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Wrapped heights depend on the drawing width, so each resize and each show lays the lines out
  // again.
  Relayout();
}

void THtmlViewForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Relayout();
}

// ------------------------------------------------------------------- remark

bool THtmlViewForm::EditRemark() {
  const int index = CurrentIndex();
  if (index < 0) return false;
  TDocument& doc = FDocuments[size_t(index)];
  const std::string old = RemarkOfPage(HtmlGetComment(HtmlJoinLines(doc.Lines)));
  std::string text = old;
  // The memo edits line breaks; the stored remark keeps paragraph signs.
  std::replace(text.begin(), text.end(), kParagraphSign, '\n');
  // The file name as the file system spells it, in the dialog's Latin-1.
  const std::string name =
      doc.FileName.empty()
          ? FTitle
          : QFile::decodeName(QByteArray::fromStdString(fs::path(doc.FileName).filename().string()))
                .toLatin1()
                .toStdString();
  if (!ShowMemoPromptBox(GetLibText(lib::Remarks) + " - " + name, text, this)) return false;
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  std::replace(text.begin(), text.end(), '\n', kParagraphSign);
  // Normalised like the stored one, so edits that only add blanks or empty lines at the ends
  // compare equal to old and change nothing.
  const std::string remark = RemarkOfPage(text);
  if (remark == old) return false;

  // Works on a copy so the document is untouched when it has no comment section.
  std::vector<std::string> lines = doc.Lines;
  // A document without comment section has nowhere to keep a remark.
  if (!ReplaceDocumentRemark(lines, remark)) return false;
  doc.Lines = std::move(lines);
  ShowCurrent();
  if (doc.OwnerLines) *doc.OwnerLines = doc.Lines;
  // The in-memory document and the owner's lines are already updated when saving throws.
  if (!doc.FileName.empty()) SaveDocument(doc);
  return true;
}

void THtmlViewForm::SaveDocument(const TDocument& doc) {
  try {
    SafeWriteFile(doc.FileName, HtmlJoinLines(doc.Lines));
  } catch (const EFileError&) {
    // Replaces the file error by one naming the file.
    throw EFileError(Format("Error during save file %s", {doc.FileName}));
  }
}

void THtmlViewForm::CommentLabelClick() {
  try {
    // Errors of type EOvraError appear in a dialog; the document stays open.
    EditRemark();
  } catch (const EOvraError& e) {
    ShowMessageDialog(e.what(), "", TMsgIcon::Error, mb::Ok, {}, this);
  }
}

// ----------------------------------------------------------------- printing

void THtmlViewForm::PrintToPdf(const fs::path& path) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  bool printed;
  {
    // The writer lives in its own scope, which ends before the buffer is read, so all it wrote is
    // in the buffer.
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Portrait);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // An A4 portrait page at 300 dots per inch with no margins.
    pdf.setResolution(300);
    pdf.setTitle(CurrentCaption());
    pdf.setCreator(QString::fromLatin1(ApplicationTitle()));
    printed = PrintLines(pdf, FDisplayLines);
  }
  // The file is written only after printing succeeded, so a failed print leaves no file behind.
  if (!printed) throw EFileError(Format("Error during save file %s", {path.string()}));
  SafeWriteFile(path, std::string_view(buffer.data().constData(), size_t(buffer.data().size())));
}

void THtmlViewForm::PrintLabelClick() {
  // The print dialog with printer choice and preview belongs to the
  // printout of recordings; until it serves documents too, printing here
  // makes a PDF file.
  const QString suggested = CurrentCaption() + ".pdf";
  // Suggests the tab caption, or the title when there are no tabs, as the file name.
  const QString chosen = QFileDialog::getSaveFileName(this, QString::fromLatin1(GetLibText(lib::Print)), suggested,
                                                      "PDF (*.pdf)");
  if (chosen.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    PrintToPdf(fs::path(QFile::encodeName(chosen).toStdString()));
    // The wait cursor is restored on both paths before any dialog appears.
    QApplication::restoreOverrideCursor();
  } catch (const EOvraError& e) {
    QApplication::restoreOverrideCursor();
    ShowMessageDialog(e.what(), "", TMsgIcon::Error, mb::Ok, {}, this);
  }
}

void THtmlViewForm::CloseLabelClick() { close(); }

} // namespace plova
