/*
 * Turns line styles into fonts and colours, measures formatted lines and draws them on a canvas,
 * and prints a list of lines on paged output. The measuring callables from TextWidthFunction and
 * WrappedHeightFunction capture the painter, so it has to outlive them. DrawLine chooses one of
 * three layouts from the body: tab-separated columns, a single line cut to the box, or paragraphs
 * word-wrapped. PrintLines lays out its own page in tenths of a millimetre. A first pass finds the
 * label column's width; a second writes the lines and starts a new page whenever y runs past the
 * usable height.
 */
#include "ui/device/LinePainter.h"

#include "ui/common/Latin1.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace plova {

namespace {


// Bits 16 to 23 give red, 8 to 15 green and 0 to 7 blue; higher bits are ignored.
QColor Rgb(uint32_t rgb) { return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }

// The paragraphs as one text with line breaks.
QString WithLineBreaks(std::string_view text) {
  QString s = L1(text);
  // Each 0xB6 character becomes a newline, where Qt's drawing and measuring break the text.
  s.replace(QChar(0xB6), QChar('\n'));
  return s;
}

constexpr int kSideGap = 2;  // a single line stands 2 pixels in from both sides
// The measuring box is this tall so that boundingRect's height comes from the text, not from the
// box.
constexpr int kTallText = 1 << 20;

} // namespace

TLinePainter::TLinePainter(const QFont& baseFont, const QColor& baseBackground)
    : FBaseFont(baseFont), FBaseBackground(baseBackground), FBaseText(Qt::black) {}

QFont TLinePainter::Font(int style) const {
  const TLineStyle& s = LineStyle(style);
  QFont f = FBaseFont;
  switch (s.Font) {
  // The unchanged size returns the base font as it is, bold included; the other sizes also take
  // bold from the style.
  case TLineFontSize::Unchanged: return f;
  case TLineFontSize::Text: f.setPointSize(kLineTextPoints); break;
  case TLineFontSize::Heading: f.setPointSize(kLineHeadingPoints); break;
  case TLineFontSize::HeadingPlus2: f.setPointSize(kLineHeadingPoints + 2); break;
  }
  f.setBold(s.Bold);
  return f;
}

QColor TLinePainter::Background(int style) const {
  const TLineStyle& s = LineStyle(style);
  // Styles that keep the base font keep the base background too.
  if (s.Font == TLineFontSize::Unchanged) return FBaseBackground;
  return Rgb(s.Highlight ? kLineHighlightBackground : kLinePageBackground);
}

QColor TLinePainter::TextColour(int) const { return FBaseText; }

int TLinePainter::TextWidth(int style, std::string_view text) const {
  return QFontMetrics(Font(style)).horizontalAdvance(L1(text));
}

int TLinePainter::WrappedHeight(int style, std::string_view body, int width) const {
  const QFontMetrics fm(Font(style));
  if (body.find('\t') != std::string_view::npos) {
    int parts = 1;
    for (const auto& field : LineColumns(body)) parts = std::max(parts, int(LineParagraphs(field).size()));
    // Columns are not wrapped: a body whose fields hold 1 and 3 paragraphs is 3 line spacings
    // high.
    return parts * fm.lineSpacing();
  }
  // The width loses the side gap on both sides and stays at least 1, so a width of 3 measures at 1
  // pixel.
  const QRect r(0, 0, std::max(1, width - 2 * kSideGap), kTallText);
  return fm.boundingRect(r, Qt::TextWordWrap, WithLineBreaks(body)).height();
}

TLineTextWidth TLinePainter::TextWidthFunction() const {
  return [this](int style, std::string_view text) { return TextWidth(style, text); };
}

TLineWrappedHeight TLinePainter::WrappedHeightFunction() const {
  return [this](int style, std::string_view body, int width) { return WrappedHeight(style, body, width); };
}

void TLinePainter::DrawLine(QPainter& painter, const QRect& box, std::string_view line,
                            const std::vector<int>& widths) const {
  const int style = StyleOfLine(line);
  const TLineStyle& s = LineStyle(style);
  const QFont font = Font(style);
  // save and restore leave the caller's painter with the font and pen it had before.
  painter.save();
  painter.fillRect(box, Background(style));
  painter.setFont(font);
  painter.setPen(TextColour(style));
  const QRect inner = box.adjusted(0, s.Top, 0, -s.Bottom);
  const QFontMetrics fm(font);
  const std::string_view body = LineBody(line);
  if (body.find('\t') != std::string_view::npos) {
    const std::vector<std::string> fields = LineColumns(body);
    const std::vector<TColumnSpan> spans = ColumnSpans(inner.left(), widths);
    // Fields without a span, and spans without a field, are left out.
    for (size_t i = 0; i < fields.size() && i < spans.size(); ++i) {
      const QRect r(spans[i].TextLeft, inner.top(), std::max(0, spans[i].TextRight - spans[i].TextLeft),
                    inner.height());
      const int align = spans[i].AlignRight ? Qt::AlignRight : Qt::AlignLeft;
      if (fields[i].find(kParagraphSign) != std::string::npos)
        painter.drawText(r, align | Qt::AlignTop, WithLineBreaks(fields[i]));
      else
        painter.drawText(r, align | Qt::AlignVCenter, fm.elidedText(L1(fields[i]), Qt::ElideRight, r.width()));
    }
  } else if (body.find(kParagraphSign) == std::string_view::npos) {
    const QRect r = inner.adjusted(kSideGap, 0, -kSideGap, 0);
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(L1(body), Qt::ElideRight, r.width()));
  } else {
    const QRect r = inner.adjusted(kSideGap, 0, -kSideGap, 0);
    painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, WithLineBreaks(body));
  }
  painter.restore();
}

// ------------------------------------------------------------------ printing

namespace {

// Page coordinates in tenths of a millimetre, turned into device pixels.
class TPrintPage {
public:
  // FPerUnit is device pixels per tenth of a millimetre, since an inch is 254 tenths; at 600 dpi
  // that is about 2.36. The height left for text is the page's height in these units, less the top
  // and bottom margins.
  explicit TPrintPage(QPagedPaintDevice& device) : FPerUnit(device.logicalDpiY() / 254.0) {
    FHeight = int(device.height() / FPerUnit) - kTop - kBottom;
  }
  static constexpr int kLeft = 50, kTop = 50, kRight = 75, kBottom = 75;
  int Height() const { return FHeight; }
  int ToDevice(double units) const { return int(std::lround(units * FPerUnit)); }
  int ToUnits(int pixels) const { return int(std::lround(pixels / FPerUnit)); }
  QPoint At(int x, int y) const { return {ToDevice(kLeft + x), ToDevice(kTop + y)}; }

private:
  double FPerUnit;
  int FHeight;
};

QFont PrintFont(int style, double scale) {
  const TLineStyle& s = LineStyle(style);
  int points = kLineTextPoints;
  if (s.Font == TLineFontSize::Heading) points = kLineHeadingPoints;
  if (s.Font == TLineFontSize::HeadingPlus2) points = kLineHeadingPoints + 2;
  QFont f("Arial");
  // A scale of 0 or below counts as 1.
  f.setPointSizeF((points + 3) * (scale > 0 ? scale : 1.0));
  f.setBold(s.Bold);
  return f;
}

} // namespace

bool PrintLines(QPagedPaintDevice& device, const std::vector<std::string>& lines, double scale) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const TPrintPage page(device);
  // Only the style backgrounds of this painter are used.
  const TLinePainter colours(QFont("Arial"), Qt::white);
  constexpr int kFirstColumn = 50;
  constexpr int kValueGap = 150;
  constexpr int kPageStart = 25;

  // The label column is as wide as the widest first field of any line with
  // columns, so all values stand in one column.
  int labelWidth = 0;
  for (const auto& line : lines) {
    const std::string_view body = LineBody(line);
    if (body.find('\t') == std::string_view::npos) continue;
    const QFontMetrics fm(PrintFont(StyleOfLine(line), scale), &device);
    // When no line holds a tab, the label width stays 0.
    labelWidth = std::max(labelWidth, page.ToUnits(fm.horizontalAdvance(L1(LineColumns(body).front()))));
  }

  int y = kPageStart;
  // A new page starts only when there is something left to print on it.
  auto pageBreak = [&] {
    // A page is full once y runs past the usable height; the answer is false when the device
    // refuses a new page.
    if (y <= page.Height()) return true;
    if (!device.newPage()) return false;
    y = kPageStart;
    return true;
  };
  auto textOut = [&](int x, const std::string& text, const QFontMetrics& fm) {
    const QPoint at = page.At(x, y);
    // drawText takes the baseline, so the ascent is added to make y the top of the text.
    painter.drawText(at.x(), at.y() + fm.ascent(), L1(text));
  };

  for (const auto& line : lines) {
    const int style = StyleOfLine(line);
    const TLineStyle& s = LineStyle(style);
    const QFont font = PrintFont(style, scale);
    const QFontMetrics fm(font, &device);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBackground(colours.Background(style));
    painter.setBackgroundMode(Qt::OpaqueMode);
    const int textHeight = page.ToUnits(fm.height());
    const std::vector<std::string> parts = LineParagraphs(LineBody(line));
    for (size_t p = 0; p < parts.size(); ++p) {
      // The page check runs before each paragraph, so the paragraphs of one line can fall onto two
      // pages.
      if (!pageBreak()) return false;
      const std::vector<std::string> fields = LineColumns(parts[p]);
      // Exactly two fields print as label and value, with the value at 50 + label width + 150
      // units. Any other field count prints the paragraph as it stands at the first column.
      if (fields.size() == 2) {
        y -= 5;
        textOut(kFirstColumn, fields[0], fm);
        textOut(kFirstColumn + labelWidth + kValueGap, fields[1], fm);
      } else {
        if (style == 7) y += s.Top + s.Bottom + 11;
        textOut(kFirstColumn, parts[p], fm);
      }
      // Paragraphs of one line stand textHeight + 4 units apart.
      if (p + 1 < parts.size()) y += textHeight + 4;
    }
    y += style == 2 ? textHeight + 4 : textHeight + s.Height + s.Top + s.Bottom;
  }
  // The answer is end()'s result, which is false when the output could not be finished.
  return painter.end();
}

} // namespace plova
