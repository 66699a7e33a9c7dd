/*
 * Tests the CRC that guards the body of configuration HTML documents held as lines without line
 * ends. DocumentBodyCrc hashes the lines between the body markers, and DocumentCrcValid compares
 * that value with the line after <crc32>. RewriteDocumentCrc writes a fresh value there.
 * ReplaceDocumentRemark swaps the remark section, refreshing only a CRC that was already valid.
 * The last test covers splitting and joining the lines as files store them.
 */
#include "base/DocumentCrc.h"
#include "base/HtmlPage.h"

#include <gtest/gtest.h>

using namespace plova;

namespace {

// A configuration document as the device library writes it, shortened: the
// CRC line in the head, the remark inside the body.
std::vector<std::string> Document(const std::string& crcLine) {
  // The CRC line is at index 7 and the body markers at 11 and 14. The lines between the markers
  // concatenate to 123456789.
  return {"<html>", "<head>", "<!--", "<CvConfigData>", "0001:01:02", "</CvConfigData>", "<crc32>", crcLine,
          "</crc32>", "-->", "</head>", "<body>", "1234", "56789", "</body>", "</html>"};
}

// Here the CRC line is at index 2, after an upper-case <CRC32> line with blanks. The body runs
// from index 4 to 11, with the remark spread over indexes 7 to 10.
std::vector<std::string> WithRemark(const std::string& crcLine, const std::string& bodyLine = "<h1> Title </h1>") {
  return {"<head>", " <CRC32> ", crcLine, "</head>", "<BODY>", bodyLine, "<h3>Remarks</h3>",
          "<p><!-- Comment -->", "first<br>", "second", "<!-- /Comment --></p>", "</Body>", "</html>"};
}

} // namespace

TEST(DocumentCrc, BodyCrcIsTheCrcOfTheBodyLinesWithoutLineEnds) {
  // "123456789" is the CRC-32 check string.
  EXPECT_EQ(DocumentBodyCrc(Document("")), 0xCBF43926u);
  EXPECT_TRUE(DocumentCrcValid(Document("CBF43926")));
  EXPECT_TRUE(DocumentCrcValid(Document("  cbf43926 ")));  // trimmed, any case
  // Upper-case hexadecimal without leading zeros.
  EXPECT_EQ(DocumentCrcText(0x1685F0), "1685F0");
  EXPECT_EQ(DocumentCrcText(0), "0");
  // This small body yields the value printed above, tying DocumentCrcText to a real body CRC.
  EXPECT_EQ(DocumentBodyCrc({"<body>", "x31", "</body>"}), 0x1685F0u);
  // Body markers are found case-insensitively; lines outside the body do
  // not count.
  auto shifted = Document("");
  // Indexes 11 and 14 are the body markers. Changing their case and the html tag must leave the
  // CRC unchanged.
  shifted[11] = "<BODY>";
  shifted[14] = "</Body>";
  shifted.front() = "<html lang=\"de\">";
  EXPECT_EQ(DocumentBodyCrc(shifted), 0xCBF43926u);
}

TEST(DocumentCrc, ChangedBodyOrMissingCrcFails) {
  auto changed = Document("CBF43926");
  // Index 13 is body content, so one changed digit breaks the match.
  changed[13] = "56788";
  EXPECT_FALSE(DocumentCrcValid(changed));
  EXPECT_FALSE(DocumentCrcValid(Document("")));
  // The leading zero makes the text differ from the unpadded form, so it is refused although the
  // number is the same.
  EXPECT_FALSE(DocumentCrcValid(Document("0CBF43926")));
  // "<crc32>" as the last line: there is no CRC to match.
  EXPECT_FALSE(DocumentCrcValid({"<body>", "x", "</body>", "<crc32>"}));
}

TEST(DocumentCrc, DocumentWithoutCrcLineCountsAsValid) {
  const std::vector<std::string> plain{"<html>", "<body>", "<p> x </p>", "</body>", "</html>"};
  EXPECT_FALSE(DocumentHasCrc(plain));
  EXPECT_TRUE(DocumentCrcValid(plain));
  auto copy = plain;
  // With no CRC line, rewriting returns false and leaves the lines untouched.
  EXPECT_FALSE(RewriteDocumentCrc(copy));
  EXPECT_EQ(copy, plain);
}

TEST(DocumentCrc, RewriteMakesTheCrcValid) {
  auto doc = Document("1");
  ASSERT_TRUE(DocumentHasCrc(doc));
  ASSERT_TRUE(RewriteDocumentCrc(doc));
  // The wrong value 1 at index 7 is replaced by the body CRC text.
  EXPECT_EQ(doc[7], "CBF43926");
  EXPECT_TRUE(DocumentCrcValid(doc));
  std::vector<std::string> last{"<body>", "x31", "</body>", "<crc32>"};
  ASSERT_TRUE(RewriteDocumentCrc(last));
  // With <crc32> as the last line, the rewritten CRC text ends up as the last line.
  EXPECT_EQ(last.back(), "1685F0");
}

TEST(DocumentCrc, RemarkEditKeepsAValidCrcValid) {
  auto doc = WithRemark("");
  // The CRC is made valid first, because a remark edit only refreshes a CRC that was already
  // valid.
  RewriteDocumentCrc(doc);
  ASSERT_TRUE(DocumentCrcValid(doc));
  ASSERT_TRUE(ReplaceDocumentRemark(doc, "new\xB6<line>"));
  // Byte 0xB6 in the new remark becomes a <br> break, and < and > are escaped, all on the line of
  // the opening marker.
  EXPECT_EQ(doc[7], "<p><!-- Comment -->new<br>&lt;line&gt;<!-- /Comment --></p>");
  EXPECT_EQ(doc.size(), 10u);  // the four comment lines became one
  EXPECT_TRUE(DocumentCrcValid(doc));
  // Reading the remark back from the joined text gives the original, with 0xB6 between its lines.
  EXPECT_EQ(HtmlGetComment(HtmlJoinLines(doc)), "new\xB6<line>");
}

TEST(DocumentCrc, RemarkEditLeavesAnInvalidOrMissingCrcAsItWas) {
  // A body changed by hand stays visible as such after a remark edit.
  auto tampered = WithRemark("");
  RewriteDocumentCrc(tampered);
  tampered[5] = "<h1> Changed </h1>";
  // The CRC line is saved to show that the edit leaves an invalid CRC as it was.
  const std::string crcLine = tampered[2];
  ASSERT_TRUE(ReplaceDocumentRemark(tampered, "x"));
  EXPECT_EQ(tampered[2], crcLine);
  EXPECT_FALSE(DocumentCrcValid(tampered));

  // A document without any CRC still gets its remark replaced on the single marker line.
  std::vector<std::string> plain{"<body>", "<p><!-- Comment --><!-- /Comment --></p>", "</body>"};
  ASSERT_TRUE(ReplaceDocumentRemark(plain, "y"));
  EXPECT_EQ(plain, (std::vector<std::string>{"<body>", "<p><!-- Comment -->y<!-- /Comment --></p>", "</body>"}));

  std::vector<std::string> noSection{"<body>", "<p>x</p>", "</body>"};
  const auto before = noSection;
  // Without the comment markers the edit is refused and the lines stay unchanged.
  EXPECT_FALSE(ReplaceDocumentRemark(noSection, "z"));
  EXPECT_EQ(noSection, before);
}

TEST(DocumentCrc, LinesSplitAndJoinAsFilesHoldThem) {
  // CRLF and LF both end a line, an empty line between two breaks is kept, and a final break adds
  // no empty line. Joining writes CRLF after every line, the last included.
  EXPECT_EQ(HtmlSplitLines("a\r\nb\nc\r\n"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(HtmlSplitLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(HtmlSplitLines("").empty());
  EXPECT_EQ(HtmlJoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}
