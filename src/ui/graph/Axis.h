#pragma once
// The axes beside the graph: one X axis strip above it and one Y axis strip
// per channel of the left and right axis sets. Each keeps its picture and
// draws it again only when its signature text, its size or the mouse hover
// changed; the measuring tools' readout goes on top at every paint. A click
// asks for the graph settings at the general page (the main window's idle
// step opens them). The UI thread.

#include "ui/graph/CachedPicture.h"

#include <QImage>
#include <QWidget>

#include <string>

namespace plova {

class TGraphicView;

class TAxis : public QWidget {
  Q_OBJECT
public:
  TAxis(TGraphicView& view, QWidget* parent);
  // Forgets the drawn picture and repaints.
  void Invalidate();
  // The cached picture of the strip (for the composed picture).
  const QImage& Picture() const { return FPicture.Image(); }

protected:
  TGraphicView& View() const { return FView; }
  virtual std::string Signature() const = 0;
  virtual void PaintStrip(QPainter& p, bool hover) = 0;
  virtual void PaintOverlay(QPainter& p) = 0;

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  TGraphicView& FView;
  TCachedPicture FPicture;
  bool FHover = false;
};

class TXAxis : public TAxis {
  Q_OBJECT
public:
  TXAxis(TGraphicView& view, QWidget* parent);
  // x of the plot's left edge within the strip.
  void SetPlotOffset(int x);

protected:
  std::string Signature() const override;
  void PaintStrip(QPainter& p, bool hover) override;
  void PaintOverlay(QPainter& p) override;

private:
  int FPlotOffset = 0;
};

class TYAxis : public TAxis {
  Q_OBJECT
public:
  // channel -1: the empty axis of a side without channels.
  TYAxis(TGraphicView& view, int channel, bool left, QWidget* parent);
  int Channel() const { return FChannel; }
  void SetChannel(int channel);
  // The width the strip needs for its channel's texts.
  int WantedWidth() const;

protected:
  std::string Signature() const override;
  void PaintStrip(QPainter& p, bool hover) override;
  void PaintOverlay(QPainter& p) override;

private:
  int FChannel;
  bool FLeft;
};

} // namespace plova
