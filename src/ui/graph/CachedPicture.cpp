/*
 * Keeps one image per widget and redraws it through the caller's draw function only when the
 * widget's size in device pixels or the signature text differs from the last drawing.
 */
#include "ui/graph/CachedPicture.h"

#include <QPainter>
#include <QWidget>

namespace plova {

const QImage& TCachedPicture::Update(const QWidget& widget, const std::string& signature, bool frozen,
                                     const std::function<void(QPainter&)>& draw) {
  // A frozen picture is returned even if its size no longer matches the widget.
  if (frozen) return FImage;
  const qreal dpr = widget.devicePixelRatioF();
  const QSize pixels = (QSizeF(widget.size()) * dpr).toSize();
  if (FImage.size() == pixels && signature == FDrawn) return FImage;
  // The new image is drawn with the device pixel ratio set, so drawing code works in widget
  // coordinates.
  FImage = QImage(pixels, QImage::Format_RGB32);
  FImage.setDevicePixelRatio(dpr);
  QPainter p(&FImage);
  p.setFont(widget.font());
  draw(p);
  FDrawn = signature;
  return FImage;
}

} // namespace plova
