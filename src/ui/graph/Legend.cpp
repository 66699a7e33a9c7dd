#include "ui/graph/Legend.h"

#include "view/AxisPainter.h"
#include "view/GraphicView.h"

#include <QMouseEvent>
#include <QPainter>

namespace plova {

TLegend::TLegend(TGraphicView& view, int channel, QWidget* parent) : QWidget(parent), FView(view), FChannel(channel) {
  setObjectName(channel < 0 ? "TimeLegend" : "Legend" + QString::number(channel));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(GraphFont());
  setCursor(Qt::PointingHandCursor);
}

int TLegend::WantedHeight() const { return LegendEntryHeight(FView, FChannel, font()); }

void TLegend::Invalidate() {
  FDrawn.clear();
  update();
}

void TLegend::paintEvent(QPaintEvent*) {
  if (FView.PaintingSuspended()) {
    QPainter(this).drawImage(0, 0, FImage);
    return;
  }
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  const std::string signature = LegendSignature(FView, FChannel) + (FHover ? "|h" : "|-");
  if (FImage.size() != pixels || signature != FDrawn) {
    FImage = QImage(pixels, QImage::Format_RGB32);
    FImage.setDevicePixelRatio(dpr);
    QPainter ip(&FImage);
    ip.setFont(font());
    PaintLegendEntry(ip, FView, FChannel, size(), FHover);
    FDrawn = signature;
  }
  QPainter(this).drawImage(0, 0, FImage);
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
