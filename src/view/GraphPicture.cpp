/*
 * Builds the picture in a fixed order. Layout runs first: it sets the view's plot size, and
 * DrawGraph and the axis painters read that size. The graph and its remarks are then drawn into an
 * image of their own. That image is pasted at (LeftWidth, XHeight) into a picture filled with the
 * container colour. The left axes are painted from x = 0, the right axes from the plot's right
 * edge, and the X-axis strip across the top.
 */
#include "view/GraphPicture.h"

#include "recording/Recording.h"
#include "view/AxisPainter.h"
#include "view/GraphPainter.h"
#include "view/GraphicView.h"

#include <QImage>
#include <QPainter>
#include <QSize>

#include <algorithm>
#include <numeric>
#include <vector>

namespace plova {

namespace {

// Takes red from bits 16–23, green from bits 8–15 and blue from bits 0–7; for example, 0xFF8000
// gives (255, 128, 0).
QColor ColorOf(uint32_t rgb) { return QColor((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255); }

// The channels with an axis on one side: visible, in that side's set, not
// the X-axis channel; an empty side keeps one empty axis (-1).
std::vector<int> AxisChannels(const TGraphicView& view, uint32_t set) {
  std::vector<int> channels;
  for (int c : view.VisibleChannels())
    if (c != view.XAxisChannel() && c >= 0 && c < 32 && (set & (1u << c))) channels.push_back(c);
  if (channels.empty()) channels.push_back(-1);
  return channels;
}

// Left and Right hold the axis channels of each side, LeftWidths and RightWidths their widths in
// the same order, LeftWidth and RightWidth the sums, and Plot what is left for the graph.
struct TLayout {
  std::vector<int> Left, Right;
  std::vector<int> LeftWidths, RightWidths;
  int LeftWidth = 0, RightWidth = 0, XHeight = 0;
  QSize Plot;
};

int Sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); }

// The axis widths follow the label steps, which follow the plot size: lay
// out once with a first guess, then again with the widths found.
TLayout Layout(TGraphicView& view, const QSize& size) {
  const QFont font = GraphFont();
  const TFontMeasure measure(font);
  TLayout l;
  const TRecording* rec = view.Recording();
  l.Left = AxisChannels(view, rec ? rec->LeftYAxis : 0);
  l.Right = AxisChannels(view, rec ? rec->RightYAxis : 0);
  l.XHeight = XAxisHeight(font);
  for (int pass = 0; pass < 2; ++pass) {
    l.LeftWidths.clear();
    l.RightWidths.clear();
    for (int c : l.Left) l.LeftWidths.push_back(YAxisWidth(view, c, font));
    for (int c : l.Right) l.RightWidths.push_back(YAxisWidth(view, c, font));
    l.LeftWidth = Sum(l.LeftWidths);
    l.RightWidth = Sum(l.RightWidths);
    // Each side of the plot keeps at least 2 pixels. A 100-pixel picture with 120 pixels of axes
    // still gets a plot 2 pixels wide.
    l.Plot = QSize(std::max(size.width() - l.LeftWidth - l.RightWidth, 2), std::max(size.height() - l.XHeight, 2));
    // Setting the plot size inside the loop lets the second pass measure the axis widths with the
    // label steps of the new size.
    view.SetPlotSize(l.Plot.width(), l.Plot.height(), measure);
  }
  return l;
}

QImage NewImage(const QSize& size, double dpr, QImage::Format format) {
  // The pixel size is the logical size times dpr, truncated: 301 × 1.5 = 451.5 becomes 451. With
  // the ratio set on the image, painters keep using logical coordinates.
  QImage image(static_cast<int>(size.width() * dpr), static_cast<int>(size.height() * dpr), format);
  image.setDevicePixelRatio(dpr);
  return image;
}

void PaintAxes(QPainter& p, const TGraphicView& view, const std::vector<int>& channels,
               const std::vector<int>& widths, int x, int top, int height, bool left) {
  // Each axis gets its own translation and clip rectangle, so its labels stay inside its own
  // width. x then advances past it to the next axis.
  for (size_t i = 0; i < channels.size(); ++i) {
    p.save();
    p.translate(x, top);
    p.setClipRect(0, 0, widths[i], height);
    PaintYAxis(p, view, channels[i], QSize(widths[i], height), left, false);
    p.restore();
    x += widths[i];
  }
}

} // namespace

QImage ComposeGraphPicture(TGraphicView& view, TMinMaxCache& cache, const QSize& size, double devicePixelRatio) {
  // A ratio of zero or below is treated as 1.
  const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  const TLayout l = Layout(view, size);

  // The extra pixel in each direction meets DrawGraph's size requirement of (Width()+1) ×
  // (Height()+1).
  QImage graph = NewImage(QSize(view.Width() + 1, view.Height() + 1), dpr, QImage::Format_RGB32);
  TGraphPainter painter(view, cache);
  painter.DrawGraph(graph);
  {
    QPainter p(&graph);
    painter.DrawRemarks(p);
  }

  QImage picture = NewImage(size, dpr, QImage::Format_RGB32);
  picture.fill(ColorOf(kContainerRgb));
  QPainter p(&picture);
  p.drawImage(QPoint(l.LeftWidth, l.XHeight), graph);
  PaintAxes(p, view, l.Left, l.LeftWidths, 0, l.XHeight, l.Plot.height(), true);
  PaintAxes(p, view, l.Right, l.RightWidths, l.LeftWidth + l.Plot.width(), l.XHeight, l.Plot.height(), false);
  p.save();
  // The X-axis strip spans the whole picture width and is clipped to the XHeight rows above the
  // plot. It receives LeftWidth, the plot's left edge in the picture.
  p.setClipRect(0, 0, size.width(), l.XHeight);
  PaintXAxis(p, view, QSize(size.width(), l.XHeight), l.LeftWidth, false);
  p.restore();
  return picture;
}

} // namespace plova
