/*
 * Builds the table page out of a title label, a header view and a hand-drawn paint box, with a
 * separate vertical scroll bar whose value is the top row. RefreshTable takes the name, columns
 * and row range from the TTableView. RebuildSections sizes one header section per column from
 * measured text, plus a trailing filler section. Layout then sizes the content, header and box to
 * the scroll area's viewport. The header and the paint box hand their painting back to
 * PaintSection and PaintRows, and every change of the scroll bar's value repaints the box.
 * FLayingOut is set while the frame resizes sections itself, so that SectionResized ignores the
 * header signals those resizes fire.
 */
#include "ui/recording/TableFrame.h"

#include "export/TableView.h"
#include "recording/Recording.h"
#include "ui/common/Latin1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace plova {

namespace {

const QColor kBoxColour(0xF8, 0xF8, 0xF8);
const QColor kGridColour(0xC0, 0xC0, 0xC0);
const QColor kMarkedColour(0xE0, 0xE0, 0xE0);
const QColor kHeaderColour(0xC0, 0xC0, 0xC0);
const QColor kHeaderLineColour(0x90, 0x90, 0x90);

// Room a cell keeps free left and right of its text.
constexpr int kCellPadding = 4;
// Room the header and the box keep right of the last column.
constexpr int kRightRoom = 20;

} // namespace

// The grid of cells; it draws what the frame tells it.
class TTablePaintBox : public QWidget {
public:
  TTablePaintBox(TTableFrame& frame, QWidget* parent) : QWidget(parent), FFrame(frame) {
    setObjectName("TablePaintBox");
    // Every pixel is painted: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  // The painter covers the whole box, and PaintRows fills all of it first, which is what the
  // opaque-paint attribute relies on.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    FFrame.PaintRows(painter);
  }
  // The scroll area's own vertical bar is off, so wheel turns over the grid are passed to the row
  // scroll bar and move whole rows.
  void wheelEvent(QWheelEvent* event) override { QCoreApplication::sendEvent(FFrame.FScrollBar, event); }

private:
  TTableFrame& FFrame;
};

// The column header: caption over unit in each section, the filler empty.
class TTableHeader : public QHeaderView {
public:
  TTableHeader(TTableFrame& frame, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), FFrame(frame) {
    setObjectName("HeaderControl");
  }

protected:
  // The item model carries no captions; the frame draws each section's caption and unit itself.
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    FFrame.PaintSection(*painter, rect, logicalIndex);
  }

private:
  TTableFrame& FFrame;
};

TTableFrame::TTableFrame(TTableView& table, QWidget* parent) : QWidget(parent), FTable(table) {
  setObjectName("TableFramePage");
  setFocusPolicy(Qt::StrongFocus);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(2);

  FTitle = new QLabel(this);
  FTitle->setObjectName("TitleLabel");
  FTitle->setTextFormat(Qt::PlainText);
  QFont bold = FTitle->font();
  bold.setBold(true);
  FTitle->setFont(bold);
  FTitle->setContentsMargins(4, 2, 4, 2);
  outer->addWidget(FTitle);

  auto* body = new QWidget(this);
  body->setObjectName("TableBody");
  auto* bodyLayout = new QHBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->setSpacing(0);
  outer->addWidget(body, 1);

  FScrollBox = new QScrollArea(body);
  FScrollBox->setObjectName("ScrollBox");
  FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FScrollBox->setWidgetResizable(false);
  FScrollBox->setFrameShape(QFrame::NoFrame);
  // Created without a parent; setWidget below makes the scroll area its parent.
  FContent = new QWidget;
  FContent->setObjectName("TableContent");
  // The header and the paint box are children of the content widget and are placed by hand in
  // Layout, so they scroll sideways together.
  FHeader = new TTableHeader(*this, FContent);
  // The model only tells the header how many sections there are: one per column plus the filler.
  FSections = new QStandardItemModel(this);
  FHeader->setModel(FSections);
  FHeader->setSectionsClickable(false);
  FHeader->setSectionsMovable(false);
  FHeader->setHighlightSections(false);
  FHeader->setStretchLastSection(false);
  FPaintBox = new TTablePaintBox(*this, FContent);
  FScrollBox->setWidget(FContent);
  FScrollBox->viewport()->installEventFilter(this);
  bodyLayout->addWidget(FScrollBox, 1);

  // The row scroll bar sits outside the scroll area, so the header stays in place while rows
  // scroll; one step is one record.
  FScrollBar = new QScrollBar(Qt::Vertical, body);
  FScrollBar->setObjectName("ScrollBar");
  FScrollBar->setSingleStep(1);
  bodyLayout->addWidget(FScrollBar);

  connect(FHeader, &QHeaderView::sectionResized, this,
          [this](int section, int, int newSize) { SectionResized(section, newSize); });
  // qOverload<> selects the argument-less update(); the box reads TopRow from the bar on each
  // repaint.
  connect(FScrollBar, &QScrollBar::valueChanged, FPaintBox, qOverload<>(&QWidget::update));
  // Stays hidden until ShowTable is called while the model has a recording.
  hide();
}

TTableFrame::~TTableFrame() = default;

// Zero without a recording, so PaintSection then draws no captions.
int TTableFrame::ColumnCount() const { return FTable.HasRecording() ? FTable.ColumnCount() : 0; }

void TTableFrame::ShowTable(bool show) {
  const bool visible = show && FTable.HasRecording();
  setVisible(visible);
  if (visible) RefreshTable();
}

void TTableFrame::RefreshTable() {
  if (!FTable.HasRecording()) {
    hide();
    return;
  }
  FTitle->setText(L1(FTable.Recording()->ListName()));
  FTable.RebuildColumns();
  RebuildSections();
  const int first = FTable.FirstRow();
  // The maximum is at least the minimum, so an empty range (LastRow below FirstRow) becomes the
  // single position FirstRow. For example, FirstRow 0 and LastRow -1 give the range 0..0.
  FScrollBar->setRange(first, std::max(first, FTable.LastRow()));
  // Layout sets the real page step once the box height is known.
  FScrollBar->setPageStep(0);
  Layout();
}

void TTableFrame::RebuildSections() {
  const QFontMetrics fm(FPaintBox->font());
  const TTextWidthFn measure = [&fm](const std::string& text) { return fm.horizontalAdvance(L1(text)); };
  // This one value is both every column's minimum width and the padding added to each measured
  // width. For example, a '#' of 7 px gives 17.
  const int minWidth = fm.horizontalAdvance('#') + 10;
  const int n = FTable.ColumnCount();
  FMinWidths.assign(static_cast<size_t>(n), minWidth);
  FMaxWidths.clear();
  // The resizes below fire sectionResized; this flag makes SectionResized ignore them.
  FLayingOut = true;
  // Dropping every section before setting the new count makes all sections start over at their
  // default width.
  FSections->setColumnCount(0);
  FSections->setColumnCount(n + 1);
  // Per-column minimums are enforced in SectionResized. The header's own minimum must also let the
  // filler shrink to kRightRoom.
  FHeader->setMinimumSectionSize(std::min(minWidth, kRightRoom));
  for (int c = 0; c < n; ++c) {
    // Example: a measured width of 60 with minWidth 17 starts the column at 77 and allows it to
    // grow to 231.
    const int width = FTable.ScreenWidth(c, measure) + minWidth;
    FMaxWidths.push_back(3 * width);
    FHeader->setSectionResizeMode(c, QHeaderView::Interactive);
    FHeader->resizeSection(c, width);
  }
  // The filler cannot be dragged; Layout alone sets its width.
  FHeader->setSectionResizeMode(n, QHeaderView::Fixed);
  FLayingOut = false;
  // Two lines: the caption over the unit.
  FHeaderHeight = 2 * QFontMetrics(FHeader->font()).height() + 6;
  FRowHeight = fm.height() + 6;
}

void TTableFrame::SectionResized(int section, int newSize) {
  if (FLayingOut) return;
  const size_t s = static_cast<size_t>(section);
  // The filler's index lies past FMaxWidths, so only data columns are clamped to their range.
  if (s < FMaxWidths.size()) {
    const int clamped = std::clamp(newSize, FMinWidths[s], FMaxWidths[s]);
    if (clamped != newSize) {
      // The corrective resize fires sectionResized again; the flag keeps that signal from
      // re-entering here.
      FLayingOut = true;
      FHeader->resizeSection(section, clamped);
      FLayingOut = false;
    }
  }
  Layout();
}

void TTableFrame::Layout() {
  const int sections = FSections->columnCount();
  // With fewer than two sections there is no data column, only the filler or nothing at all.
  if (sections < 2) return;
  FLayingOut = true;
  int sum = 0;
  for (int c = 0; c < sections - 1; ++c) sum += FHeader->sectionSize(c);
  const QWidget* viewport = FScrollBox->viewport();
  // The content is at least as wide as the viewport, and the filler gets total minus sum, which is
  // never below kRightRoom. With sum 500 and viewport 800, the filler is 300. With sum 900, total
  // is 920, the filler is 20 and the horizontal scroll bar appears.
  const int total = std::max(sum + kRightRoom, viewport->width());
  const int headerHeight = FHeaderHeight;
  FContent->resize(total, viewport->height());
  FHeader->setGeometry(0, 0, total, headerHeight);
  FHeader->resizeSection(sections - 1, total - sum);
  FPaintBox->setGeometry(0, headerHeight, total, std::max(0, viewport->height() - headerHeight));
  FLayingOut = false;
  // One row less than fits, at least 1, so Page Down keeps the last row of the old page in view.
  // For example, a 300 px box with 20 px rows gives 15 rows and a step of 14.
  if (FRowHeight > 0) FScrollBar->setPageStep(std::max(1, FPaintBox->height() / FRowHeight - 1));
  FPaintBox->update();
  FHeader->viewport()->update();
}

bool TTableFrame::eventFilter(QObject* watched, QEvent* event) {
  // The box follows its scroll box: a new size (or a horizontal scroll bar
  // coming or going) lays out again.
  if (watched == FScrollBox->viewport() && event->type() == QEvent::Resize) Layout();
  return QWidget::eventFilter(watched, event);
}

// Receives keys only while the page has focus; the constructor sets StrongFocus for this.
void TTableFrame::keyPressEvent(QKeyEvent* event) {
  QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
  switch (event->key()) {
  case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
  case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
  case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
  case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
  case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
  case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
  // Keys other than the six navigation keys go to the base class unhandled.
  default: QWidget::keyPressEvent(event); return;
  }
  FScrollBar->triggerAction(action);
  event->accept();
}

int TTableFrame::TopRow() const { return FScrollBar->value(); }

int TTableFrame::ShownRowCount() const {
  if (!FTable.HasRecording() || FRowHeight <= 0) return 0;
  const int fit = FPaintBox->height() / FRowHeight;
  // The last row is capped by both the scroll range and the model's row count.
  const int last = std::min(FScrollBar->maximum(), FTable.RowCount() - 1);
  // Example: top 95, last 99 and 15 fitting rows show 5 rows. A top past the last row shows none.
  return std::clamp(last - TopRow() + 1, 0, fit);
}

QString TTableFrame::DrawnText(int row, int column, int width) const {
  const QString text = L1(FTable.CellText(row, column));
  const QFontMetrics fm(FPaintBox->font());
  const int usable = width - 2 * kCellPadding;
  if (fm.horizontalAdvance(text) <= usable) return text;
  // As many '#' as fit in the usable width. For example, width 50 leaves 42 usable pixels, which
  // with a 7 px '#' gives 6.
  return QString(std::max(0, usable / fm.horizontalAdvance('#')), '#');
}

void TTableFrame::PaintRows(QPainter& painter) {
  const QRect box = FPaintBox->rect();
  painter.fillRect(box, kBoxColour);
  TRecording* recording = FTable.Recording();
  if (!recording || FRowHeight <= 0) return;
  // The table shows every sample at its recorded index.
  recording->ApplyTimeShift = false;
  // Capped by the sections built, so a model whose column count changed before RebuildSections
  // never asks for a missing section.
  const int columns = std::min(FTable.ColumnCount(), FSections->columnCount() - 1);
  const int shown = ShownRowCount();
  for (int k = 0, y = 0; k < shown; ++k, y += FRowHeight) {
    const int row = TopRow() + k;
    // The fill starts one pixel down, so it does not cover the line drawn under the row above.
    if (FTable.IsMarkedRow(row)) painter.fillRect(0, y + 1, box.width(), FRowHeight, kMarkedColour);
    for (int c = 0, x = 0; c < columns; ++c) {
      const int width = FHeader->sectionSize(c);
      painter.setPen(palette().color(QPalette::Text));
      painter.drawText(QRect(x + kCellPadding, y + 2, width - 2 * kCellPadding, FRowHeight - 2),
                       Qt::AlignRight | Qt::AlignTop, DrawnText(row, c, width));
      x += width;
      painter.setPen(kGridColour);
      // Each column's vertical grid line lies on its right edge.
      painter.drawLine(x, y, x, y + FRowHeight);
    }
    painter.setPen(kGridColour);
    painter.drawLine(0, y + FRowHeight, box.width(), y + FRowHeight);
  }
}

void TTableFrame::PaintSection(QPainter& painter, const QRect& rect, int section) const {
  // The header reuses one painter for every section, so the pen and any other changes are undone
  // at the end.
  painter.save();
  painter.fillRect(rect, kHeaderColour);
  painter.setPen(kHeaderLineColour);
  painter.drawLine(rect.topRight(), rect.bottomRight());
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  // The filler section and every section without a recording get only the background and the
  // lines.
  if (section < ColumnCount()) {
    painter.setPen(palette().color(QPalette::ButtonText));
    const QFontMetrics fm(painter.font());
    const QRect inner = rect.adjusted(2, 0, -2, 0);
    const QString header = fm.elidedText(L1(FTable.ColumnHeader(section)), Qt::ElideRight, inner.width());
    const QString unit = fm.elidedText(L1(FTable.ColumnUnit(section)), Qt::ElideRight, inner.width());
    // Without a unit the caption is centred in the full height. Otherwise the caption sits on the
    // middle line and the unit hangs below it.
    if (unit.isEmpty()) {
      painter.drawText(inner, Qt::AlignCenter, header);
    } else {
      const int half = inner.height() / 2;
      painter.drawText(QRect(inner.left(), inner.top(), inner.width(), half), Qt::AlignHCenter | Qt::AlignBottom,
                       header);
      painter.drawText(QRect(inner.left(), inner.top() + half, inner.width(), inner.height() - half),
                       Qt::AlignHCenter | Qt::AlignTop, unit);
    }
  }
  painter.restore();
}

} // namespace plova
