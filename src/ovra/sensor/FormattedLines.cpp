/*
 * Turns formatted lines into sizes and turns the program's HTML pages into such lines, without
 * drawing anything. A line's style letter picks a kStyles entry through StyleOfLine and LineStyle.
 * The height and width functions combine that entry with the paragraph-sign count, or with the
 * measuring functions the caller passes in. PrepareHtml reduces a page to one body string.
 * HtmlToLines walks that string tag by tag with the XML reader, and ElementText collects each
 * element's text.
 */
#include "ovra/sensor/FormattedLines.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/HtmlPage.h"
#include "base/Texts.h"
#include "base/XmlStream.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace plova {

namespace {

// Indexed by style number, in TLineStyle's field order. Entries 0 and 1 are equal, so a line with
// an unknown letter looks like a "B" line.
const TLineStyle kStyles[8] = {
    {16, 1, 1, TLineFontSize::Unchanged, false, false},  {16, 1, 1, TLineFontSize::Unchanged, false, false},
    {16, 2, 2, TLineFontSize::Text, false, false},        {20, 4, 4, TLineFontSize::Heading, true, false},
    {18, 4, 4, TLineFontSize::Heading, true, true},       {24, 10, 6, TLineFontSize::HeadingPlus2, true, false},
    {22, 10, 4, TLineFontSize::Heading, true, false},     {20, 10, 2, TLineFontSize::Text, true, false},
};

// Always answers at least one part: an empty text gives one empty string, and neighbouring
// separators give empty parts, so "a\t\tb" gives "a", "" and "b" and later columns keep their
// positions.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

void ReplaceAll(std::string& s, std::string_view find, std::string_view repl) {
  for (size_t pos = 0; (pos = s.find(find, pos)) != std::string::npos; pos += repl.size())
    s.replace(pos, find.size(), repl);
}

// The text of the element the reader stands on: its own text, and for an
// element with nested markup the texts of the nested elements up to its
// end tag, joined by blanks.
std::string ElementText(TXmlReader& reader) {
  std::vector<std::string> pieces{reader.GetText("")};
  if (reader.TagKind() == TXmlTagKind::Open) {
    const int depth = reader.Depth();
    for (;;) {
      reader.NextTag();
      // The loop stops at the first close tag above the starting depth, which is the element's own
      // end tag; close tags of nested elements lie deeper and are passed over.
      if (reader.TagKind() == TXmlTagKind::Close && reader.Depth() < depth) break;
      if (reader.TagKind() == TXmlTagKind::Open || reader.TagKind() == TXmlTagKind::Text)
        pieces.push_back(reader.GetText(""));
    }
  }
  std::string text;
  for (const auto& p : pieces) {
    if (p.empty()) continue;
    if (!text.empty()) text += ' ';
    text += p;
  }
  // A paragraph sign breaks the line: blanks at its sides would only
  // indent or pad the lines it separates.
  text = CollapseBlanks(text);
  ReplaceAll(text, std::string(" ") + kParagraphSign, std::string(1, kParagraphSign));
  ReplaceAll(text, std::string(1, kParagraphSign) + " ", std::string(1, kParagraphSign));
  return text;
}

// The page joined and prepared for the XML reader: its body only, the
// remark in canonical form, no comments, line breaks as paragraph signs.
std::string PrepareHtml(const std::vector<std::string>& htmlLines) {
  std::string text;
  for (const auto& l : htmlLines) {
    if (!text.empty()) text += ' ';
    text += l;
  }
  text = HtmlBodyPart(text);
  HtmlReplaceComment(text, HtmlGetComment(text));
  text = HtmlRemoveComments(text);
  for (const char* br : {"<br />", "<br/>", "<br>"}) ReplaceAll(text, br, std::string(1, kParagraphSign));
  return text;
}

} // namespace

const TLineStyle& LineStyle(int style) { return kStyles[style >= 0 && style < 8 ? style : 0]; }

int StyleOfLine(std::string_view line) {
  // Only capitals A … H count: "C…" gives 2, while an empty line, a lower-case "c" or a digit
  // gives 0.
  if (line.empty() || line[0] < 'A' || line[0] > 'H') return 0;
  return line[0] - 'A';
}

// Drops the first character whatever it is, so a line that starts with no style letter still loses
// its first character.
std::string_view LineBody(std::string_view line) { return line.empty() ? line : line.substr(1); }

std::vector<std::string> LineColumns(std::string_view body) { return Split(body, '\t'); }

std::vector<std::string> LineParagraphs(std::string_view body) { return Split(body, kParagraphSign); }

int LineHeight(std::string_view line) {
  const TLineStyle& s = LineStyle(StyleOfLine(line));
  // Paragraph signs are counted after the style letter. Example: a "C" line with one sign has 2
  // parts, giving 2 × 16 + 2 + 2 = 36.
  const int parts = 1 + static_cast<int>(std::count(line.begin() + (line.empty() ? 0 : 1), line.end(), kParagraphSign));
  return parts * s.Height + s.Top + s.Bottom;
}

int WrappedLineHeight(std::string_view line, int width, const TLineWrappedHeight& wrappedHeight) {
  const int style = StyleOfLine(line);
  const TLineStyle& s = LineStyle(style);
  std::string_view body = LineBody(line);
  // Without a paragraph sign, or without a wrap function, the line counts as one text line at any
  // width: a "C" line gives 16 + 2 + 2 + 1 = 21.
  if (body.find(kParagraphSign) == std::string_view::npos || !wrappedHeight) return s.Height + s.Top + s.Bottom + 1;
  return wrappedHeight(style, body, width) + s.Top + s.Bottom + 1;
}

int ColumnWidths(const std::vector<std::string>& lines, const TLineTextWidth& textWidth, std::vector<int>& widths,
                 bool includeParagraphs, int columnCount) {
  widths.assign(size_t(std::max(columnCount, 0)), 0);
  int widest = 0;
  for (const auto& line : lines) {
    const int style = StyleOfLine(line);
    std::string_view body = LineBody(line);
    if (body.find('\t') != std::string_view::npos) {
      std::vector<std::string> fields = LineColumns(body);
      for (size_t i = 0; i < fields.size() && i < widths.size(); ++i)
        widths[i] = std::max(widths[i], textWidth(style, fields[i]) + 10);
    } else if (includeParagraphs) {
      // Only lines without any tab count toward widest, and a tab line's fields past columnCount
      // are not measured at all.
      for (const auto& part : LineParagraphs(body)) widest = std::max(widest, textWidth(style, part) + 10);
    }
  }
  int sum = 0;
  for (int w : widths) sum += w;
  // Example: column widths 50 and 70 with a paragraph line of 140 give max(120, 140) = 140.
  return std::max(sum, widest);
}

std::vector<TColumnSpan> ColumnSpans(int left, const std::vector<int>& widths) {
  std::vector<TColumnSpan> spans;
  for (int w : widths) {
    // The sign only chooses the alignment. Example: left 0 with widths 40 and -60 gives the spans
    // 5…40 right-aligned and 45…100 left-aligned.
    const int width = std::abs(w);
    spans.push_back({left + 5, left + width, w > 0});
    left += width;
  }
  return spans;
}

std::vector<std::string> HtmlToLines(const std::vector<std::string>& htmlLines) {
  const std::string text = PrepareHtml(htmlLines);
  if (text.empty()) return {"CError, No valid HTML-List"};
  std::vector<std::string> lines;
  TXmlReader reader;
  reader.LoadFromString(text);
  reader.NextTag();  // <body>
  for (;;) {
    reader.NextTag();
    const std::string name = LowerAscii(reader.TagName());
    const TXmlTagKind kind = reader.TagKind();
    if (kind == TXmlTagKind::Close && name == "body") break;
    if (kind == TXmlTagKind::Open && name == "tr") {
      const int depth = reader.Depth();
      std::string cells;
      bool first = true;
      for (;;) {
        reader.NextTag();
        if (reader.TagKind() == TXmlTagKind::Close && reader.Depth() < depth) break;
        // Only opening td tags start a cell. ElementText then reads the cell up to its end tag, so
        // tags inside the cell are not met again here.
        if (LowerAscii(reader.TagName()) != "td" || reader.TagKind() == TXmlTagKind::Close) continue;
        if (!first) cells += '\t';
        cells += ElementText(reader);
        first = false;
      }
      // A row becomes a line even without cells, unlike the paragraphs and headings below, which
      // are dropped when empty.
      lines.push_back("C" + cells);
      continue;
    }
    if (kind != TXmlTagKind::Open && kind != TXmlTagKind::Text) continue;
    const char* style = name == "p" ? "C" : name == "h1" ? "F" : name == "h2" ? "G" : name == "h3" ? "H" : nullptr;
    if (!style) continue;
    std::string body = ElementText(reader);
    if (!body.empty()) lines.push_back(style + body);
  }
  return lines;
}

std::vector<std::string> HtmlToDisplayLines(const std::vector<std::string>& htmlLines) {
  try {
    return HtmlToLines(htmlLines);
  } catch (const EOvraError&) {
    return {"FError Converting Html-File"};
  }
}

std::string NameValueLine(std::string_view nameValue) {
  std::string line = "C" + std::string(nameValue);
  // Only the first "=" becomes a tab: "a=b=c" gives "Ca\tb=c", and a line without "=" stays one
  // column.
  size_t eq = line.find('=');
  if (eq != std::string::npos) line[eq] = '\t';
  return line;
}

void AppendDeviceInfoLines(std::vector<std::string>& lines, const std::string& deviceName, char busAddress,
                           const std::vector<std::string>& infoLines, bool withHeading) {
  if (withHeading) lines.push_back("E" + deviceName + " " + GetText(txt::AtBusAddress) + " " + busAddress);
  for (const auto& l : infoLines) lines.push_back(NameValueLine(l));
  if (withHeading) lines.push_back("C");
}

} // namespace plova
