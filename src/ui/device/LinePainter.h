#pragma once
// Fonts, backgrounds and painting of formatted lines on a canvas: what the
// document window and the device pages hand to the measuring operations of
// the formatted lines, and the printout of a list of lines on paged output.

#include "ovra/sensor/FormattedLines.h"

#include <QColor>
#include <QFont>

#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QRect;

namespace plova {

class TLinePainter {
public:
  // baseFont and baseBackground are what the list styles "A" and "B" keep.
  explicit TLinePainter(const QFont& baseFont, const QColor& baseBackground = Qt::white);

  QFont Font(int style) const;
  QColor Background(int style) const;
  QColor TextColour(int style) const;

  int TextWidth(int style, std::string_view text) const;
  // Height of the body wrapped to width, paragraph signs as line breaks; a
  // body with columns is as high as its field with the most lines.
  int WrappedHeight(int style, std::string_view body, int width) const;
  TLineTextWidth TextWidthFunction() const;
  TLineWrappedHeight WrappedHeightFunction() const;

  // Fills the box with the style's background and draws the line in it:
  // columns by widths (a negative width left-aligned), a single line cut
  // with an ellipsis, or the paragraphs word-wrapped.
  void DrawLine(QPainter& painter, const QRect& box, std::string_view line, const std::vector<int>& widths) const;

private:
  QFont FBaseFont;
  QColor FBaseBackground;
  QColor FBaseText;
};

// Prints the lines on paged output in units of a tenth of a millimetre:
// margins 5 mm left and top, 7.5 mm right and bottom; two-field lines as a
// label column and a value column, headings with room above them. The fonts
// are the styles' fonts 3 points larger, times scale. Answers false when a
// page could not be started or the output not finished.
bool PrintLines(QPagedPaintDevice& device, const std::vector<std::string>& lines, double scale = 1.0);

} // namespace plova
