// The entry rules of the manual message window and the answer's byte table,
// without the window.
#include "base/Errors.h"
#include "ovra/link/V24Log.h"
#include "ovra/link/V24MessageEntry.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

using TBytes = std::vector<uint8_t>;

// Returns the EOvraError text, or an empty string when f does not throw.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EOvraError& e) {
    return e.what();
  }
  return "";
}

// Decimal, surrounding spaces, a $ prefix, a 0x prefix and an h suffix all read as 17; 255 is the
// largest number accepted.
TEST(V24MessageEntry, NumberInAnyIntegerNotationWithinAByte) {
  for (const char* text : {"17", " 17 ", "$11", "0x11", "11h"}) EXPECT_EQ(TOvraV24MessageEntry::ParseNumber(text), 17) << text;
  EXPECT_EQ(TOvraV24MessageEntry::ParseNumber("255"), 255);
  // Out of range, negative, empty, non-numeric and fractional input all give the same message.
  for (const char* text : {"256", "-1", "", "x", "1.5"})
    EXPECT_EQ(ErrorOf([&] { TOvraV24MessageEntry::ParseNumber(text); }), "Die Nachrichtennummer ist ung\xFCltig.")
        << text;
}

// Each line is a value with an optional size after a colon (1, 2 or 4, default 1). Bytes are
// appended low byte first, so $1234:2 gives 34 12 and -1:2 gives FF FF. Blank lines are skipped,
// and spaces and a trailing CR are allowed.
TEST(V24MessageEntry, DataLinesAppendLittleEndianValuesOfTheirSize) {
  struct TCase {
    std::vector<std::string> Lines;
    TBytes Data;
  } const cases[] = {
      {{"1", "2:1"}, {1, 2}},
      {{"$1234:2"}, {0x34, 0x12}},
      {{"0x12345678:4"}, {0x78, 0x56, 0x34, 0x12}},
      {{"-1:2"}, {0xFF, 0xFF}},
      {{"4294967295:4"}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {{"", "  ", "7 : 2\r"}, {7, 0}},
      {{"300"}, {0x2C}},  // a byte keeps the low eight bits
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TOvraV24MessageEntry::ParseData(c.Lines), c.Data) << c.Lines.size();
}

// The message quotes the bad line itself. A size other than 1, 2 or 4 is refused, even when it is
// not a number.
TEST(V24MessageEntry, BadLinesNameThemselvesAndTooMuchDataIsRefused) {
  struct TCase {
    std::vector<std::string> Lines;
    std::string Message;
  } const cases[] = {
      {{"1", "zz"}, "Ung\xFCltige Datenangabe in zz."},
      {{":2"}, "Ung\xFCltige Datenangabe in :2."},
      {{"5:3"}, "Ung\xFCltige Datengr\xF6\xDF" "e in 5:3, nur 1,2 und 4 erlaubt."},
      {{"5:x"}, "Ung\xFCltige Datengr\xF6\xDF" "e in 5:x, nur 1,2 und 4 erlaubt."},
      {std::vector<std::string>(63, "1:4"), "Zuviele Daten angegeben, max 255."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { TOvraV24MessageEntry::ParseData(c.Lines); }), c.Message);
  // 250 bytes are the most one entry sends.
  std::vector<std::string> full(62, "1:4");
  full.push_back("1:2");
  EXPECT_EQ(TOvraV24MessageEntry::ParseData(full).size(), 250u);
}

TEST(V24MessageEntry, AddressesArePlusMinusAndTheBusLetters) {
  auto a = TOvraV24MessageEntry::Addresses();
  // 28 entries: '+' first, '-' second, then 26 more ending with 'z'.
  ASSERT_EQ(a.size(), 28u);
  EXPECT_EQ(a.front(), '+');
  EXPECT_EQ(a[1], '-');
  EXPECT_EQ(a.back(), 'z');
}

// One line per byte with its index. A short dash line follows the second byte of each group of
// four, a long dash line follows the fourth byte or the last byte, and an equals line closes the
// table. Empty input gives "no data".
TEST(V24LogByteTable, AnswersInGroupsOfFourClosedByDashesAndEquals) {
  const std::vector<std::string> five = TOvraV24Log::ByteTable({0x41, 0x01, 0xFF, 0xFF, 0x0A});
  const std::vector<std::string> expected = {
      "  0:  41  A   65",
      "  1:   1       1     321",
      " -----------------------",
      "  2:  ff  \xFF  255",
      "  3:  ff  \xFF  255   65535        -65215",
      "--------------------------------------",
      "  4:   a      10",
      "======================================",
  };
  EXPECT_EQ(five, expected);
  EXPECT_EQ(TOvraV24Log::ByteTable({}), (std::vector<std::string>{"no data", "======================================"}));
}

} // namespace
} // namespace plova::test
