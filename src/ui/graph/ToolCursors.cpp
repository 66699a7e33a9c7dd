/*
 * Makes the mouse pointer for each graph tool shape. Make picks a standard Qt cursor where one
 * fits; for the other shapes it passes a small drawing lambda and a hot spot to DrawnCursor, which
 * paints the shape into a transparent 32 × 32 pixmap. ToolCursor is the public entry point.
 */
#include "ui/graph/ToolCursors.h"

#include <QPainter>
#include <QPixmap>

#include <functional>

namespace plova {

namespace {

constexpr int kSize = 32;

// A 32 × 32 picture drawn in black with a white rim, so it shows on dark
// curves and on the white plot alike.
QCursor DrawnCursor(const std::function<void(QPainter&)>& draw, int hotX, int hotY) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  // Antialiasing is off so the one-pixel lines stay sharp at this small size.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);
  // The same drawing runs twice: first with a 3-pixel white pen that forms the rim, then with a
  // 1-pixel black pen on top of it.
  p.setPen(QPen(Qt::white, 3));
  draw(p);
  p.setPen(QPen(Qt::black, 1));
  draw(p);
  p.end();
  return QCursor(pixmap, hotX, hotY);
}

// The cross is centred on (8, 8), which the caliper and remark cursors use as their hot spot.
void Cross(QPainter& p) {
  p.drawLine(8, 1, 8, 15);
  p.drawLine(1, 8, 15, 8);
}

void Magnifier(QPainter& p, bool plus) {
  // The lens circle from (2, 2), 14 wide, has its centre at (9, 9), the hot spot of both
  // magnifiers; the horizontal bar through it is the minus, and the plus adds the vertical bar.
  p.drawEllipse(2, 2, 14, 14);
  p.drawLine(15, 15, 23, 23);
  p.drawLine(6, 9, 12, 9);
  if (plus) p.drawLine(9, 6, 9, 12);
}

QCursor Make(TPointerShape shape) {
  switch (shape) {
    case TPointerShape::Ruler: return QCursor(Qt::CrossCursor);
    case TPointerShape::Caliper:
      return DrawnCursor([](QPainter& p) { Cross(p); p.drawRect(12, 12, 8, 6); }, 8, 8);
    case TPointerShape::Tracker:
      // Hot spot (8, 11) is the centre of the 6 × 6 square drawn from (5, 8), on the vertical
      // line.
      return DrawnCursor([](QPainter& p) { p.drawLine(8, 0, 8, 22); p.drawRect(5, 8, 6, 6); }, 8, 11);
    case TPointerShape::DeltaTracker:
      return DrawnCursor([](QPainter& p) { p.drawLine(8, 0, 8, 22); p.drawLine(16, 4, 16, 22); p.drawRect(5, 8, 6, 6); }, 8, 11);
    case TPointerShape::Magnifier: return DrawnCursor([](QPainter& p) { Magnifier(p, true); }, 9, 9);
    case TPointerShape::InverseMagnifier: return DrawnCursor([](QPainter& p) { Magnifier(p, false); }, 9, 9);
    case TPointerShape::Hand: return QCursor(Qt::OpenHandCursor);
    case TPointerShape::Remark:
      return DrawnCursor([](QPainter& p) { Cross(p); p.drawRect(12, 12, 12, 9); p.drawLine(14, 15, 21, 15); p.drawLine(14, 18, 19, 18); }, 8, 8);
    case TPointerShape::HorizontalResize: return QCursor(Qt::SizeHorCursor);
    case TPointerShape::VerticalResize: return QCursor(Qt::SizeVerCursor);
    case TPointerShape::PointingHand: return QCursor(Qt::PointingHandCursor);
    // Default breaks out to the arrow cursor below.
    case TPointerShape::Default: break;
  }
  return QCursor(Qt::ArrowCursor);
}

} // namespace

QCursor ToolCursor(TPointerShape shape) { return Make(shape); }

} // namespace plova
