#pragma once
// Draws the curve area of a graph view: the grid, every visible channel
// (polyline with clipping, or the per-column envelope of minimum and maximum
// when there are more records than columns), the whiskers and the remarks.
// The envelope reads the min/max pyramids, so its cost follows the plot
// width, not the record count; time-stamped recordings find each column's
// records by binary search over their stamps. Samples without value break a
// curve.
//
// QtGui; the UI thread (or the command line's thread with a QGuiApplication).

#include <functional>

class QImage;
class QPainter;

namespace plova {

class TGraphicView;
class TMinMaxCache;

class TGraphPainter {
public:
  TGraphPainter(TGraphicView& view, TMinMaxCache& cache) : FView(view), FCache(cache) {}

  // Grid, curves and whiskers into image, which must be (Width()+1) ×
  // (Height()+1) device-independent pixels of the view (its device-pixel
  // ratio may be above 1). progress, when given, is called about every
  // 500 ms during the channel loop so a caller can show the partial picture.
  void DrawGraph(QImage& image, const std::function<void()>& progress = {});
  // The remarks, on top of whatever painter draws on; stores each remark's
  // box in the view for hit tests.
  void DrawRemarks(QPainter& painter);

private:
  TGraphicView& FView;
  TMinMaxCache& FCache;
};

} // namespace plova
