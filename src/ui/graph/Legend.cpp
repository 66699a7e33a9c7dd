/*
 * Each entry paints through a cached picture keyed by the view's legend signature for its channel
 * plus the hover state, so entering or leaving redraws it while other paints can reuse the image.
 * Invalidate drops the cache, and a left click hands the entry's channel, -1 included, to the
 * view's settings request.
 */
#include "ui/graph/Legend.h"

#include "view/AxisPainter.h"
#include "view/GraphicView.h"

#include <QMouseEvent>
#include <QPainter>

namespace plova {

TLegend::TLegend(TGraphicView& view, int channel, QWidget* parent) : QWidget(parent), FView(view), FChannel(channel) {
  // Channel -1 is named "TimeLegend" and any other channel "Legend" plus its number, e.g. channel
  // 3 gives "Legend3".
  setObjectName(channel < 0 ? "TimeLegend" : "Legend" + QString::number(channel));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(GraphFont());
  setCursor(Qt::PointingHandCursor);
}

int TLegend::WantedHeight() const { return LegendEntryHeight(FView, FChannel, font()); }

void TLegend::Invalidate() {
  FPicture.Forget();
  update();
}

void TLegend::paintEvent(QPaintEvent*) {
  const std::string signature = LegendSignature(FView, FChannel) + (FHover ? "|h" : "|-");
  const QImage& image = FPicture.Update(*this, signature, FView.PaintingSuspended(), [this](QPainter& p) {
    PaintLegendEntry(p, FView, FChannel, size(), FHover);
  });
  QPainter(this).drawImage(0, 0, image);
}

void TLegend::enterEvent(QEnterEvent*) {
  FHover = true;
  update();
}

void TLegend::leaveEvent(QEvent*) {
  FHover = false;
  update();
}

void TLegend::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FView.SetSettingsRequest(FChannel);
}

} // namespace plova
