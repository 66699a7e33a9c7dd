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

#include <cstdint>
#include <functional>
#include <vector>

class QImage;
class QPainter;

namespace plova {

class TGraphicView;
class TMinMaxCache;

// --- the clipping of curve segments to the plot 0…width × 0…height
struct TPlotPoint {
  int X = 0, Y = 0;
  friend bool operator==(const TPlotPoint&, const TPlotPoint&) = default;
};
// 16 for a missing point (either coordinate kNoPixel); otherwise 8 left of
// the plot or 2 right of it, or'ed with 1 above or 4 below; 0 inside.
int PlotOutcode(const TPlotPoint& p, int width, int height);
// Shortens the segment a–b to the part drawn inside the plot: an end
// outside moves to the segment's crossing with the plot border, tried on the
// sides that end lies beyond in the order top, left, bottom, right (the
// first crossing within the plot wins). Answers false when nothing is drawn:
// a missing end, both ends beyond one side, or no crossing.
bool ClipSegment(TPlotPoint& a, TPlotPoint& b, int width, int height);

// The display records each pixel column of the envelope covers: column k
// holds [starts[k], starts[k+1]). Plain recordings spread the visible
// records evenly over Width() columns; time-stamped ones give each of the
// Width() + 1 columns the records the view draws at its x (none where the
// stamps jump past it).
std::vector<int64_t> EnvelopeColumns(const TGraphicView& view);

// Whether a channel with count visible records is drawn as per-column
// envelope (else as polyline): only line style on the time axis, and only
// from about two records per pixel column on.
bool DrawsEnvelope(int64_t count, int width, int style, bool xIsChannel);

class TGraphPainter {
public:
  TGraphPainter(TGraphicView& view, TMinMaxCache& cache) : FView(view), FCache(cache) {}

  // The colour the plot is filled with before the grid (the control colour).
  void SetBackground(uint32_t rgb) { FBackground = rgb; }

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
  uint32_t FBackground = 0xFFFFFF;
};

} // namespace plova
