/*
 * Draws the large view. The cells are laid out in a grid of 1, 2 or 4 columns. Each cell has a
 * title line, its value drawn as seven-segment digits built from filled rectangles, and optionally
 * a min/max text line. Every setter stores its value and schedules a repaint.
 */
#include "ui/device/SevenSegmentView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace plova {

namespace {

// Segments a … g of each character, bit 0 = a (top), clockwise, g middle.
uint8_t SegmentsOf(char c) {
  static constexpr std::array<uint8_t, 10> digits{0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // A character other than a digit or '-' gets no lit segments, so it takes a digit's width with
  // every segment dark.
  if (c >= '0' && c <= '9') return digits[static_cast<size_t>(c - '0')];
  if (c == '-') return 0x40;
  return 0;
}

const QColor kLit(0xE0, 0x30, 0x20);
const QColor kDark(0x22, 0x10, 0x0E);
const QColor kBack(0x12, 0x12, 0x12);

} // namespace

TOvraSevenSegmentView::TOvraSevenSegmentView(QWidget* parent) : QWidget(parent) {
  setObjectName("SevenSegmentView");
  setMinimumHeight(80);
}

void TOvraSevenSegmentView::SetCells(std::vector<TSevenSegmentCell> cells) {
  FCells = std::move(cells);
  update();
}

void TOvraSevenSegmentView::SetDisplaySize(int size) {
  // Sizes out of range are clamped. For example, 12 becomes 8, which gives a digit height of 28 +
  // 80 = 108.
  FDisplaySize = std::clamp(size, 0, kMaxDisplaySize);
  update();
}

void TOvraSevenSegmentView::SetShowMinMax(bool on) {
  FShowMinMax = on;
  update();
}

int TOvraSevenSegmentView::Columns() const {
  const size_t n = FCells.size();
  // For example, 3 cells give 2 columns and 2 rows in paintEvent, and 5 cells give 4 columns and 2
  // rows.
  return n <= 1 ? 1 : n <= 4 ? 2 : 4;
}

void TOvraSevenSegmentView::PaintText(QPainter& p, const std::string& text, QPointF origin, double h) const {
  // Width, segment thickness and gap all scale with the height. For example, h = 40 gives w = 22,
  // t = 4.4 and gap = 7.2. The thickness never falls below 2.
  const double w = h * 0.55, t = std::max(2.0, h * 0.11), gap = h * 0.18;
  double x = origin.x();
  const double y = origin.y();
  for (char c : text) {
    if (c == '.' || c == ',') {
      p.setBrush(kLit);
      // A decimal mark takes no width of its own. It is a dot centred in the gap just before the
      // current position, at the digits' bottom edge.
      p.drawEllipse(QPointF(x - gap / 2, y + h - t / 2), t / 2, t / 2);
      continue;
    }
    const uint8_t s = SegmentsOf(c);
    // Horizontal segments a, g, d and vertical f, b, e, c.
    const std::array<QRectF, 7> r{
        QRectF(x + t, y, w - 2 * t, t),                      // a
        QRectF(x + w - t, y + t, t, h / 2 - 1.5 * t),        // b
        QRectF(x + w - t, y + h / 2 + t / 2, t, h / 2 - 1.5 * t),  // c
        QRectF(x + t, y + h - t, w - 2 * t, t),              // d
        QRectF(x, y + h / 2 + t / 2, t, h / 2 - 1.5 * t),    // e
        QRectF(x, y + t, t, h / 2 - 1.5 * t),                // f
        QRectF(x + t, y + h / 2 - t / 2, w - 2 * t, t)};     // g
    for (size_t i = 0; i < r.size(); ++i) {
      // Unlit segments are still drawn in the dark colour, so every digit shows its full shape.
      p.setBrush((s >> i) & 1 ? kLit : kDark);
      p.drawRect(r[i]);
    }
    x += w + gap;
  }
}

void TOvraSevenSegmentView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kBack);
  p.setPen(Qt::NoPen);
  if (FCells.empty()) return;
  const int columns = Columns();
  const int rows = static_cast<int>((FCells.size() + size_t(columns) - 1) / size_t(columns));
  const double cellW = double(width()) / columns, cellH = double(height()) / rows;
  // The digit height follows the size setting but is at most half a cell's height. For example,
  // cells 100 px high cap it at 50.
  const double h = std::min<double>(DigitHeight(), cellH * 0.5);
  QFont title = font();
  title.setPointSizeF(std::max(8.0, h * 0.25));
  for (size_t i = 0; i < FCells.size(); ++i) {
    const TSevenSegmentCell& c = FCells[i];
    // Cells fill each row from left to right. Offsets of 8 and 6 px keep the texts away from the
    // cell edges.
    const double x = cellW * double(int(i) % columns) + 8, y = cellH * double(int(i) / columns) + 6;
    p.setPen(QColor(0xC8, 0xC8, 0xC8));
    p.setFont(title);
    // Device texts are drawn as plain text.
    p.drawText(QPointF(x, y + title.pointSizeF() * 1.4), QString::fromLatin1(c.Title));
    p.setPen(Qt::NoPen);
    // The digits start below the title, with the offset scaled from the title's point size.
    PaintText(p, c.Value, QPointF(x, y + title.pointSizeF() * 2.2), h);
    if (FShowMinMax) {
      p.setPen(QColor(0xA0, 0xA0, 0xA0));
      p.drawText(QPointF(x, y + title.pointSizeF() * 3.2 + h),
                 QString::fromLatin1("min " + c.Min + "   max " + c.Max));
      p.setPen(Qt::NoPen);
    }
  }
}

} // namespace plova
