/*
 * Draws the axis strips through a cached picture. The cache signature is the subclass's own
 * signature plus the hover state, so a strip is redrawn only when its content, its size or the
 * hover changes. The measuring tool's overlay is painted on top of the cached image at every paint
 * while a tool is active. The X strip adds its plot offset to the signature. A Y strip paints one
 * channel on the left or right side and skips the overlay for channel -1.
 */
#include "ui/graph/Axis.h"

#include "view/AxisPainter.h"
#include "view/GraphicView.h"

#include <QMouseEvent>
#include <QPainter>

namespace plova {

TAxis::TAxis(TGraphicView& view, QWidget* parent) : QWidget(parent), FView(view) {
  // The cached image covers the whole widget, so Qt does not need to clear the background before
  // painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(GraphFont());
}

void TAxis::Invalidate() {
  FPicture.Forget();
  update();
}

void TAxis::paintEvent(QPaintEvent*) {
  // The hover state is part of what was drawn: entering or leaving repaints.
  const QImage& image = FPicture.Update(*this, Signature() + (FHover ? "|h" : "|-"), FView.PaintingSuspended(),
                                        [this](QPainter& p) { PaintStrip(p, FHover); });
  QPainter p(this);
  p.drawImage(0, 0, image);
  // While painting is suspended, the last picture is shown without the tool overlay.
  if (FView.PaintingSuspended()) return;
  p.setFont(font());
  if (FView.ToolMode() != tmNone) PaintOverlay(p);
}

void TAxis::enterEvent(QEnterEvent*) {
  FHover = true;
  update();
}

void TAxis::leaveEvent(QEvent*) {
  FHover = false;
  update();
}

void TAxis::mousePressEvent(QMouseEvent* event) {
  // Only a left click asks for the settings. The view keeps the request, and nothing opens here.
  if (event->button() == Qt::LeftButton) FView.SetSettingsRequest(kSettingsAxis);
}

TXAxis::TXAxis(TGraphicView& view, QWidget* parent) : TAxis(view, parent) {
  setObjectName("XAxis");
  setFixedHeight(XAxisHeight(GraphFont()));
}

void TXAxis::SetPlotOffset(int x) {
  // An unchanged offset skips the invalidation and the redraw of the strip.
  if (x == FPlotOffset) return;
  FPlotOffset = x;
  Invalidate();
}

std::string TXAxis::Signature() const { return XAxisSignature(View()) + "|" + std::to_string(FPlotOffset); }

void TXAxis::PaintStrip(QPainter& p, bool hover) { PaintXAxis(p, View(), size(), FPlotOffset, hover); }

void TXAxis::PaintOverlay(QPainter& p) { PaintXAxisOverlay(p, View(), size(), FPlotOffset); }

TYAxis::TYAxis(TGraphicView& view, int channel, bool left, QWidget* parent)
    : TAxis(view, parent), FChannel(channel), FLeft(left) {
  setObjectName(left ? "LeftYAxis" : "RightYAxis");
}

void TYAxis::SetChannel(int channel) {
  if (channel == FChannel) return;
  FChannel = channel;
  Invalidate();
}

int TYAxis::WantedWidth() const { return YAxisWidth(View(), FChannel, font()); }

std::string TYAxis::Signature() const { return YAxisSignature(View(), FChannel); }

void TYAxis::PaintStrip(QPainter& p, bool hover) { PaintYAxis(p, View(), FChannel, size(), FLeft, hover); }

void TYAxis::PaintOverlay(QPainter& p) {
  if (FChannel >= 0) PaintYAxisOverlay(p, View(), FChannel, size(), FLeft);
}

} // namespace plova
