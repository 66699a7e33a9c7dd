#pragma once
// The cached picture of an axis strip or legend entry: drawn again only when
// the text it was drawn from (its signature) or the widget's size in device
// pixels changed, so repaints after window overlap cost one block copy.
// The UI thread.

#include <QImage>

#include <functional>
#include <string>

class QPainter;
class QWidget;

namespace plova {

class TCachedPicture {
public:
  // The picture for widget, redrawn through draw first when signature or the
  // size changed (unless frozen: then the last picture stays as it is).
  const QImage& Update(const QWidget& widget, const std::string& signature, bool frozen,
                       const std::function<void(QPainter&)>& draw);
  void Forget() { FDrawn.clear(); }
  const QImage& Image() const { return FImage; }

private:
  QImage FImage;
  std::string FDrawn;
};

} // namespace plova
