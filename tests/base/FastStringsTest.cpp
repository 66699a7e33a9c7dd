/*
 * Tests the byte-string search and replace helpers. SkipSearch and SkipSearchNoCase return a
 * 1-based position, or 0 when nothing matches, and CharSearch does the same for a single byte.
 * ReplaceAll replaces matches either case-sensitively or with Latin-1 case folding. A plain
 * std::string::find reference checks both searches on random inputs. Further cases pin the errors
 * for an empty pattern and for a start position of 0.
 */
#include "base/Errors.h"
#include "base/FastStrings.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

using namespace plova;

namespace {

// 1-based position by plain search, as the reference.
size_t NaiveFind(const std::string& text, const std::string& pattern, size_t start, bool noCase) {
  std::string t = text, p = pattern;
  if (noCase) {
    // Upper-casing both sides with UpperLatin1 turns the case-insensitive search into a plain one.
    for (char& c : t) c = UpperLatin1(c);
    for (char& c : p) c = UpperLatin1(c);
  }
  // start is 1-based, so find begins at start - 1. A start past the text makes find return npos,
  // which is reported as 0.
  size_t r = t.find(p, start - 1);
  return r == std::string::npos ? 0 : r + 1;
}

} // namespace

TEST(FastStrings, SearchCases) {
  struct Case {
    const char* text;
    const char* pattern;
    size_t start;
    size_t pos;
  } const cases[] = {
      {"abcabc", "abc", 1, 1},      {"abcabc", "abc", 2, 4},  {"abcabc", "abc", 5, 0},
      {"abcabc", "bca", 1, 2},      {"aaab", "aab", 1, 2},    {"ab", "abc", 1, 0},
      {"abc", "c", 3, 3},           {"abc", "c", 4, 0},       {"abc", "a", 100, 0},
      {"xabxxab", "xab", 2, 5},     {"\xE4\xF6\xFC", "\xFC", 1, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SkipSearch(c.text, c.pattern, c.start), c.pos) << c.text << " / " << c.pattern << " @" << c.start;
  // Without NoCase the letters must match in case too.
  EXPECT_EQ(SkipSearch("Abc", "abc"), 0u);
  EXPECT_EQ(SkipSearchNoCase("xxAbC", "aBc"), 3u);
  // Latin-1 letters match their upper case; ÷ and × are no case pair, and
  // ÿ has no upper case in Latin-1.
  EXPECT_EQ(SkipSearchNoCase("GR\xDC\xDF", "gr\xFC\xDF"), 1u);
  EXPECT_EQ(SkipSearchNoCase("\xD7", "\xF7"), 0u);
  EXPECT_EQ(SkipSearchNoCase("\xFF", "\xFF"), 1u);
  EXPECT_EQ(UpperLatin1('\xFF'), '\xFF');
  EXPECT_EQ(UpperLatin1('\xE9'), '\xC9');
}

TEST(FastStrings, SkipSearchAgreesWithPlainSearch) {
  // Small alphabets give many partial matches, which exercise the skip
  // table; bytes above 0x7F included.
  std::mt19937 rng(11);
  const std::string alphabet = "abAB\xE4\xC4";
  auto randomText = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 2000; ++round) {
    // The text can be empty, since its length runs from 0 to 39.
    std::string text = randomText(rng() % 40);
    std::string pattern = randomText(1 + rng() % 5);
    // start runs from 1 to text.size() + 2, so it can lie one or two past the end, where both
    // searches must give 0.
    size_t start = 1 + rng() % (text.size() + 2);
    // ASSERT ends the loop at the first difference and prints the text and pattern to reproduce
    // it.
    ASSERT_EQ(SkipSearch(text, pattern, start), NaiveFind(text, pattern, start, false)) << text << " / " << pattern;
    ASSERT_EQ(SkipSearchNoCase(text, pattern, start), NaiveFind(text, pattern, start, true))
        << text << " / " << pattern;
  }
}

TEST(FastStrings, CharSearch) {
  EXPECT_EQ(CharSearch("a;b;c", ';'), 2u);
  // From position 3 the search skips the ';' at 2 and finds the one at 4; from 5 only 'c' is left.
  EXPECT_EQ(CharSearch("a;b;c", ';', 3), 4u);
  EXPECT_EQ(CharSearch("a;b;c", ';', 5), 0u);
  EXPECT_EQ(CharSearch("", ';'), 0u);
}

TEST(FastStrings, MisuseIsReported) {
  try {
    SkipSearch("abc", "");
    FAIL() << "no error";
  } catch (const EOvraError& e) {
    // An empty pattern throws EOvraError with exactly this message.
    EXPECT_STREQ(e.what(), "BufferLen is 0");
  }
  EXPECT_THROW(SkipSearchNoCase("abc", ""), EOvraError);
  EXPECT_THROW(ReplaceAll("abc", "", "x"), EOvraError);
  // A start of 0 throws std::invalid_argument, because positions count from 1.
  EXPECT_THROW(SkipSearch("abc", "a", 0), std::invalid_argument);
  EXPECT_THROW(CharSearch("abc", 'a', 0), std::invalid_argument);
}

TEST(FastStrings, ReplaceAll) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    bool caseSensitive;
    const char* result;
  } const cases[] = {
      {"a<b<c", "<", "&lt;", true, "a&lt;b&lt;c"},
      {"aaa", "aa", "b", true, "ba"},  // left to right, no overlaps
      {"aXa", "a", "aa", true, "aaXaa"},  // the replacement is not searched again
      {"Hello hello HELLO", "hello", "bye", false, "bye bye bye"},
      {"Hello hello HELLO", "hello", "bye", true, "Hello bye HELLO"},
      {"\xC4rger \xE4rger", "\xE4rger", "x", false, "x x"},
      {"abc", "abcd", "x", true, "abc"},
      {"abc", "abc", "", true, ""},
      {"", "a", "b", true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement, c.caseSensitive), c.result) << c.text;
  // A large text with many growing replacements.
  std::string big;
  for (int i = 0; i < 10000; ++i) big += "x&y";
  std::string replaced = ReplaceAll(big, "&", "&amp;");
  // Each '&' becomes '&amp;', four bytes longer, so 10000 replacements add 40000 bytes, and
  // replacing back restores the text.
  EXPECT_EQ(replaced.size(), big.size() + 4 * 10000);
  EXPECT_EQ(ReplaceAll(replaced, "&amp;", "&"), big);
}
