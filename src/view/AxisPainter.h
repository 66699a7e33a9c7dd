#pragma once
// The axes and legend entries of a graph view: how wide or high each strip
// is, the signature text each is drawn from (an element redraws only when
// its signature or size changed), and the drawing of each, including the
// live value overlay of the measuring tools.
//
// QtGui; the UI thread.

#include "view/CommonView.h"

#include <QFont>

#include <string>

class QPainter;
class QSize;

namespace plova {

class TGraphicView;

// The screen font of graph labels (Arial 8 or its substitute).
QFont GraphFont();

// Text sizes of a font for the view's label steps.
class TFontMeasure final : public ITextMeasure {
public:
  explicit TFontMeasure(const QFont& font) : FFont(font) {}
  int TextWidth(const std::string& latin1) const override;
  int TextHeight() const override;

private:
  QFont FFont;
};

// --- X axis (a strip above the plot)
int XAxisHeight(const QFont& font);
std::string XAxisSignature(const TGraphicView& view);
// plotOffset: x of the plot's left edge within the strip.
void PaintXAxis(QPainter& p, const TGraphicView& view, const QSize& strip, int plotOffset, bool hover);
// The tool readout on top of the cached strip (tracker value, caliper span, selection value).
void PaintXAxisOverlay(QPainter& p, const TGraphicView& view, const QSize& strip, int plotOffset);

// --- Y axes (channel -1: an empty axis)
int YAxisWidth(const TGraphicView& view, int channel, const QFont& font);
std::string YAxisSignature(const TGraphicView& view, int channel);
// left: the strip stands left of the plot (labels aligned to the plot side).
void PaintYAxis(QPainter& p, const TGraphicView& view, int channel, const QSize& strip, bool left, bool hover);
void PaintYAxisOverlay(QPainter& p, const TGraphicView& view, int channel, const QSize& strip, bool left);

// --- legend entries (channel -1: the time entry)
int LegendEntryHeight(const TGraphicView& view, int channel, const QFont& font);
std::string LegendSignature(const TGraphicView& view, int channel);
void PaintLegendEntry(QPainter& p, const TGraphicView& view, int channel, const QSize& size, bool hover);

} // namespace plova
