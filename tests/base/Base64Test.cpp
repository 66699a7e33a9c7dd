/*
 * Checks StrToBase64 and Base64ToStr as a pair. It uses fixed examples with padding and the
 * URL-safe alphabet, a round trip over random byte strings of every length from 0 to 69, and the
 * exact EOvraError message for each kind of damaged text.
 */
#include "base/Base64.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace plova;

// An empty input encodes to "A===" rather than to an empty text, and decoding that gives the empty
// string back. Bytes FB FF use '-' and '_' where the standard alphabet has '+' and '/'.
TEST(Base64, EncodesWithPaddingAndTheUrlSafeAlphabet) {
  struct Case {
    std::string bytes;
    const char* text;
  } const cases[] = {
      {"", "A==="},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "-_8="}, {std::string(3, '\0'), "AAAA"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToBase64(c.bytes), c.text);
    EXPECT_EQ(Base64ToStr(c.text), c.bytes) << c.text;
  }
}

TEST(Base64, RoundTripsAnyBytes) {
  // A fixed seed gives the same bytes on every run; every encoding must have a length that is a
  // multiple of 4.
  std::mt19937 rng(7);
  for (size_t len = 0; len < 70; ++len) {
    std::string bytes;
    for (size_t i = 0; i < len; ++i) bytes += static_cast<char>(rng() & 0xFF);
    std::string text = StrToBase64(bytes);
    ASSERT_EQ(text.size() % 4, 0u);
    ASSERT_EQ(Base64ToStr(text), bytes) << len;
  }
}

TEST(Base64, DamagedTextIsRefused) {
  auto message = [](const char* text) {
    try {
      Base64ToStr(text);
    } catch (const EOvraError& e) {
      return std::string(e.what());
    }
    return std::string("decoded");
  };
  // Lengths that are not a multiple of 4, the empty text included, are refused.
  EXPECT_EQ(message("abc"), "Base64ToStr: illegal input length!");
  EXPECT_EQ(message(""), "Base64ToStr: illegal input length!");
  EXPECT_EQ(message("Zm9vY"), "Base64ToStr: illegal input length!");
  EXPECT_EQ(message("Zm9v+mFy"), "Base64ToStr: illegal character!");  // standard alphabet
  EXPECT_EQ(message("Zm9v/mFy"), "Base64ToStr: illegal character!");
  EXPECT_EQ(message("Zm9v\nmFy"), "Base64ToStr: illegal character!");
  EXPECT_EQ(message("Zm9\xE4YmFy"), "Base64ToStr: illegal character!");
  // '=' may only close the final group: one in the middle, a padded group followed by more data,
  // or a group made only of padding is refused.
  EXPECT_EQ(message("Zg=v"), "Base64ToStr: illegal padding!");
  EXPECT_EQ(message("A===Zm9v"), "Base64ToStr: illegal padding!");
  EXPECT_EQ(message("===="), "Base64ToStr: illegal padding!");
  EXPECT_EQ(message("Zm9v===="), "Base64ToStr: illegal padding!");
}
