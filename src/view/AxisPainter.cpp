/*
 * Paints the graph view's X axis, Y axes and legend entries with QPainter, taking every number and
 * text from TGraphicView and only placing them. Each element has a size function, a signature
 * function and a paint function. The X and Y axes also have an overlay function that draws the
 * readouts of the active tool on white boxes. A signature joins every value a drawing depends on
 * into one text, so a caller can compare it with the last one and skip an unchanged redraw.
 * Strings are treated as Latin-1 bytes. Every paint function restores the painter's state before
 * it returns.
 */
#include "view/AxisPainter.h"

#include "recording/Recording.h"
#include "view/GraphicView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSize>

#include <algorithm>
#include <cstdio>

namespace plova {

namespace {

// Red comes from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; higher bits are dropped.
QColor ColorOf(uint32_t rgb) { return QColor((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255); }
// Each byte becomes one character. The size is passed explicitly, so the text is not cut at a zero
// byte.
QString Latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

int TextHeightOf(const QFont& font) { return QFontMetrics(font).height(); }

// Text with its top-left corner at (x, top).
void TextAt(QPainter& p, int x, int top, const std::string& s) {
  // drawText takes a baseline; adding the ascent puts the top of the text at top.
  p.drawText(x, top + p.fontMetrics().ascent(), Latin1(s));
}

// The strip's background: the control colour, or the highlight with a frame
// while the mouse is over it.
void Background(QPainter& p, const QSize& size, bool hover, uint32_t normal) {
  p.fillRect(QRect(QPoint(0, 0), size), ColorOf(hover ? kHoverRgb : normal));
  if (hover) {
    p.setPen(QPen(Qt::black, 1));
    // The rectangle is shrunk by one pixel on the right and bottom so the 1 px frame falls inside
    // the strip.
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
  }
}

// The numbers, name and unit joined by "|": an element redraws only when
// this text changed.
std::string Signature(std::initializer_list<long long> numbers, const std::string& name, const std::string& unit) {
  std::string s;
  // Room for any long long, including its sign, plus the '|'.
  char buf[32];
  for (long long n : numbers) {
    std::snprintf(buf, sizeof buf, "%lld|", n);
    s += buf;
  }
  return s + name + "|" + unit;
}

// The caption of the X axis: "*" first when shifted channels are shown
// shifted.
std::string XCaption(const TGraphicView& view) {
  const TRecording* rec = view.Recording();
  bool shifted = false;
  // Only visible channels with a valid index count, and only while the recording applies time
  // shifts.
  if (rec && rec->ApplyTimeShift)
    for (int c : view.VisibleChannels())
      if (c >= 0 && c < rec->ChannelCount() && rec->Channel(c).TimeShift() != 0) shifted = true;
  return (shifted ? "*" : "") + view.ChannelCaption(view.XAxisChannel());
}

// A text replaced by as many "#" as fit when it is wider than room.
QString Fitting(const QFontMetrics& fm, const std::string& text, int room) {
  QString s = Latin1(text);
  if (fm.horizontalAdvance(s) <= room) return s;
  // At least 1 so the division below cannot be by zero. For example, room 30 with a 7 px '#' gives
  // 4.
  const int hash = std::max(fm.horizontalAdvance(QLatin1Char('#')), 1);
  return QString(std::max(room / hash, 0), QLatin1Char('#'));
}

// A readout drawn over an axis: the text on a white box, so it stands out
// from the labels below it.
void Readout(QPainter& p, const QRect& box, const std::string& text) {
  p.fillRect(box, Qt::white);
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(box.adjusted(0, 0, -1, -1));
  p.drawText(box, Qt::AlignCenter, Latin1(text));
}

QRect ReadoutBox(const QFontMetrics& fm, const std::string& text, int centreX, int centreY) {
  // The text plus 6 px wide and 2 px high, centred on the point with integer halves. A box 41 wide
  // starts 20 px left of the centre.
  const int w = fm.horizontalAdvance(Latin1(text)) + 6, h = fm.height() + 2;
  return QRect(centreX - w / 2, centreY - h / 2, w, h);
}

// The two tools that measure a span between two points.
bool SpanTool(int mode) { return mode == tmCaliper || mode == tmDeltaTracker; }

} // namespace

QFont GraphFont() {
  QFont f(QStringLiteral("Arial"));
  f.setPointSize(8);
  return f;
}

int TFontMeasure::TextWidth(const std::string& latin1) const {
  return QFontMetrics(FFont).horizontalAdvance(Latin1(latin1));
}

int TFontMeasure::TextHeight() const { return TextHeightOf(FFont); }

// --- X axis

int XAxisHeight(const QFont& font) { return 2 * TextHeightOf(font) + 6; }

// Without an X channel the time base's range stands in, and extra stays 0. Label step and width
// are included, so resizing also redraws.
std::string XAxisSignature(const TGraphicView& view) {
  const TRecording* rec = view.Recording();
  const int ch = view.XAxisChannel();
  long long lo = 0, hi = 0, extra = 0;
  if (rec && ch >= 0) {
    lo = rec->Channel(ch).CurrentLoRange;
    hi = rec->Channel(ch).CurrentHiRange;
    extra = rec->Channel(ch).ColorIndex;
  } else if (rec && rec->TimeBase) {
    lo = rec->TimeBase->LoRange;
    hi = rec->TimeBase->HiRange;
  }
  return Signature({view.XLabelStep(), view.Width(), ch, lo, hi, extra}, view.ChannelName(ch),
                   view.ChannelUnit(ch));
}

void PaintXAxis(QPainter& p, const TGraphicView& view, const QSize& strip, int plotOffset, bool hover) {
  p.save();
  Background(p, strip, hover, kContainerRgb);
  p.setFont(GraphFont());
  const QFontMetrics fm = p.fontMetrics();
  // The step is at least 1. Labels run from fraction 0 to 1, which is step + 1 labels.
  const int ch = view.XAxisChannel(), step = std::max(view.XLabelStep(), 1), th = fm.height();
  p.setPen(ColorOf(view.ChannelRgb(ch)));
  for (int i = 0; i <= step; ++i) {
    const std::string text = view.ValueTextAtFraction(ch, static_cast<double>(i) / step);
    const int tw = fm.horizontalAdvance(Latin1(text));
    // Each label is centred on its pixel, then kept at least 3 px from the left edge and 2 px from
    // the right. For example, with width 600 and step 4, the last label would overhang by half its
    // width and is pulled back.
    int x = i * view.Width() / step + plotOffset - tw / 2;
    x = std::max(std::min(x, strip.width() - tw - 2), 3);
    TextAt(p, x, 2, text);
  }
  const std::string caption = XCaption(view);
  // The caption goes on the second text line, centred under the plot.
  TextAt(p, plotOffset + view.Width() / 2 - fm.horizontalAdvance(Latin1(caption)) / 2, th + 4, caption);
  p.restore();
}

void PaintXAxisOverlay(QPainter& p, const TGraphicView& view, const QSize& strip, int plotOffset) {
  const int mode = view.ToolMode();
  // No readout without a tool or a recording.
  if (mode == tmNone || !view.Recording()) return;
  p.save();
  p.setFont(GraphFont());
  const QFontMetrics fm = p.fontMetrics();
  const int ch = view.XAxisChannel(), w = std::max(view.Width(), 1);
  if (mode == tmTracker) {
    const int x = view.XPixelOfRecord(view.FirstCursor());
    if (x != kNoPixel) {
      const std::string text = view.XValueText(view.FirstCursor());
      Readout(p, ReadoutBox(fm, text, x + plotOffset, fm.height() / 2 + 2), text);
    }
  } else if (SpanTool(mode)) {
    // Caliper measures the selection's pixels; the delta tracker replaces them with its two
    // cursors' pixels.
    int x1 = view.Selection().X1, x2 = view.Selection().X2;
    if (mode == tmDeltaTracker) {
      x1 = view.XPixelOfRecord(view.FirstCursor());
      x2 = view.XPixelOfRecord(view.SecondCursor());
    }
    // If either end has no pixel, nothing is drawn.
    if (x1 != kNoPixel && x2 != kNoPixel) {
      if (x1 > x2) std::swap(x1, x2);
      // A 2 px bar along the strip's bottom marks the span.
      p.fillRect(x1 + plotOffset, strip.height() - 2, x2 - x1 + 1, 2, Qt::black);
      // The span is passed as a fraction of the plot width; w is at least 1.
      const std::string text = view.XSpanText(static_cast<double>(x2 - x1) / w);
      Readout(p, ReadoutBox(fm, text, plotOffset + (x1 + x2) / 2, fm.height() + 4 + fm.height() / 2), text);
    }
  } else {
    const int x = view.Selection().X1;
    const std::string text = view.ValueTextAtFraction(ch, static_cast<double>(x) / w);
    Readout(p, ReadoutBox(fm, text, x + plotOffset, fm.height() / 2 + 2), text);
  }
  p.restore();
}

// --- Y axes

int YAxisWidth(const TGraphicView& view, int channel, const QFont& font) {
  // An axis without a channel or a recording keeps a fixed width of 15.
  if (channel < 0 || !view.Recording()) return 15;
  const QFontMetrics fm(font);
  const int step = std::max(view.YLabelStep(), 1);
  int widest = 0;
  for (int i = 0; i <= step; ++i)
    widest = std::max(widest, fm.horizontalAdvance(Latin1(view.ValueTextAtFraction(channel, static_cast<double>(i) / step))));
  // Room for the widest label, for the rotated caption column, which is one text height, for the
  // width of "00" and for 6 px.
  return widest + fm.height() + fm.horizontalAdvance(QStringLiteral("00")) + 6;
}

std::string YAxisSignature(const TGraphicView& view, int channel) {
  const TRecording* rec = view.Recording();
  if (channel < 0 || !rec || channel >= rec->ChannelCount())
    return Signature({view.Width(), view.Height(), -1, 0, 0, 0}, "", "");
  const auto& ch = rec->Channel(channel);
  return Signature({view.Width(), view.Height(), channel, ch.CurrentLoRange, ch.CurrentHiRange, ch.ColorIndex},
                   view.ChannelName(channel), view.ChannelUnit(channel));
}

namespace {

// Where the labels of a Y axis end (right-aligned) and where its caption
// column lies: the caption at the outer edge, the labels towards the plot.
struct TYAxisLayout {
  int LabelLeft, LabelRight, CaptionX;
};

TYAxisLayout YLayout(const QSize& strip, int th, bool left) {
  // A left axis puts its caption at the outer left, x 1. A right axis puts it at the outer right.
  if (left) return {th + 2, strip.width() - 4, 1};
  return {3, strip.width() - th - 4, strip.width() - th - 1};
}

int LabelTop(int centre, int th, int stripHeight) {
  // The label is centred on its tick, but kept between 1 and stripHeight - th - 1. The top tick at
  // 0 is therefore pushed down to 1.
  return std::max(std::min(centre - th / 2, stripHeight - th - 1), 1);
}

} // namespace

void PaintYAxis(QPainter& p, const TGraphicView& view, int channel, const QSize& strip, bool left, bool hover) {
  p.save();
  Background(p, strip, hover, kContainerRgb);
  if (channel >= 0 && view.Recording()) {
    p.setFont(GraphFont());
    const QFontMetrics fm = p.fontMetrics();
    const int th = fm.height(), step = std::max(view.YLabelStep(), 1), h = view.Height();
    const TYAxisLayout lay = YLayout(strip, th, left);
    p.setPen(ColorOf(view.ChannelRgb(channel)));
    for (int i = 0; i <= step; ++i) {
      const QString text = Fitting(fm, view.ValueTextAtFraction(channel, static_cast<double>(i) / step),
                                   lay.LabelRight - lay.LabelLeft);
      // i 0 is the bottom of the range at y h, and i step is the top at y 0.
      const int top = LabelTop(h - i * h / step, th, strip.height());
      p.drawText(lay.LabelRight - fm.horizontalAdvance(text), top + fm.ascent(), text);
    }
    const QString caption = Latin1(view.ChannelCaption(channel));
    // After the shift and the -90° turn the caption reads bottom to top. It starts half its width
    // below the middle, so it ends up centred vertically.
    p.translate(lay.CaptionX, strip.height() / 2 + fm.horizontalAdvance(caption) / 2);
    p.rotate(-90);
    p.drawText(0, fm.ascent(), caption);
  }
  p.restore();
}

void PaintYAxisOverlay(QPainter& p, const TGraphicView& view, int channel, const QSize& strip, bool left) {
  const int mode = view.ToolMode();
  if (mode == tmNone || channel < 0 || !view.Recording()) return;
  p.save();
  p.setFont(GraphFont());
  const QFontMetrics fm = p.fontMetrics();
  const int h = std::max(view.Height(), 1);
  const TYAxisLayout lay = YLayout(strip, fm.height(), left);
  const int centreX = (lay.LabelLeft + lay.LabelRight) / 2;
  if (mode == tmTracker) {
    const int y = view.YPixel(channel, view.FirstCursor());
    if (y != kNoPixel) {
      const std::string text = view.ValueText(channel, view.FirstCursor());
      Readout(p, ReadoutBox(fm, text, centreX, y), text);
    }
  } else if (SpanTool(mode)) {
    int y1 = view.Selection().Y1, y2 = view.Selection().Y2;
    if (mode == tmDeltaTracker) {
      y1 = view.YPixel(channel, view.FirstCursor());
      y2 = view.YPixel(channel, view.SecondCursor());
    }
    if (y1 != kNoPixel && y2 != kNoPixel) {
      if (y1 > y2) std::swap(y1, y2);
      // The bar lies on the edge facing the plot: the right edge of a left axis, the left edge of
      // a right one.
      p.fillRect(left ? strip.width() - 2 : 0, y1, 2, y2 - y1 + 1, Qt::black);
      const std::string text = view.YSpanText(channel, static_cast<double>(y2 - y1) / h);
      Readout(p, ReadoutBox(fm, text, centreX, (y1 + y2) / 2), text);
    }
  } else {
    const int y = view.Selection().Y1;
    // Pixel rows count down from the top, so y 0 reads the top of the range (fraction 1) and y h
    // the bottom.
    const std::string text = view.ValueTextAtFraction(channel, 1.0 - static_cast<double>(y) / h);
    Readout(p, ReadoutBox(fm, text, centreX, y), text);
  }
  p.restore();
}

// --- legend entries

namespace {
bool ShowsRange(const TGraphicView& view, int channel) {
  const TRecording* rec = view.Recording();
  // A negative channel always shows its range. Any other channel shows it only when its index is
  // valid and it is visible.
  return channel < 0 || (rec && channel < rec->ChannelCount() && rec->Channel(channel).Visible);
}
} // namespace

int LegendEntryHeight(const TGraphicView& view, int channel, const QFont& font) {
  const int th = TextHeightOf(font);
  // One text line plus 4 px, and a second line when the range is shown.
  return th + 4 + (ShowsRange(view, channel) ? th : 0);
}

std::string LegendSignature(const TGraphicView& view, int channel) {
  const TRecording* rec = view.Recording();
  long long lo = 0, hi = 0, color = 0, style = 0;
  if (rec && channel >= 0 && channel < rec->ChannelCount()) {
    const auto& ch = rec->Channel(channel);
    lo = ch.CurrentLoRange;
    hi = ch.CurrentHiRange;
    color = ch.ColorIndex;
    style = ch.Style;
  } else if (rec && rec->TimeBase) {
    lo = rec->TimeBase->LoRange;
    hi = rec->TimeBase->HiRange;
  }
  // Visibility changes the entry's colour and height, so it is part of it too.
  return Signature({channel, lo, hi, color, style, ShowsRange(view, channel) ? 1 : 0},
                   view.ChannelName(channel), view.ChannelUnit(channel));
}

void PaintLegendEntry(QPainter& p, const TGraphicView& view, int channel, const QSize& size, bool hover) {
  p.save();
  Background(p, size, hover, kLegendPanelRgb);
  p.setFont(GraphFont());
  const QFontMetrics fm = p.fontMetrics();
  const bool shown = ShowsRange(view, channel);
  // A hidden channel's name is drawn dimmed and gets no range line.
  p.setPen(ColorOf(shown ? view.ChannelRgb(channel) : kDimmedRgb));
  TextAt(p, 2, 2, view.ChannelName(channel));
  if (shown) {
    // Lower and upper ends of the range, followed by the unit when there is one.
    std::string range = view.ValueTextAtFraction(channel, 0) + " .. " + view.ValueTextAtFraction(channel, 1);
    const std::string unit = view.ChannelUnit(channel);
    if (!unit.empty()) range += " " + unit;
    TextAt(p, 2, 2 + fm.height(), range);
  }
  p.restore();
}

} // namespace plova
