#pragma once
// One legend entry: a channel's name in its colour (dimmed while hidden)
// and, for a visible channel, its current range; or the time base's entry.
// Redrawn only when its signature, size or hover state changed. A click asks
// for the graph settings on that channel's page. The UI thread.

#include "ui/graph/CachedPicture.h"

#include <QImage>
#include <QWidget>

#include <string>

namespace plova {

class TGraphicView;

class TLegend : public QWidget {
  Q_OBJECT
public:
  // channel -1: the time base entry.
  TLegend(TGraphicView& view, int channel, QWidget* parent);
  int Channel() const { return FChannel; }
  // The height its texts need.
  int WantedHeight() const;
  void Invalidate();

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  TGraphicView& FView;
  int FChannel;
  TCachedPicture FPicture;
  bool FHover = false;
};

} // namespace plova
