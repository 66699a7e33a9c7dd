#pragma once
// Formatted lines: the short structured texts of the device pages (file
// lists, device information, values, status, bus search results) and of the
// document window. A line is its style letter ("A" … "H" for styles 0 … 7,
// anything else style 0) followed by its body; in the body a tab separates
// columns and the paragraph sign (0xB6) separates the text lines of a
// multi-line entry.
//
// This is the part without a canvas: styles, line heights, column widths
// measured through a text-width function the window supplies, the geometry
// of the columns, and the conversion of the program's HTML pages into lines.
// Fonts and painting belong to the window layer.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plova {

constexpr char kParagraphSign = '\xB6';

enum class TLineFontSize { Unchanged, Text, Heading, HeadingPlus2 };

struct TLineStyle {
  int Height;  // one text line
  int Top;     // margins of the line box
  int Bottom;
  TLineFontSize Font;
  bool Bold;
  bool Highlight;  // highlight background instead of the page background
};

// Points of the two font sizes and the two background colours (0xRRGGBB).
constexpr int kLineTextPoints = 8;
constexpr int kLineHeadingPoints = 10;
constexpr uint32_t kLinePageBackground = 0xF8F8F8;
constexpr uint32_t kLineHighlightBackground = 0xB0B0B0;

// Style 0 … 7; other numbers give style 0.
const TLineStyle& LineStyle(int style);
int StyleOfLine(std::string_view line);
// The line without its style letter.
std::string_view LineBody(std::string_view line);
// The body split at tabs (one field when there is none).
std::vector<std::string> LineColumns(std::string_view body);
// The body split at paragraph signs (one part when there is none).
std::vector<std::string> LineParagraphs(std::string_view body);

// Paragraph parts × style height + top + bottom: what a list box reserves.
int LineHeight(std::string_view line);

// The width of text in the font of a style, in pixels.
using TLineTextWidth = std::function<int(int style, std::string_view text)>;
// The height of a body wrapped to a width in the font of a style, with the
// paragraph signs as line breaks.
using TLineWrappedHeight = std::function<int(int style, std::string_view body, int width)>;

// A line without paragraph sign: height + top + bottom + 1; with paragraph
// signs the wrapped height of its body + top + bottom + 1.
int WrappedLineHeight(std::string_view line, int width, const TLineWrappedHeight& wrappedHeight);

// Column widths over lines: widths gets columnCount entries, each the widest
// field of its column + 10; lines without tabs count with their widest
// paragraph part + 10 when includeParagraphs is set. Answers the content
// width: the larger of the sum of the columns and the widest such line.
int ColumnWidths(const std::vector<std::string>& lines, const TLineTextWidth& textWidth, std::vector<int>& widths,
                 bool includeParagraphs, int columnCount);

// Where the fields of a line with tabs are drawn in a box starting at left:
// column i takes the next |widths[i]| pixels, its text from 5 pixels after
// the column's start to its end, right-aligned for a positive width.
struct TColumnSpan {
  int TextLeft;
  int TextRight;
  bool AlignRight;
};
std::vector<TColumnSpan> ColumnSpans(int left, const std::vector<int>& widths);

// The program's HTML pages as lines: paragraphs "C", headings h1 … h3 as
// "F", "G", "H", a table row as one "C" line of its cells joined by tabs.
// A page without body gives the single line "CError, No valid HTML-List".
// Malformed markup raises the XML reader's error.
std::vector<std::string> HtmlToLines(const std::vector<std::string>& htmlLines);
// The same for display: a page that cannot be converted shows one line
// "FError Converting Html-File".
std::vector<std::string> HtmlToDisplayLines(const std::vector<std::string>& htmlLines);

// A name=value line as a two-column "C" line (the first "=" becomes a tab).
std::string NameValueLine(std::string_view nameValue);

// One device's part of the information page: its info lines as name/value
// lines. When the page shows several devices the part begins with an "E"
// heading (device name, "an Busadresse" and the address letter) and ends
// with an empty "C" line, so the devices stand apart.
void AppendDeviceInfoLines(std::vector<std::string>& lines, const std::string& deviceName, char busAddress,
                           const std::vector<std::string>& infoLines, bool withHeading);

} // namespace plova
