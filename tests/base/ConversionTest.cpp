/*
 * Checks the payload and text conversion helpers with fixed examples. They cover little-endian
 * binary and hex field access with bounds checks, scaled fixed-point values and their limits, and
 * device dates counted in seconds from 01.01.2000. They also cover time-span text, tolerant
 * integer and float parsing, and small parsers for field lists, COM settings, firmware file names
 * and an insertion-ordered sort. Errors are compared by their exact message text, so any change to
 * a message changes these tests. kDe and kEn are passed explicitly wherever output depends on the
 * language.
 */
#include "base/DataUtils.h"
#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/Texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace plova;

namespace {

// Runs f and returns the message of the EOvraError it raises; fails the
// test when it raises nothing or something else.
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const EOvraError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no EOvraError raised";
  return {};
}

// Like ErrorOf, but only an EConvertError passes and an EOvraError counts as a failure. The
// EConvertError handler is listed first, so it is matched before the general one.
template <class F>
std::string ConvertErrorOf(F f) {
  try {
    f();
  } catch (const EConvertError& e) {
    return e.what();
  } catch (const EOvraError& e) {
    ADD_FAILURE() << "EOvraError instead of EConvertError: " << e.what();
    return {};
  }
  ADD_FAILURE() << "no EConvertError raised";
  return {};
}

// German and English format settings, built once and passed to each call instead of depending on a
// selected language.
const TFormatSettings kDe = TFormatSettings::ForLanguage("de");
const TFormatSettings kEn = TFormatSettings::ForLanguage("en");

} // namespace

// --- payload access ----------------------------------------------------------

TEST(Payload, BinaryWritersChainAndLayOutLittleEndian) {
  // The buffer starts as 0xEE so that untouched bytes show. Each Set call returns the offset after
  // its field, which feeds the next call: byte 1 + small int 2 = 3, long word 4 → 7, text fields 6
  // and 4 → 17, double 8 → 25, single 4 → 29, int64 8 → 37.
  std::vector<uint8_t> buf(40, 0xEE);
  size_t o = SetByte(0xAB, buf, 0);
  o = SetSmallInt(-2, buf, o);
  EXPECT_EQ(o, 3u);
  o = SetLongWord(0x12345678, buf, o);
  o = SetText("PLOVA-SENSOR", buf, o, 6);  // cut at the field length
  o = SetText("ab", buf, o, 4);            // padded with 0 bytes
  o = SetDouble(-1.5, buf, o);
  o = SetSingle(0.25f, buf, o);
  o = SetInt64(-3, buf, o);
  EXPECT_EQ(o, 37u);
  // -2 lays out as FE FF and 0x12345678 as 78 56 34 12. The 12-character text is cut to its first
  // six bytes, and "ab" is padded to four with zero bytes.
  const std::vector<uint8_t> head = {0xAB, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 'P', 'L', 'O', 'V', 'A', '-',
                                     'a',  'b',  0,    0};
  EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 17), head);
  EXPECT_EQ(buf[37], 0xEE);  // nothing written past the last field

  size_t next = 0;
  EXPECT_EQ(GetByte(buf, 0), 0xAB);
  // Readers reinterpret the same bytes by width and sign: 0xAB as a signed byte is -85, FE FF as
  // an unsigned word is 0xFFFE, and FE FF 78 56 from offset 1 read as 0x5678FFFE.
  EXPECT_EQ(GetShortInt(buf, 0), -85);
  EXPECT_EQ(GetSmallInt(buf, 1), -2);
  EXPECT_EQ(GetWord(buf, 1), 0xFFFE);
  EXPECT_EQ(GetLongWord(buf, 3), 0x12345678u);
  EXPECT_EQ(GetInteger(buf, 1, &next), 0x5678FFFE);
  EXPECT_EQ(next, 5u);
  EXPECT_EQ(GetText(buf, 7, 6), "PLOVA-");
  // The zero padding is dropped from the returned text.
  EXPECT_EQ(GetText(buf, 13, 4, &next), "ab");
  EXPECT_EQ(next, 17u);  // past the whole field, not just the text
  EXPECT_EQ(GetDouble(buf, 17), -1.5);
  EXPECT_EQ(GetSingle(buf, 25), 0.25f);
  EXPECT_EQ(GetInt64(buf, 29, &next), -3);
  EXPECT_EQ(next, 37u);
  EXPECT_EQ(GetChar(std::string("xyz"), 2), 'z');
}

// Every reader and writer checks offset plus width against the buffer size and raises EOvraError.
// The message names the call, the width, the offset and the payload size. Offsets near SIZE_MAX
// must be refused rather than wrap to small values.
TEST(Payload, AccessPastTheEndIsRefused) {
  const std::string answer("\x01\x02\x03", 3);
  std::string out(3, '\0');
  EXPECT_EQ(ErrorOf([&] { GetLongWord(answer, 0); }), "GetLongWord: 4 bytes at offset 0 exceed the payload of 3 bytes");
  EXPECT_THROW(GetWord(answer, 2), EOvraError);
  EXPECT_THROW(GetByte(answer, 3), EOvraError);
  EXPECT_THROW(GetByte(answer, SIZE_MAX), EOvraError);
  EXPECT_THROW(GetText(answer, 1, 3), EOvraError);
  EXPECT_THROW(GetHexWord(std::string("abc"), 0), EOvraError);
  // Bit 24 would need a fourth byte, and SIZE_MAX as a bit index must not wrap into range.
  EXPECT_THROW(IsBitSetInBuffer(24, answer, 0), EOvraError);
  EXPECT_THROW(IsBitSetInBuffer(SIZE_MAX, answer, 1), EOvraError);
  EXPECT_THROW(SetLongWord(1, out, 0), EOvraError);
  EXPECT_THROW(SetText("a", out, 2, 2), EOvraError);
  EXPECT_EQ(out, std::string(3, '\0'));  // a refused write leaves the buffer alone
  EXPECT_EQ(GetText(std::string("ab"), 2, 0), "");  // an empty field at the very end is fine
}

// Hex writers put out lowercase digits, two per byte, four per word and eight per long word, most
// significant first. Readers accept either case.
TEST(Payload, HexDigits) {
  std::string buf(14, ' ');
  size_t o = SetHexByte(0x0A, buf, 0);
  o = SetHexWord(0xBEEF, buf, o);
  o = SetHexLongWord(0x0123CDEF, buf, o);
  EXPECT_EQ(buf, "0abeef0123cdef");
  EXPECT_EQ(o, 14u);
  EXPECT_EQ(GetHexLongWord(std::string("DEADbeef"), 0), 0xDEADBEEFu);
  EXPECT_EQ(GetHexWord(buf, 2), 0xBEEF);
  // Two digits from offset 12 give 0xEF, and the out parameter gets 12 + 2 = 14.
  EXPECT_EQ(GetHexByte(buf, 12, &o), 0xEF);
  EXPECT_EQ(o, 14u);
  // IntToHexChar and HexCharToInt undo each other for 0..15; any value outside that range, and any
  // non-hex character, raise EOvraError.
  for (int n = 0; n < 16; ++n) EXPECT_EQ(HexCharToInt(IntToHexChar(n)), n);
  EXPECT_EQ(HexCharToInt('F'), 15);
  EXPECT_EQ(ErrorOf([] { HexCharToInt('g'); }), "HexCharToInt: g ist no valid Hexchar");
  EXPECT_EQ(ErrorOf([] { GetHexByte(std::string("1x"), 0); }), "HexCharToInt: x ist no valid Hexchar");
  EXPECT_EQ(ErrorOf([] { IntToHexChar(16); }), "IntToHexChar: 16 out of Range 0..15");
  EXPECT_THROW(IntToHexChar(-1), EOvraError);
}

TEST(Payload, Bits) {
  // SetBit returns the changed 32-bit value and refuses bit 32.
  EXPECT_EQ(SetBit(0, 31, true), 0x80000000u);
  EXPECT_EQ(SetBit(0xFFFFFFFF, 0, false), 0xFFFFFFFEu);
  EXPECT_TRUE(IsBitSet(0x10, 4));
  EXPECT_FALSE(IsBitSet(0x10, 3));
  EXPECT_THROW(SetBit(0, 32, true), EOvraError);
  const uint8_t field[] = {0xFF, 0x01, 0x80};
  // IsBitSetInBuffer counts bits from the given byte offset, lowest bit of each byte first.
  EXPECT_TRUE(IsBitSetInBuffer(0, field, 1));
  EXPECT_FALSE(IsBitSetInBuffer(1, field, 1));
  EXPECT_TRUE(IsBitSetInBuffer(15, field, 1));  // bit 7 of byte 1 + 1
}

// --- fixed values -------------------------------------------------------------

TEST(FixValue, FieldRangesAndRounding) {
  // The arguments are decimals, field bytes, signed and value; the value is scaled by 10^decimals,
  // rounded and checked against the field. A signed two-byte field allows -32767..32767, so 3276.7
  // × 10 = 32767 fits and 3276.8 gives 32768, which is refused. The message prints the scaled
  // value.
  EXPECT_EQ(ConvertFloatToOvraFixValue(1, 2, true, 3276.7), 32767);
  EXPECT_EQ(ErrorOf([] { ConvertFloatToOvraFixValue(1, 2, true, 3276.8); }),
            "ConvertFloatToOvraFixValue: 32768 is greater then 32767");
  EXPECT_EQ(ErrorOf([] { ConvertFloatToOvraFixValue(1, 2, true, -3276.8); }),
            "ConvertFloatToOvraFixValue: -32768 is less then -32767");
  EXPECT_EQ(ConvertFloatToOvraFixValue(1, 2, true, -3276.7), -32767);
  // Halves go to the even neighbour.
  EXPECT_EQ(ConvertFloatToOvraFixValue(0, 1, false, 2.5), 2);
  EXPECT_EQ(ConvertFloatToOvraFixValue(0, 1, false, 3.5), 4);
  EXPECT_EQ(ConvertFloatToOvraFixValue(0, 1, true, -0.5), 0);
  // Unsigned fields start at 0, so -1 is refused.
  EXPECT_EQ(ErrorOf([] { ConvertFloatToOvraFixValue(0, 1, false, -1); }),
            "ConvertFloatToOvraFixValue: -1 is less then 0");
  EXPECT_EQ(ConvertFloatToOvraFixValue(0, 4, false, 4294967295.0), 4294967295);
  // 21.47483647 × 10^8 = 2147483647, the largest value a signed four-byte field holds.
  EXPECT_EQ(ConvertFloatToOvraFixValue(8, 4, true, 21.47483647), 2147483647);
  // Limits print with 15 significant digits, scaled values.
  EXPECT_EQ(ErrorOf([] { ConvertFloatToOvraFixValue(3, 4, false, 4294967.296); }),
            "ConvertFloatToOvraFixValue: 4294967296 is greater then 4294967295");
  // Nine decimals are refused, with their own message. Negative decimals, a zero-byte field, NaN
  // and infinity raise EOvraError as well.
  EXPECT_EQ(ErrorOf([] { ConvertFloatToOvraFixValue(9, 4, true, 1); }),
            "ConvertFloatToOvraFixValue: 9 are too much Decimals");
  EXPECT_THROW(ConvertFloatToOvraFixValue(-1, 4, true, 1), EOvraError);
  EXPECT_THROW(ConvertFloatToOvraFixValue(0, 0, true, 0), EOvraError);
  EXPECT_THROW(ConvertFloatToOvraFixValue(0, 4, true, NAN), EOvraError);
  EXPECT_THROW(ConvertFloatToOvraFixValue(0, 4, true, INFINITY), EOvraError);
}

TEST(FixValue, EightByteFieldsStayWithin64Bits) {
  // 9.2e18 is exactly representable as a double, so it lands on 9200000000000000000 inside the
  // signed eight-byte range.
  EXPECT_EQ(ConvertFloatToOvraFixValue(0, 8, true, 9.2e18), int64_t(9200000000000000000));
  // 2^63 itself does not fit, whatever the field; the most negative pattern
  // is never produced.
  EXPECT_THROW(ConvertFloatToOvraFixValue(0, 8, false, 9223372036854775808.0), EOvraError);
  EXPECT_THROW(ConvertFloatToOvraFixValue(0, 8, true, 9223372036854775808.0), EOvraError);
  EXPECT_THROW(ConvertFloatToOvraFixValue(0, 8, true, -9223372036854775808.0), EOvraError);
  EXPECT_THROW(ConvertFloatToOvraFixValue(8, 8, true, 1e300), EOvraError);
  // A signed two-byte field bottoms out at -32767, not -32768; an unsigned three-byte field tops
  // out at 2^24 − 1 = 16777215.
  EXPECT_EQ(OvraFieldSmallest(2, true), -32767);
  EXPECT_EQ(OvraFieldLargest(3, false), 16777215);
}

TEST(FixValue, ToNumberAndText) {
  // The value is divided by 10^decimals, so -1234 with 2 decimals is -12.34.
  EXPECT_EQ(ConvertOvraFixValueToFloat(2, -1234), -12.34);
  // Decimals outside the accepted range, -1 included, raise the same generic message.
  EXPECT_EQ(ErrorOf([] { ConvertOvraFixValueToFloat(9, 1); }), "Error: Too much Decimals");
  EXPECT_EQ(ErrorOf([] { ConvertOvraFixValueToStr(-1, true, 1, kEn); }), "Error: Too much Decimals");
  // With fixed set, all decimals are kept (1200 → 12,00). Otherwise trailing zeros go and a tiny
  // value switches to exponent form (1 with 8 decimals → 1E-08). The loop uppercases e so that the
  // comparison does not depend on the exponent letter's case.
  struct Case {
    int decimals;
    bool fixed;
    int64_t value;
    const char* de;
  } const cases[] = {
      {2, true, -1234, "-12,34"},     {3, true, 5, "0,005"},       {2, true, -5, "-0,05"},
      {0, true, 42, "42"},            {2, true, 1200, "12,00"},    {2, false, 1200, "12"},
      {3, false, -1005, "-1,005"},    {8, false, 1, "1E-08"},      {0, false, 0, "0"},
      // More than 12 significant digits only fit in wide fields: fixed
      // notation keeps 12 of them.
      {2, true, 12345678901234, "123456789012,00"},
  };
  for (const Case& c : cases) {
    std::string s = ConvertOvraFixValueToStr(c.decimals, c.fixed, c.value, kDe);
    for (char& ch : s) ch = ch == 'e' ? 'E' : ch;
    EXPECT_EQ(s, c.de) << c.value << " / 10^" << c.decimals;
  }
  // English settings use a point, so 15 with one decimal prints as 1.5.
  EXPECT_EQ(ConvertOvraFixValueToStr(1, true, 15, kEn), "1.5");
}

TEST(FixValue, FromText) {
  // The arguments are text, decimals, bytes, signed and settings. Blanks are trimmed and either
  // separator is taken whatever the settings, as are suffix forms such as ffh; the parsed number
  // then goes through the fixed-value range check.
  EXPECT_EQ(ConvertStrToOvraValue(" 12,5 ", 1, 2, true, kEn), 125);
  EXPECT_EQ(ConvertStrToOvraValue("-3.25", 2, 2, true, kDe), -325);
  EXPECT_EQ(ConvertStrToOvraValue("ffh", 0, 1, false, kDe), 255);
  // Two separators, or an empty text, are no number.
  EXPECT_EQ(ErrorOf([] { ConvertStrToOvraValue("1,2,3", 1, 2, true, kDe); }),
            "ConvertStrToOvraValue: \"1,2,3\" is no valid Number!");
  EXPECT_EQ(ErrorOf([] { ConvertStrToOvraValue("", 1, 2, true, kDe); }),
            "ConvertStrToOvraValue: \"\" is no valid Number!");
  // Range errors of the conversion pass through unchanged.
  EXPECT_EQ(ErrorOf([] { ConvertStrToOvraValue("256", 0, 1, false, kDe); }),
            "ConvertFloatToOvraFixValue: 256 is greater then 255");
}

// --- device dates -------------------------------------------------------------

TEST(OvraDate, FromCalendar) {
  // Device dates are seconds since 01.01.2000 00:00. ConvertFloatToOvraDate keeps only the day, so
  // 02.01.2000 23:59 gives 86400.
  EXPECT_EQ(ConvertFloatToOvraDate(EncodeDateTime(2000, 1, 1)), 0u);
  EXPECT_EQ(ConvertFloatToOvraDate(EncodeDateTime(2000, 1, 2, 23, 59)), 86400u);
  EXPECT_EQ(ErrorOf([] { ConvertFloatToOvraDate(EncodeDateTime(1999, 12, 31)); }),
            "ConvertFloatToOvraDate: Date < 01.01.2000");
  EXPECT_EQ(ConvertFloatToOvraDate(EncodeDateTime(1899, 12, 30, 13)), 0u);  // a pure time of day
  EXPECT_EQ(ConvertFloatToOvraDate(0), 0u);
  // 19.01.2068 is day 24855, the last whole day that fits, so one day later is too big.
  EXPECT_EQ(ConvertFloatToOvraDate(EncodeDateTime(2068, 1, 19)), 24855u * 86400u);
  EXPECT_EQ(ErrorOf([] { ConvertFloatToOvraDate(EncodeDateTime(2068, 1, 20)); }),
            "ConvertFloatToOvraDate: Date to big");

  // Only the time of day is kept, rounded to whole seconds. 23:59:59.600 rounds up to 86400, one
  // past the day's last second; 499 ms and 501 ms fall on either side of the half.
  EXPECT_EQ(ConvertFloatToOvraTime(EncodeDateTime(2024, 5, 6, 7, 8, 9)), 7u * 3600 + 8 * 60 + 9);
  EXPECT_EQ(ConvertFloatToOvraTime(EncodeDateTime(2024, 5, 6, 23, 59, 59, 600)), 86400u);
  EXPECT_EQ(ConvertFloatToOvraTime(EncodeDateTime(2024, 5, 6, 0, 0, 0, 499)), 0u);
  EXPECT_EQ(ConvertFloatToOvraTime(EncodeDateTime(2024, 5, 6, 0, 0, 0, 501)), 1u);
  EXPECT_EQ(ConvertFloatToOvraTime(EncodeDateTime(1899, 12, 29, 6)), 6u * 3600);  // before day 0 as well

  // The combined value adds both parts: one day plus one second is 86401.
  EXPECT_EQ(ConvertFloatToOvraDateTime(EncodeDateTime(2000, 1, 2, 0, 0, 1)), 86401u);
  // 24855 × 86400 + 3 h 14 min 7 s = 2147472000 + 11647 = 2147483647, the largest signed 32-bit
  // value.
  EXPECT_EQ(ConvertFloatToOvraDateTime(EncodeDateTime(2068, 1, 19, 3, 14, 7)), kOvraMaxSeconds);
  // The date alone fits, its time of day does not.
  EXPECT_EQ(ErrorOf([] { ConvertFloatToOvraDateTime(EncodeDateTime(2068, 1, 19, 3, 14, 8)); }),
            "ConvertFloatToOvraDateTime: Date to big");
  EXPECT_THROW(ConvertFloatToOvraDateTime(NAN), EOvraError);
}

TEST(OvraDate, ToCalendarAndText) {
  const uint32_t s = 9000u * 86400u + 3661u;  // 22.08.2024 01:01:01
  // Converting back splits the seconds into the calendar day, the day fraction (3661 / 86400) and
  // both together.
  EXPECT_EQ(OvraDateToCalendar(s), EncodeDateTime(2024, 8, 22));
  EXPECT_NEAR(OvraTimeToCalendar(s), 3661 / 86400.0, 1e-15);
  EXPECT_NEAR(OvraDateTimeToCalendar(s), EncodeDateTime(2024, 8, 22, 1, 1, 1), 1e-9);
  EXPECT_EQ(OvraDateToStr(s, kDe), "22.08.2024");
  EXPECT_EQ(OvraTimeToStr(s, kDe), "01:01:01");
  // English settings print day/month/year with two blanks before the time.
  EXPECT_EQ(OvraDateTimeToStr(s, kEn), "22/08/2024  01:01:01");
  // 0 means no date and prints "---" in the date forms, but as a time it is plain midnight.
  EXPECT_EQ(OvraDateToStr(0, kDe), "---");
  EXPECT_EQ(OvraDateTimeToStr(0, kDe), "---");
  EXPECT_EQ(OvraTimeToStr(0, kDe), "00:00:00");
  EXPECT_EQ(OvraDateTimeToStr(kOvraMaxSeconds, kDe), "19.01.2068  03:14:07");
}

TEST(OvraDate, FromText) {
  // Parsing accepts what OvraDateTimeToStr produced and trims blanks. Impossible dates such as 31
  // February, and hours past 23, get the parser's own message. A valid date before 2000 fails
  // later, with ConvertFloatToOvraDate's range message.
  EXPECT_EQ(ConvertStrToOvraDateTime(OvraDateTimeToStr(123456789, kDe), kDe), 123456789u);
  EXPECT_EQ(ConvertStrToOvraDate(" 02.01.2000 ", kDe), 86400u);
  EXPECT_EQ(ConvertStrToOvraTime("01:00:01", kDe), 3601u);
  EXPECT_EQ(ErrorOf([] { ConvertStrToOvraDate("31.02.2024", kDe); }),
            "ConvertStrToOvraDate: \"31.02.2024\" is no valid Date!");
  EXPECT_EQ(ErrorOf([] { ConvertStrToOvraTime("25:00", kDe); }), "ConvertStrToOvraTime: \"25:00\" is no valid Time!");
  EXPECT_EQ(ErrorOf([] { ConvertStrToOvraDateTime("x", kDe); }),
            "ConvertStrToOvraDateTime: \"x\" is no valid Date Time!");
  EXPECT_EQ(ErrorOf([] { ConvertStrToOvraDate("31.12.1999", kDe); }), "ConvertFloatToOvraDate: Date < 01.01.2000");
}

// --- time spans ----------------------------------------------------------------

TEST(TimeSpan, TextBothWays) {
  // Days come first, then hours, minutes and seconds padded to two digits, leaving out leading
  // units that are zero. 90061 = 86400 + 3600 + 60 + 1 is "1d 01h 01m 01s", and 61 is "1m 01s". A
  // minus sign goes in front of the whole span.
  struct Case {
    int32_t seconds;
    const char* text;
  } const cases[] = {
      {90061, "1d 01h 01m 01s"}, {86400, "1d 00h 00m 00s"}, {3600, "1h 00m 00s"}, {61, "1m 01s"}, {0, "0s"},
      {-5, "-5s"},               {-3723, "-1h 02m 03s"},   {2147483647, "24855d 03h 14m 07s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeSpanToStr(c.seconds), c.text);
    EXPECT_EQ(StrToTimeSpan(c.text), c.seconds) << c.text;
  }
  // The int32 minimum prints as 2147483648 seconds, one more than the maximum, with the sign in
  // front.
  EXPECT_EQ(TimeSpanToStr(std::numeric_limits<int32_t>::min()), "-24855d 03h 14m 08s");
  // Parsing accepts a blank after the minus, either case and blanks around units. Units may be
  // left out, but not reordered.
  EXPECT_EQ(StrToTimeSpan("- 4h"), -14400);
  EXPECT_EQ(StrToTimeSpan(" 3D 12M "), 3 * 86400 + 12 * 60);
  EXPECT_EQ(StrToTimeSpan("4h"), 14400);
  EXPECT_EQ(StrToTimeSpan("1 0s"), 10);  // the number parser drops blanks
  // Text before the sign or after the last unit, or a number with no unit, is an illegal
  // character. A unit with no valid number gives the integer parser's EConvertError instead.
  EXPECT_EQ(ErrorOf([] { StrToTimeSpan("x-4h"); }), "Illegal Character");
  EXPECT_EQ(ErrorOf([] { StrToTimeSpan("4h x"); }), "Illegal Character");
  EXPECT_THROW(StrToTimeSpan("5m 4h"), EOvraError);  // units out of order
  EXPECT_EQ(ErrorOf([] { StrToTimeSpan("12"); }), "Illegal Character");
  EXPECT_EQ(ConvertErrorOf([] { StrToTimeSpan("xh"); }), "x is an illegal Integer Value");
  // 24856 × 86400 = 2147558400 exceeds the int32 range and is refused.
  EXPECT_THROW(StrToTimeSpan("24856d"), EOvraError);
}

// --- tolerant parsing ----------------------------------------------------------

TEST(Parse, IntegerForms) {
  // StrToIntEx takes the prefixes 0x and $, and the suffixes h, b and d, for hex, binary and
  // decimal. It drops inner blanks and reads 32-bit patterns as signed: FFFFFFFFh is -1, and 32
  // binary digits with the top and bottom bits set give int32 min + 1.
  struct Case {
    const char* text;
    int32_t value;
  } const cases[] = {
      {"0x1F", 31},    {"1fh", 31},         {"$1F", 31},         {"101b", 5},         {"12d", 12},
      {"1 000", 1000}, {" -17 ", -17},      {"+5", 5},           {"-$10", -16},       {"FFFFFFFFh", -1},
      {"2147483647", 2147483647},           {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"10000000000000000000000000000001b", std::numeric_limits<int32_t>::min() + 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToIntEx(c.text), c.value) << c.text;
    EXPECT_EQ(StrToIntExDef(c.text, 99), c.value) << c.text;
  }
  // Each refused text raises EConvertError with this message and makes StrToIntExDef return the
  // default 99. Decimal values above 2147483647 and hex or binary values wider than 32 bits are
  // illegal.
  struct Bad {
    const char* text;
    const char* message;
  } const bad[] = {
      {"102b", "2 is an illegal binary character"},
      {"  ", "No characters to convert"},
      {"12x", "12x is an illegal Integer Value"},
      {"2147483648", "2147483648 is an illegal Integer Value"},
      {"$100000000", "$100000000 is an illegal Integer Value"},
      {"100000000000000000000000000000001b", "100000000000000000000000000000001b is an illegal Integer Value"},
      {"0x", "0x is an illegal Integer Value"},
      {"h", "h is an illegal Integer Value"},
      {"1.5", "1.5 is an illegal Integer Value"},
  };
  for (const Bad& b : bad) {
    EXPECT_EQ(ConvertErrorOf([&] { StrToIntEx(b.text); }), b.message);
    EXPECT_EQ(StrToIntExDef(b.text, 99), 99) << b.text;
  }
}

TEST(Parse, Integer64Forms) {
  // The 64-bit parser covers the whole int64 range and the 0x and h forms; ffffffffffffffffh reads
  // as -1, as in the 32-bit parser.
  EXPECT_EQ(StrToInt64Ex("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(StrToInt64Ex("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(StrToInt64Ex("0x100000000"), int64_t(1) << 32);
  EXPECT_EQ(StrToInt64Ex("ffffffffffffffffh"), -1);
  EXPECT_EQ(StrToInt64Ex("12D"), 12);
  // No blank removal and no binary form here.
  EXPECT_EQ(ConvertErrorOf([] { StrToInt64Ex("1 000"); }), "1 000 is an illegal Integer Value");
  EXPECT_EQ(ConvertErrorOf([] { StrToInt64Ex("101b"); }), "101b is an illegal Integer Value");
  EXPECT_EQ(ConvertErrorOf([] { StrToInt64Ex("9223372036854775808"); }),
            "9223372036854775808 is an illegal Integer Value");
  EXPECT_EQ(ConvertErrorOf([] { StrToInt64Ex(""); }), "No characters to convert");
}

TEST(Parse, FloatFormsIgnoreTheUsersSeparator) {
  for (const TFormatSettings* fs : {&kDe, &kEn}) {
    // Both ',' and '.' are decimal separators under either language, and the integer prefix and
    // suffix forms also work here.
    EXPECT_EQ(StrToFloatEx("1,5", *fs), 1.5);
    EXPECT_EQ(StrToFloatEx("1.5", *fs), 1.5);
    EXPECT_EQ(StrToFloatEx(" -2.5E3 ", *fs), -2500);
    EXPECT_EQ(StrToFloatEx(".5", *fs), 0.5);
    EXPECT_EQ(StrToFloatEx("+7", *fs), 7);
    EXPECT_EQ(StrToFloatEx("$ff", *fs), 255);
    EXPECT_EQ(StrToFloatEx("0x10", *fs), 16);
    EXPECT_EQ(StrToFloatEx("10h", *fs), 16);
    EXPECT_EQ(StrToFloatEx("10d", *fs), 10);
    EXPECT_EQ(StrToFloatEx("110b", *fs), 6);
    EXPECT_EQ(StrToFloatEx("123456789012h", *fs), 0x123456789012);  // beyond 32 bits
  }
  // Grouped thousands, an incomplete exponent, inf, nan, an overflowing exponent, a lone sign and
  // stray characters all raise EConvertError.
  for (const char* bad : {"1.000,5", "1 000", "1e", "e5", "inf", "nan", "1e999", "-", "1,5x", "0x1g"})
    EXPECT_THROW(StrToFloatEx(bad, kDe), EConvertError) << bad;
  EXPECT_EQ(ConvertErrorOf([] { StrToFloatEx("\t", kDe); }), "No characters to convert");
  // StrToFloatExDef gives the default only when parsing fails.
  EXPECT_EQ(StrToFloatExDef("abc", -1.25, kDe), -1.25);
  EXPECT_EQ(StrToFloatExDef("2,5", -1.25, kDe), 2.5);
}

TEST(Parse, EnsureRange) {
  // Values are clamped to [min, max]; the 64-bit form also takes values beyond 32 bits.
  EXPECT_EQ(EnsureRangeInt(5, 1, 3), 3);
  EXPECT_EQ(EnsureRangeInt(-5, 1, 3), 1);
  EXPECT_EQ(EnsureRangeInt(2, 1, 3), 2);
  EXPECT_EQ(EnsureRangeInt64(int64_t(1) << 40, 0, 1000), 1000);
}

// --- texts and small parsers ---------------------------------------------------

TEST(Texts, YesNoFollowsTheLanguage) {
  // SelectLanguage changes shared state for later calls; this test leaves English selected.
  SelectLanguage("de");
  EXPECT_EQ(BoolToYesNo(true), "Ja");
  EXPECT_EQ(BoolToYesNo(false), "Nein");
  SelectLanguage("en");
  EXPECT_EQ(BoolToYesNo(true), "Yes");
  EXPECT_EQ(BoolToYesNo(false), "No");
}

TEST(BitGroups, DigitCodes) {
  // The mode holds the bit count from bit 16 up, and each set lower bit n starts a group at bit n.
  // The lowest group starts at bit 0 whether bit 0 is marked or not. With count 0, 0xFFFF keeps 15
  // bits: 0x7FFF = 32767.
  EXPECT_EQ(BitGroupsToStr(0xFFFF, 0), "32767");
  // 0xA5 split at bit 4 gives groups 0xA = 10 and 5; a four-bit group holds up to 15, so both pad
  // to two digits.
  EXPECT_EQ(BitGroupsToStr(0xA5, (8u << 16) | (1u << 4) | 1u), "10 - 05");
  // One group over all bits prints without padding.
  EXPECT_EQ(BitGroupsToStr(5, 8u << 16), "5");
  // Bit count 0 means 15; groups of 3, 6, 6 bits pad to 1, 2, 2 digits.
  EXPECT_EQ(BitGroupsToStr((5u << 12) | (3u << 6) | 7u, (1u << 12) | (1u << 6)), "5 - 03 - 07");
  // Groups of 14, 10 and 8 bits pad to 5, 4 and 3 digits.
  EXPECT_EQ(BitGroupsToStr(0x4001, (15u << 16) | (1u << 1)), "08192 - 1");
  // Twelve bits marked at bit 2 give a 10-bit high group, value 0 padded to four digits, and a
  // 2-bit low group holding 1.
  EXPECT_EQ(BitGroupsToStr(1, (12u << 16) | (1u << 2)), "0000 - 1");
  EXPECT_EQ(BitGroupsToStr(1, (11u << 16) | (1u << 3)), "000 - 1");
}

TEST(Fields, CountAndFields) {
  // The count is separators plus one, so an empty text is one field and a trailing separator adds
  // an empty last field.
  EXPECT_EQ(GetFieldCount(":", "cv: a"), 2);
  EXPECT_EQ(GetFieldCount(",;", ""), 1);
  EXPECT_EQ(GetFieldCount(",;", "a,b;c,"), 4);
  // GetField numbers fields from 0 and trims blanks; an index that is negative or past the last
  // field gives an empty string.
  EXPECT_EQ(GetField(",;", " a , b;c ,", 1), "b");
  EXPECT_EQ(GetField(",;", "a,b;c ,", 2), "c");
  EXPECT_EQ(GetField(",;", "a,b;c ,", 3), "");
  EXPECT_EQ(GetField(",;", "a,b", 5), "");
  EXPECT_EQ(GetField(",;", "a,b", -1), "");
  EXPECT_EQ(GetField("=", "ctb = 100", 1), "100");
}

TEST(ComSettings, PortAndBaudrate) {
  // The text is trimmed and uppercased. COMn becomes the zero-based PortIndex n − 1, and the
  // number before BAUD becomes the rate; anything after BAUD, such as ",N,8,1", is ignored.
  TComSettings s = ParseComSettings(" com3 19200 baud ");
  EXPECT_EQ(s.PortIndex, 2);
  EXPECT_EQ(s.Baudrate, 19200);
  s = ParseComSettings("COM12:115200 BAUD,N,8,1");
  EXPECT_EQ(s.PortIndex, 11);
  EXPECT_EQ(s.Baudrate, 115200);
  EXPECT_EQ(ParseComSettings("COM1 460800 BAUD").Baudrate, 460800);
  // COM0, a rate such as 1234, a missing BAUD or a missing port raise the error, which quotes the
  // trimmed, uppercased text.
  EXPECT_EQ(ErrorOf([] { ParseComSettings("COM0 9600 BAUD"); }), "Illegal COM-Settings: \"COM0 9600 BAUD\"");
  EXPECT_EQ(ErrorOf([] { ParseComSettings(" com3 1234 baud"); }), "Illegal COM-Settings: \"COM3 1234 BAUD\"");
  EXPECT_EQ(ErrorOf([] { ParseComSettings("COM3 9600"); }), "Illegal COM-Settings: \"COM3 9600\"");
  EXPECT_EQ(ErrorOf([] { ParseComSettings("9600 BAUD"); }), "Illegal COM-Settings: \"9600 BAUD\"");
  EXPECT_EQ(ErrorOf([] { ParseComSettings("COM"); }), "Illegal COM-Settings: \"COM\"");
}

TEST(Firmware, FileBaseName) {
  // Blanks in the name become underscores. Two two-digit numbers joined by '*' give P..._R..., and
  // numbers joined by '.' or a blank give V..._R...; text after the second number is ignored.
  EXPECT_EQ(FirmwareFileBaseName("ABC DEF  01*02"), "ABC_DEF_P01_R02");
  EXPECT_EQ(FirmwareFileBaseName("ABC DEF  01.02"), "ABC_DEF_V01_R02");
  EXPECT_EQ(FirmwareFileBaseName("OVRA     12 34 more text"), "OVRA_V12_R34");
  // Non-digits in either number, a missing name, a missing second number or an empty text give an
  // empty name.
  EXPECT_EQ(FirmwareFileBaseName("ABC DEF  xy*02"), "");
  EXPECT_EQ(FirmwareFileBaseName("ABC DEF  01*zz"), "");
  EXPECT_EQ(FirmwareFileBaseName("         01*02"), "");
  EXPECT_EQ(FirmwareFileBaseName("ABC DEF  01*"), "");
  EXPECT_EQ(FirmwareFileBaseName(""), "");
}

TEST(SortStrings, InsertionOrderForAnyPredicate) {
  std::vector<std::string> list = {"b2", "a1", "c1", "a2", "b1"};
  // By first letter only: equal keys keep their order.
  SortStrings(list, [](const std::string& a, const std::string& b) { return a[0] < b[0]; });
  // The strict predicate keeps equal first letters in input order: a1 before a2, b2 before b1.
  EXPECT_EQ(list, (std::vector<std::string>{"a1", "a2", "b2", "b1", "c1"}));
  // A predicate that never holds keeps the list as it is.
  SortStrings(list, [](const std::string&, const std::string&) { return false; });
  EXPECT_EQ(list, (std::vector<std::string>{"a1", "a2", "b2", "b1", "c1"}));
  // Each item goes before the first earlier item it comes before, so a
  // predicate that also holds for equal keys reverses them.
  list = {"b1", "a1", "b2", "a2"};
  SortStrings(list, [](const std::string& a, const std::string& b) { return a[0] <= b[0]; });
  // Traced: a1 goes before b1; b2 goes before b1 because b <= b holds; a2 goes before a1 because a
  // <= a holds, which gives a2 a1 b2 b1.
  EXPECT_EQ(list, (std::vector<std::string>{"a2", "a1", "b2", "b1"}));
}
