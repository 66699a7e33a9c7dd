// Formatted lines without a canvas: styles, heights, column widths through
// a text-width function, column geometry and the HTML conversion.
#include "base/Errors.h"
#include "base/HtmlPage.h"
#include "base/Texts.h"
#include "ovra/sensor/FormattedLines.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

using Lines = std::vector<std::string>;
// A one-character string holding the paragraph sign, used to build lines with several paragraphs.
const std::string P(1, kParagraphSign);

TEST(FormattedLinesTest, StyleLetterAndHeights) {
  struct Case {
    std::string Line;
    int Style, Height;
  };
  // An empty line, a lowercase letter or an unknown letter such as X all read as style 0. Height
  // grows with the paragraph signs: 36 for C with one sign and 62 for E with two.
  const Case cases[] = {
      {"BA\tB", 1, 18},  {"Xtext", 0, 18}, {"", 0, 18},           {"a", 0, 18},
      {"Hx", 7, 32},     {"Fx", 5, 40},    {"Ctwo" + P + "words", 2, 36}, {"E" + P + P, 4, 62},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(StyleOfLine(c.Line), c.Style);
    EXPECT_EQ(LineHeight(c.Line), c.Height);
  }
  // LineBody drops the style letter. Columns split at tabs and paragraphs at the paragraph sign.
  EXPECT_EQ(LineBody("Xtext"), "text");
  EXPECT_EQ(LineColumns(LineBody("BA\tB")), (Lines{"A", "B"}));
  EXPECT_EQ(LineParagraphs("a" + P + "b"), (Lines{"a", "b"}));
}

TEST(FormattedLinesTest, WrappedHeightAsksForTheWrapOnlyWithParagraphs) {
  int calls = 0;
  // Stands in for the text measurer. It checks that it gets style 6 for the letter G, the body
  // without its letter and the width passed in, and it answers 44.
  auto wrapped = [&calls](int style, std::string_view body, int width) {
    ++calls;
    EXPECT_EQ(style, 6);
    EXPECT_EQ(body, "a" + P + "b");
    EXPECT_EQ(width, 300);
    return 44;
  };
  // Without a paragraph sign no wrap is asked for, so the height is 22 for the style plus 10 + 4 +
  // 1. With a sign, the answered 44 replaces the 22.
  EXPECT_EQ(WrappedLineHeight("Gplain text", 300, wrapped), 22 + 10 + 4 + 1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(WrappedLineHeight("Ga" + P + "b", 300, wrapped), 44 + 10 + 4 + 1);
  EXPECT_EQ(calls, 1);
}

TEST(FormattedLinesTest, ColumnWidthsMeasureEachFieldInItsStyle) {
  // 6 pixels a character, 8 in the bold styles.
  auto width = [](int style, std::string_view text) { return int(text.size()) * (style >= 3 ? 8 : 6); };
  // Styles B and C measure 6 pixels a character and D measures 8. Only the first maxColumns fields
  // of each line count.
  const Lines lines = {"BA\tBB", "Blonger\tx\tthird column", "Dhead\tz", "Cparagraph one" + P + "2", "Cshort"};
  std::vector<int> widths;
  // Column 0: "longer" 36 + 10; column 1: "z" bold 8 + 10 against "BB" 12 + 10.
  EXPECT_EQ(ColumnWidths(lines, width, widths, false, 2), 46 + 22);
  EXPECT_EQ(widths, (std::vector<int>{46, 22}));
  // With paragraphs the widest paragraph part counts: "paragraph one" 78 + 10.
  EXPECT_EQ(ColumnWidths(lines, width, widths, true, 2), 88);
  // The third column is "third column": 12 characters × 6 + 10 = 82.
  EXPECT_EQ(ColumnWidths(lines, width, widths, false, 3), 46 + 22 + 82);
  // An empty list still resizes widths to the column count, with every entry zero.
  EXPECT_EQ(ColumnWidths({}, width, widths, true, 2), 0);
  EXPECT_EQ(widths, (std::vector<int>{0, 0}));
}

TEST(FormattedLinesTest, ColumnSpansFollowTheWidthsAndTheirSigns) {
  // From the left edge 10, the first column spans 10 to 110 with its text from 15, and the second
  // spans 110 to 160 with its text from 115. A negative width aligns left and a positive one
  // aligns right.
  auto spans = ColumnSpans(10, {-100, 50});
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].TextLeft, 15);
  EXPECT_EQ(spans[0].TextRight, 110);
  EXPECT_FALSE(spans[0].AlignRight);
  EXPECT_EQ(spans[1].TextLeft, 115);
  EXPECT_EQ(spans[1].TextRight, 160);
  EXPECT_TRUE(spans[1].AlignRight);
}

// The title given to Head does not appear in the lines. Heading levels 0, 1, 2 and 4 become F, G
// (subtitle joined by a paragraph sign), H and C, and level 3 yields no line. & and < come back as
// written.
TEST(FormattedLinesTest, GeneratedPageBecomesHeadingsRowsAndRemark) {
  THtmlPage page;
  page.Head("plova", "tester", "01.02.2026", "Konfiguration Sensor a", "Titel nicht im Body");
  page.Heading(0, "Konfiguration");
  page.Heading(1, "Gruppe", "Teil 2");
  page.Heading(2, "Abschnitt");
  page.Heading(3, "Vierte Ebene");
  page.Heading(4, "Absatz & mehr");
  page.TableBegin();
  page.TableRow("Name", "Wert <1>");
  // An empty cell keeps its tab.
  page.TableRow("Leer", "");
  page.TableEnd();
  // The section title becomes an H line, and its lines become one C line joined by paragraph
  // signs.
  page.CommentSection("Anmerkungen", {"Zeile 1", "Zeile 2"});
  page.End();
  EXPECT_EQ(HtmlToLines(page.Lines()), (Lines{
                                           "FKonfiguration",
                                           "GGruppe" + P + "Teil 2",
                                           "HAbschnitt",
                                           "CAbsatz & mehr",
                                           "CName\tWert <1>",
                                           "CLeer\t",
                                           "HAnmerkungen",
                                           "CZeile 1" + P + "Zeile 2",
                                       }));
}

TEST(FormattedLinesTest, HandWrittenMarkupAndBrokenPages) {
  // H2 maps to G, inline tags drop, doubled blanks collapse, an empty paragraph gives nothing and
  // table cells join by tabs.
  EXPECT_EQ(HtmlToLines({"<html><body>", "<H2>Gross</H2>", "<p>a  <b>fett</b></p><p></p>",
                         "<table><tr><td><i>x</i></td><td>y</td><td>z</td></tr></table>", "</body></html>"}),
            (Lines{"GGross", "Ca fett", "Cx\ty\tz"}));
  // Input without a body, or no input at all, yields this one line rather than an error.
  const Lines noBody = {"CError, No valid HTML-List"};
  EXPECT_EQ(HtmlToLines({"<html><p>x</p></html>"}), noBody);
  EXPECT_EQ(HtmlToLines({}), noBody);
  EXPECT_EQ(HtmlToDisplayLines({"<html><body>"}), noBody);

  // The closing tag does not match the opening one. HtmlToLines throws, while the display variant
  // returns an F error line instead.
  const Lines broken = {"<body><p>x</q></body>"};
  EXPECT_THROW(HtmlToLines(broken), EOvraError);
  EXPECT_EQ(HtmlToDisplayLines(broken), (Lines{"FError Converting Html-File"}));
}

TEST(FormattedLinesTest, NameValueLinesSplitAtTheFirstEquals) {
  EXPECT_EQ(NameValueLine("Artikelnummer=4711"), "CArtikelnummer\t4711");
  // Only the first = splits the line, and blanks are kept.
  EXPECT_EQ(NameValueLine("a=b=c"), "Ca\tb=c");
  EXPECT_EQ(NameValueLine(" = "), "C \t ");
  // Without an = the line has no tab.
  EXPECT_EQ(NameValueLine("plain"), "Cplain");
}

TEST(FormattedLinesTest, InformationPageSeparatesDevicesOnlyWhenThereAreSeveral) {
  // The language is global. The German heading text needs "de", and the test switches back to "en"
  // for the tests that follow.
  SelectLanguage("de");
  const Lines info = {"Artikelnummer=4711", " = ", "Kanal 0=Temp: 0.0 .. 1.0 degC (16 bit)"};
  Lines page;
  // true writes an E heading for each device and a blank C line after its values; false writes
  // only the values.
  AppendDeviceInfoLines(page, "OVRA T1", 'a', info, true);
  AppendDeviceInfoLines(page, "OVRA T2", 'b', {"Artikelnummer=5"}, true);
  EXPECT_EQ(page, (Lines{"EOVRA T1 an Busadresse a", "CArtikelnummer\t4711", "C \t ",
                         "CKanal 0\tTemp: 0.0 .. 1.0 degC (16 bit)", "C", "EOVRA T2 an Busadresse b",
                         "CArtikelnummer\t5", "C"}));
  Lines single;
  AppendDeviceInfoLines(single, "OVRA T1", 'a', {"Artikelnummer=4711"}, false);
  EXPECT_EQ(single, (Lines{"CArtikelnummer\t4711"}));
  SelectLanguage("en");
}

} // namespace
} // namespace plova::test
