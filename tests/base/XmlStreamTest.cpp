/*
 * Checks the XML writer and reader, escaping, typed value parsing and the scrambled file form.
 * TXmlWriter collects CRLF-terminated lines with two-space indents in Buffer() and keeps a stack
 * of open elements that CloseElement checks. TXmlReader is loaded from a string, a file or a
 * stream, and NextTag steps through tags while tracking depth. MarkLevel followed by NextInLevel
 * walks the children of the tag just read and stops on its close tag. Errors arrive as EOvraError
 * messages, compared as whole strings through ErrorOf.
 */
#include "base/Errors.h"
#include "base/XmlStream.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace plova;

namespace {

// Runs fn and returns the message of an EOvraError it throws, or an empty string when it throws
// none; other exceptions pass through.
std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const EOvraError& e) {
    return e.what();
  }
  return "";
}

} // namespace

TEST(XmlWriter, WritesLinesWithIndentAndEscapes) {
  TXmlWriter w;
  w.OpenElement("A");
  // Attributes are gathered before the element call that writes them, so the x added here lands on
  // B and not on the already open A.
  w.AddAttrString("x", "a<b");
  w.EmptyElement("B");
  w.CloseElement("A");
  EXPECT_EQ(w.Buffer(), "<A>\r\n  <B x=\"a&lt;b\" />\r\n</A>\r\n");
}

TEST(XmlWriter, AttributeFormsAndTextElements) {
  TXmlWriter w;
  w.WriteHeader();
  w.AddAttrBool("b", true);
  // The IfNot forms write nothing when the value equals the given default: skip equals false and
  // is left out, while n differs from 0 and is written.
  w.AddAttrBoolIfNot("skip", false, false);
  w.AddAttrIntIfNot("n", -12, 0);
  // AddAttrFixed reads the integer as fixed-point, so -1205 with 3 decimals is -1.205, and
  // TextElementFixed shows 5 with 2 decimals as 0.05. AddAttrRaw writes its value without
  // escaping.
  w.AddAttrFixed("f", -1205, 3);
  w.AddAttrFloat("x", 2.5, 2);
  w.AddAttrDateTime("t", EncodeDateTime(2024, 3, 5, 14, 7, 9, 250));
  w.AddAttrRaw("r", "&amp;");
  w.EmptyElement("E");
  w.TextElementString("T", "x&y");
  w.TextElementFixed("F", 5, 2);
  EXPECT_EQ(w.Buffer(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
            "<E b=\"1\" n=\"-12\" f=\"-1.205\" x=\"2.50\" t=\"2024-03-05T14:07:09.250\" r=\"&amp;\" />\r\n"
            "<T>x&amp;y</T>\r\n<F>0.05</F>\r\n");
}

TEST(XmlWriter, EndTagAndDepthErrors) {
  TXmlWriter w;
  w.OpenElement("A");
  // A close tag that does not match the innermost open element throws the same message as a close
  // with nothing open.
  EXPECT_EQ(ErrorOf([&] { w.CloseElement("B"); }), "XML Error: Unexpected End Tag");
  TXmlWriter empty;
  EXPECT_EQ(ErrorOf([&] { empty.CloseElement("A"); }), "XML Error: Unexpected End Tag");

  TXmlWriter deep;
  // Fifteen open levels are accepted; the sixteenth OpenElement throws.
  for (int i = 0; i < 15; ++i) deep.OpenElement("L" + std::to_string(i));
  EXPECT_EQ(ErrorOf([&] { deep.OpenElement("L15"); }), "XMLStreamError: More then 16 Levels");
}

TEST(XmlEscape, RoundTripsTheSixReferences) {
  // Only a CR LF pair becomes &#10;, while a lone \r or \n stays raw. An existing "&lt;" is
  // escaped again, so it round-trips as plain text.
  const std::string raw = "a&b<c>d\"e'f\r\ng &lt; \r \n";
  std::string esc = XmlEscape(raw);
  EXPECT_EQ(esc, "a&amp;b&lt;c&gt;d&quot;e&apos;f&#10;g &amp;lt; \r \n");
  EXPECT_EQ(XmlUnescape(esc), raw);
  // Other references stay as they are.
  EXPECT_EQ(XmlUnescape("&#65;&nbsp;&amp;quot;"), "&#65;&nbsp;&quot;");
}

TEST(XmlValues, TypedReadingFallsBackToDefaults) {
  // Bool parsing ignores case and gives the default for any other word. Int parsing needs the
  // whole text to be a number that fits, or it gives the default; float parsing rejects a comma
  // and "nan".
  EXPECT_TRUE(XmlStrToBool("YES", false));
  EXPECT_FALSE(XmlStrToBool("False", true));
  EXPECT_TRUE(XmlStrToBool("maybe", true));
  EXPECT_EQ(XmlStrToInt("-42", 0), -42);
  EXPECT_EQ(XmlStrToInt("4x", 7), 7);
  EXPECT_EQ(XmlStrToInt("", 7), 7);
  EXPECT_EQ(XmlStrToInt("99999999999999999999", 7), 7);
  EXPECT_DOUBLE_EQ(XmlStrToFloat("1.25", 0), 1.25);
  EXPECT_DOUBLE_EQ(XmlStrToFloat("1,25", 9), 9);
  EXPECT_DOUBLE_EQ(XmlStrToFloat("nan", 9), 9);

  const TDateTime def = 1.0;
  TDateTime t = XmlStrToDateTime(XmlDateTimeToStr(EncodeDateTime(2024, 3, 5, 14, 7, 9, 250)), def);
  EXPECT_EQ(t, EncodeDateTime(2024, 3, 5, 14, 7, 9));  // milliseconds are not read
  // A date needs two-digit fields and a real calendar day. A lower-case t separator and a missing
  // fraction are both accepted.
  EXPECT_EQ(XmlStrToDateTime("2024-3-05T14:07:09.000", def), def);
  EXPECT_EQ(XmlStrToDateTime("2024-02-30T14:07:09.000", def), def);
  EXPECT_EQ(XmlStrToDateTime("2024-02-29t00:00:00", def), EncodeDateTime(2024, 2, 29));
}

TEST(XmlValues, MillisecondsAreRoundedNotTruncated) {
  // 0.001 s past midnight cannot be represented exactly in binary.
  TDateTime t = EncodeDateTime(2024, 1, 1) + 1.0 / 86400000.0;
  EXPECT_EQ(XmlDateTimeToStr(t), "2024-01-01T00:00:00.001");
  // 0.4 ms past .999 must round down to .999 instead of carrying into the next second.
  EXPECT_EQ(XmlDateTimeToStr(EncodeDateTime(2024, 1, 1, 23, 59, 59, 999) + 0.4 / 86400000.0),
            "2024-01-01T23:59:59.999");
}

TEST(XmlReader, TextElementIsOneClosedTag) {
  TXmlReader r;
  r.LoadFromString("<A>hello</A>");
  r.NextTag();
  // A start tag, its text and its end tag read as one Text tag, so the depth is back at 0.
  EXPECT_EQ(r.TagKind(), TXmlTagKind::Text);
  EXPECT_EQ(r.TagName(), "A");
  EXPECT_EQ(r.GetText(""), "hello");
  EXPECT_EQ(r.Depth(), 0);
}

TEST(XmlReader, AttributesQuotedEitherWay) {
  TXmlReader r;
  r.LoadFromString("<A x='1' y = \"2\" z=\"a&amp;b\" />");
  r.NextTag();
  EXPECT_EQ(r.TagKind(), TXmlTagKind::Empty);
  ASSERT_EQ(r.Attributes().size(), 3u);
  // Attribute names match without regard to case. GetRaw returns the value as written, and
  // GetString unescapes it.
  EXPECT_EQ(r.GetRaw("X"), "1");
  EXPECT_EQ(r.GetInt("y", 0), 2);
  EXPECT_EQ(r.GetRaw("z"), "a&amp;b");
  EXPECT_EQ(r.GetString("z", ""), "a&b");
  EXPECT_EQ(r.GetString("missing", "def"), "def");

  TXmlReader bad;
  // An unquoted value and an unterminated quote both throw.
  bad.LoadFromString("<A x=1 />");
  EXPECT_EQ(ErrorOf([&] { bad.NextTag(); }), "XML Error: Attribute not quoted");
  bad.LoadFromString("<A x=\"1 />");
  EXPECT_EQ(ErrorOf([&] { bad.NextTag(); }), "XML Error: Attribute not quoted");
}

TEST(XmlReader, SkipsCommentLineAndDeclaration) {
  TXmlReader r;
  // Text before the first "<", the declaration and comments are all skipped.
  r.LoadFromString("Automatic generated file! Do not modify\r\n\r\n"
                   "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
                   "<!-- a comment -->\r\n<Root>\r\n  <Item a=\"1\" />\r\n</Root>\r\n");
  r.NextTag();
  EXPECT_EQ(r.TagName(), "Root");
  EXPECT_EQ(r.TagKind(), TXmlTagKind::Open);
  r.MarkLevel();
  std::vector<std::string> seen;
  while (r.NextInLevel()) seen.push_back(r.TagName());
  EXPECT_EQ(seen, std::vector<std::string>{"Item"});
  EXPECT_EQ(r.TagKind(), TXmlTagKind::Close);
  EXPECT_EQ(r.Depth(), 0);
}

TEST(XmlReader, NestedLevelsAndEndTagChecks) {
  TXmlReader r;
  r.LoadFromString("<A><B><C/></B><D>t</D></A>");
  r.NextTag();
  r.MarkLevel();
  std::string order;
  while (r.NextInLevel()) order += r.TagName() + std::to_string(static_cast<int>(r.TagKind())) + " ";
  EXPECT_EQ(order, "B1 C3 B2 D4 ");

  // Each of these throws its own message: a mismatched close, a close with nothing open, an open
  // tag ended by its parent's end tag, an empty tag name, and input that ends inside an element.
  // FindTag past the end also reports a read error.
  r.LoadFromString("<A><B/></C>");
  r.NextTag();
  r.NextTag();
  EXPECT_EQ(ErrorOf([&] { r.NextTag(); }), "XML Error: Unexpected End Tag");
  r.LoadFromString("</A>");
  EXPECT_EQ(ErrorOf([&] { r.NextTag(); }), "XML Error: Unexpected End Tag");
  r.LoadFromString("<A><B></A>");
  r.NextTag();
  EXPECT_EQ(ErrorOf([&] { r.NextTag(); }), "B is not right closed.");
  r.LoadFromString("<>");
  EXPECT_EQ(ErrorOf([&] { r.NextTag(); }), "XML Unknown-Tag-Error");
  r.LoadFromString("<A>");
  EXPECT_EQ(ErrorOf([&] { r.NextTag(); }), "Stream-Lesefehler");
  r.LoadFromString("<A/>");
  r.NextTag();
  EXPECT_EQ(ErrorOf([&] { r.FindTag("Z"); }), "Stream-Lesefehler");
}

TEST(XmlReader, FifteenLevelsOnlyWhenReading) {
  std::string ok, tooDeep;
  // Each "<L><x/>" opens one level and reads one empty child, so 15 repeats end at depth 15; one
  // more L passes the limit within the 32 NextTag calls.
  for (int i = 0; i < 15; ++i) ok += "<L><x/>";
  TXmlReader r;
  r.LoadFromString(ok + "<x/>");
  for (int i = 0; i < 15; ++i) {
    r.NextTag();
    r.NextTag();
  }
  EXPECT_EQ(r.Depth(), 15);
  r.LoadFromString(ok + "<L><x/>");
  EXPECT_EQ(ErrorOf([&] {
              for (int i = 0; i < 32; ++i) r.NextTag();
            }),
            "XMLStreamError: More then 16 Levels");
}

TEST(XmlReader, StopsExactlyAfterTheLastTag) {
  TXmlWriter w;
  w.WriteHeader();
  w.OpenElement("Rec");
  w.AddAttrInt("n", 3);
  w.EmptyElement("Head");
  w.CloseElement("Rec");
  // The bytes after the XML include a "<", so the reader must not read on past the final tag.
  std::string binary("\x00\x01<\xff", 4);
  std::string data = w.Buffer();
  data.pop_back();  // the binary block follows the final ">" + CR
  data.pop_back();
  data += binary;

  // From a stream: the caller's stream stands on the first binary byte.
  std::istringstream in(data);
  TXmlReader r;
  r.RedirectInput(in);
  r.FindTag("Rec");
  // Walking to Rec's close tag leaves the stream, or Position(), just past the final ">".
  r.MarkLevel();
  while (r.NextInLevel()) {
  }
  char rest[4];
  in.read(rest, 4);
  EXPECT_EQ(std::string(rest, 4), binary);

  // From memory: Position() points at the same byte.
  TXmlReader m;
  m.LoadFromString(data);
  m.FindTag("Rec");
  m.MarkLevel();
  while (m.NextInLevel()) {
  }
  EXPECT_EQ(data.substr(m.Position()), binary);
}

TEST(XmlScrambled, DecodesAndChecksTheDigest) {
  // The non-ASCII byte checks that it survives scrambling and comes back unescaped from GetString.
  const std::string plain = "<?xml version=\"1.0\"?>\r\n<Cfg a=\"\xe4\" />\r\n";
  std::string file = XmlScramble(plain);
  // A scrambled file begins with "CvCrypt:", and LoadFromFile reads such a file directly.
  EXPECT_EQ(file.rfind("CvCrypt:", 0), 0u);
  EXPECT_EQ(XmlDescramble(file), plain);

  auto dir = test::TempDir("scrambled");
  test::WriteFile(dir / "a.cvacf", file);
  TXmlReader r;
  r.LoadFromFile(dir / "a.cvacf");
  r.NextTag();
  EXPECT_EQ(r.TagName(), "Cfg");
  EXPECT_EQ(r.GetString("a", ""), "\xe4");

  std::string changed = file;
  // Flipping one hex digit at the start of the second line must fail the digest check, and so must
  // a body too short to hold one.
  size_t line2 = changed.find("\r\n") + 2;
  changed[line2] = changed[line2] == '0' ? '1' : '0';
  EXPECT_EQ(ErrorOf([&] { XmlDescramble(changed); }), "Checksum not valid!");
  EXPECT_EQ(ErrorOf([&] { XmlDescramble("CvCrypt:short\r\n00\r\n"); }), "Checksum not valid!");
}

TEST(XmlScrambled, FirstBytesFollowTheRunningKey) {
  // K = 19: first byte is XORed with 0; K' = ((p + 19) % 256) * 51 + 77.
  std::string file = XmlScramble("AB");
  std::string hex = file.substr(file.find("\r\n") + 2, 4);
  // The key for the second byte comes from the first plain byte; its high byte is XORed into 'B'.
  unsigned k = ((('A' + 19) % 256) * 51 + 77) % 65536;
  char expect[5];
  std::snprintf(expect, sizeof expect, "%02x%02x", 'A', ('B' ^ (k >> 8)) & 0xFF);
  EXPECT_EQ(hex, expect);
}

TEST(XmlReader, MissingFileIsAFileError) {
  TXmlReader r;
  // A missing file throws EFileError.
  EXPECT_THROW(r.LoadFromFile(test::TempDir("none") / "missing.xml"), EFileError);
}
