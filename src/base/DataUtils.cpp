/*
 * Holds the low-level helpers behind payload handling: bounds-checked little-endian and hex-digit
 * access to payload buffers, fixed-point conversion between device integers and doubles or text,
 * and conversion between TDateTime values and device seconds counted from kOvraEpochDay. It also
 * has tolerant integer and float parsing with suffixes, and small text utilities. Every buffer
 * access goes through CheckAccess, which raises EOvraError before any byte is touched. Getters can
 * report the offset after the field through next, and setters return it, so consecutive fields
 * chain.
 */
#include "base/DataUtils.h"

#include "base/DateTimeFormat.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Texts.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace plova {

namespace {

// 1-based, clipped substring as the position-based callers use it.
std::string_view Copy(std::string_view s, size_t start, size_t count) {
  // Example: Copy("abc", 2, 5) gives "bc", while a start of 0 or past the end gives the empty
  // view.
  if (start < 1 || start > s.size()) return {};
  return s.substr(start - 1, count);
}

void CheckAccess(const char* who, size_t size, size_t offset, size_t count) {
  // count is compared with size - offset only after offset <= size holds, so no sum can overflow
  // size_t even for a huge count.
  if (offset > size || count > size - offset)
    throw EOvraError(Format("%s: %u bytes at offset %u exceed the payload of %u bytes", {who, count, offset, size}));
}

void NoteRead(size_t end, size_t* next) {
  if (next) *next = end;
}

// Little-endian value of count bytes; the range is checked by the caller.
uint64_t ReadLE(const uint8_t* p, size_t count) {
  uint64_t v = 0;
  // Runs from the last byte down, so the bytes 34 12 give 0x1234.
  for (size_t i = count; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

void WriteLE(uint64_t v, uint8_t* p, size_t count) {
  // Lowest byte first; bits above count*8 are dropped.
  for (size_t i = 0; i < count; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

uint64_t Get(const char* who, TPayloadView buf, size_t offset, size_t count, size_t* next) {
  CheckAccess(who, buf.Size(), offset, count);
  uint64_t v = ReadLE(buf.Data() + offset, count);
  NoteRead(offset + count, next);
  return v;
}

size_t Set(const char* who, uint64_t v, TPayloadBuffer buf, size_t offset, size_t count) {
  CheckAccess(who, buf.Size(), offset, count);
  WriteLE(v, buf.Data() + offset, count);
  return offset + count;
}

uint64_t GetHex(const char* who, TPayloadView buf, size_t offset, size_t digits, size_t* next) {
  CheckAccess(who, buf.Size(), offset, digits);
  uint64_t v = 0;
  // Digits are read most significant first, so "1a2b" gives 0x1a2b. HexCharToInt raises on any
  // non-hex digit.
  for (size_t i = 0; i < digits; ++i) v = (v << 4) | static_cast<unsigned>(HexCharToInt(static_cast<char>(buf.Data()[offset + i])));
  NoteRead(offset + digits, next);
  return v;
}

size_t SetHex(const char* who, uint64_t v, TPayloadBuffer buf, size_t offset, size_t digits) {
  CheckAccess(who, buf.Size(), offset, digits);
  // Writes from the last digit backwards, so the lowest nibble lands at the end. Bits above
  // digits*4 are dropped, and digits come out in lowercase.
  for (size_t i = digits; i-- > 0; v >>= 4) buf.Data()[offset + i] = static_cast<uint8_t>(IntToHexChar(static_cast<int>(v & 15)));
  return offset + digits;
}

constexpr int64_t kPowersOfTen[kMaxOvraDecimals + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Limits of the 64-bit result; a double at or beyond them cannot be held.
constexpr double kTwoPow63 = 9223372036854775808.0;

// Exact limits of a device field; the signed range is symmetric, so the most
// negative pattern of the width is never produced.
int64_t FieldLargest(int byteWidth, bool isSigned) {
  // 8 bytes is answered directly because shifting by 64 is undefined. Example: 2 bytes give all =
  // 65535, so 32767 signed and 65535 unsigned.
  if (byteWidth == 8) return std::numeric_limits<int64_t>::max();
  uint64_t all = (uint64_t(1) << (8 * byteWidth)) - 1;
  return static_cast<int64_t>(isSigned ? all / 2 : all);
}

// Example: a 2-byte signed field goes down to -32767, not -32768.
int64_t FieldSmallest(int byteWidth, bool isSigned) { return isSigned ? -FieldLargest(byteWidth, true) : 0; }

void CheckByteWidth(const char* who, int byteWidth) {
  if (byteWidth < 1 || byteWidth > 8) throw EOvraError(Format("%s: %d is no valid field width", {who, byteWidth}));
}

// Integer text after the suffix handling: an optional sign, then decimal
// digits or "$" and hex digits. Hex digits give the bit pattern of the width,
// so "$ffffffff" is -1 for 32 bits as device masks are written.
bool ParseInteger(std::string_view s, int bits, int64_t& result) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  bool hex = !s.empty() && s[0] == '$';
  if (hex) s.remove_prefix(1);
  if (s.empty()) return false;
  uint64_t v = 0;
  if (hex) {
    // Hex is limited to bits/4 digits, which is 8 for 32 bits. Only lowercase digits are accepted,
    // so callers lower-case first. Example: "$ffffffff" at 32 bits becomes the int32 pattern -1,
    // and "-$1" negates 1 to the same -1.
    if (s.size() > static_cast<size_t>(bits / 4)) return false;
    for (char c : s) {
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = (v << 4) | static_cast<unsigned>(d);
    }
    // Reinterpret the pattern of the width as signed.
    int64_t pattern = bits == 32 ? int64_t(static_cast<int32_t>(static_cast<uint32_t>(v))) : static_cast<int64_t>(v);
    if (!negative) {
      result = pattern;
    } else {
      // Wraps like the pattern itself: "-$80000000" stays the lowest value.
      uint64_t neg = uint64_t(0) - static_cast<uint64_t>(pattern);
      result = bits == 32 ? int64_t(static_cast<int32_t>(static_cast<uint32_t>(neg))) : static_cast<int64_t>(neg);
    }
    return true;
  }
  // For 32 bits the limit is 2147483647, or 2147483648 when negative. The test before each
  // multiply keeps v from overflowing: for "2147483648", v = 214748364 and d = 8 exceed
  // (2147483647 - 8) / 10 = 214748363 and fail. With a minus sign the limit allows it, and the
  // result is -2147483648.
  const uint64_t limit = (uint64_t(1) << (bits - 1)) - (negative ? 0 : 1);
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    unsigned d = static_cast<unsigned>(c - '0');
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  // The negation runs in unsigned arithmetic, so the lowest value does not overflow.
  result = negative ? static_cast<int64_t>(uint64_t(0) - v) : static_cast<int64_t>(v);
  return true;
}

// A decimal number with "." as separator: sign, digits, fraction, exponent.
bool ParseDecimal(const std::string& s, double& result) {
  // The grammar is checked by hand before from_chars, which would otherwise also take texts such
  // as "inf" or "nan". Digits are counted over the integer and fraction parts together, so "5."
  // and ".5" pass and "." fails. Only a lowercase 'e' is taken, so callers lower-case first. s
  // must not be empty, because s[0] is read without a check.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t numberStart = s[0] == '+' ? 1 : 0;  // from_chars takes no "+"
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && s[i] == 'e') {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  // from_chars does not depend on the C locale, which the desktop program
  // sets from the environment.
  const char* first = s.data() + numberStart;
  const char* last = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(first, last, result, std::chars_format::general);
  // An exponent out of the double range fails through ec, and ptr == last requires every character
  // to be used.
  return ec == std::errc() && ptr == last && std::isfinite(result);
}

// Fixed notation of value / 10^decimals from the integer itself, so no
// binary fraction can change a digit.
std::string FixedText(uint64_t magnitude, bool negative, int decimals, char separator) {
  // Example: a magnitude of 5 with 2 decimals pads to "005" and gives "0", the separator and "05".
  // A zero magnitude never gets a minus sign.
  std::string digits = std::to_string(magnitude);
  if (digits.size() <= static_cast<size_t>(decimals)) digits.insert(0, decimals + 1 - digits.size(), '0');
  std::string s = negative && magnitude != 0 ? "-" : "";
  s.append(digits, 0, digits.size() - decimals);
  if (decimals > 0) {
    s += separator;
    s.append(digits, digits.size() - decimals, std::string::npos);
  }
  return s;
}

} // namespace

// --- texts -----------------------------------------------------------------

std::string Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  // Every byte at or below ' ', control characters included, is stripped from both ends; bytes of
  // 0x80 and above count as text because the comparison is unsigned.
  return std::string(s);
}

// Only the right end is trimmed, and only spaces and NUL bytes, as fixed-width text fields are
// padded.
std::string TrimPadding(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return std::string(s);
}

// Only A to Z are changed, independent of the locale; other bytes stay as they are.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// --- cursors ---------------------------------------------------------------


// --- binary access -------------------------------------------------------

uint8_t GetByte(TPayloadView buf, size_t offset, size_t* next) {
  // All integer getters read little-endian through Get, and the signed ones reinterpret the bits,
  // so the bytes ff ff give -1 from GetSmallInt.
  return static_cast<uint8_t>(Get("GetByte", buf, offset, 1, next));
}
int8_t GetShortInt(TPayloadView buf, size_t offset, size_t* next) {
  return static_cast<int8_t>(Get("GetShortInt", buf, offset, 1, next));
}
char GetChar(TPayloadView buf, size_t offset, size_t* next) {
  return static_cast<char>(Get("GetChar", buf, offset, 1, next));
}
uint16_t GetWord(TPayloadView buf, size_t offset, size_t* next) {
  return static_cast<uint16_t>(Get("GetWord", buf, offset, 2, next));
}
int16_t GetSmallInt(TPayloadView buf, size_t offset, size_t* next) {
  return static_cast<int16_t>(Get("GetSmallInt", buf, offset, 2, next));
}
uint32_t GetLongWord(TPayloadView buf, size_t offset, size_t* next) {
  return static_cast<uint32_t>(Get("GetLongWord", buf, offset, 4, next));
}
int32_t GetInteger(TPayloadView buf, size_t offset, size_t* next) {
  return static_cast<int32_t>(Get("GetInteger", buf, offset, 4, next));
}
int64_t GetInt64(TPayloadView buf, size_t offset, size_t* next) {
  return static_cast<int64_t>(Get("GetInt64", buf, offset, 8, next));
}
float GetSingle(TPayloadView buf, size_t offset, size_t* next) {
  // The stored IEEE bits are reinterpreted, not converted.
  return std::bit_cast<float>(static_cast<uint32_t>(Get("GetSingle", buf, offset, 4, next)));
}
double GetDouble(TPayloadView buf, size_t offset, size_t* next) {
  return std::bit_cast<double>(Get("GetDouble", buf, offset, 8, next));
}

std::string GetText(TPayloadView buf, size_t offset, size_t count, size_t* next) {
  CheckAccess("GetText", buf.Size(), offset, count);
  const char* p = reinterpret_cast<const char*>(buf.Data()) + offset;
  // The text ends at the first NUL, but next always advances by the whole count, so a fixed-width
  // field is consumed entirely.
  const void* zero = std::memchr(p, 0, count);
  size_t len = zero ? static_cast<size_t>(static_cast<const char*>(zero) - p) : count;
  NoteRead(offset + count, next);
  return std::string(p, len);
}

// Signed values are converted to the unsigned type of the same width first, so the two's
// complement pattern is written; each setter returns the offset after the field.
size_t SetByte(uint8_t value, TPayloadBuffer buf, size_t offset) { return Set("SetByte", value, buf, offset, 1); }
size_t SetShortInt(int8_t value, TPayloadBuffer buf, size_t offset) {
  return Set("SetShortInt", static_cast<uint8_t>(value), buf, offset, 1);
}
size_t SetChar(char value, TPayloadBuffer buf, size_t offset) {
  return Set("SetChar", static_cast<uint8_t>(value), buf, offset, 1);
}
size_t SetWord(uint16_t value, TPayloadBuffer buf, size_t offset) { return Set("SetWord", value, buf, offset, 2); }
size_t SetSmallInt(int16_t value, TPayloadBuffer buf, size_t offset) {
  return Set("SetSmallInt", static_cast<uint16_t>(value), buf, offset, 2);
}
size_t SetLongWord(uint32_t value, TPayloadBuffer buf, size_t offset) {
  return Set("SetLongWord", value, buf, offset, 4);
}
size_t SetInteger(int32_t value, TPayloadBuffer buf, size_t offset) {
  return Set("SetInteger", static_cast<uint32_t>(value), buf, offset, 4);
}
size_t SetInt64(int64_t value, TPayloadBuffer buf, size_t offset) {
  return Set("SetInt64", static_cast<uint64_t>(value), buf, offset, 8);
}
size_t SetSingle(float value, TPayloadBuffer buf, size_t offset) {
  return Set("SetSingle", std::bit_cast<uint32_t>(value), buf, offset, 4);
}
size_t SetDouble(double value, TPayloadBuffer buf, size_t offset) {
  return Set("SetDouble", std::bit_cast<uint64_t>(value), buf, offset, 8);
}

size_t SetText(std::string_view text, TPayloadBuffer buf, size_t offset, size_t count) {
  CheckAccess("SetText", buf.Size(), offset, count);
  // Longer text is cut at count bytes, and shorter text is padded with NULs; text of exactly count
  // bytes gets no terminator.
  size_t len = std::min(text.size(), count);
  std::memcpy(buf.Data() + offset, text.data(), len);
  std::memset(buf.Data() + offset + len, 0, count - len);
  return offset + count;
}

// --- hex access ------------------------------------------------------------

uint8_t GetHexByte(TPayloadView buf, size_t offset, size_t* next) {
  // Byte, word and long word take 2, 4 and 8 hex digits.
  return static_cast<uint8_t>(GetHex("GetHexByte", buf, offset, 2, next));
}
uint16_t GetHexWord(TPayloadView buf, size_t offset, size_t* next) {
  return static_cast<uint16_t>(GetHex("GetHexWord", buf, offset, 4, next));
}
uint32_t GetHexLongWord(TPayloadView buf, size_t offset, size_t* next) {
  return static_cast<uint32_t>(GetHex("GetHexLongWord", buf, offset, 8, next));
}
size_t SetHexByte(uint8_t value, TPayloadBuffer buf, size_t offset) {
  return SetHex("SetHexByte", value, buf, offset, 2);
}
size_t SetHexWord(uint16_t value, TPayloadBuffer buf, size_t offset) {
  return SetHex("SetHexWord", value, buf, offset, 4);
}
size_t SetHexLongWord(uint32_t value, TPayloadBuffer buf, size_t offset) {
  return SetHex("SetHexLongWord", value, buf, offset, 8);
}

int HexCharToInt(char ch) {
  // Both cases are accepted here, while IntToHexChar always writes lowercase.
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  throw EOvraError(Format("HexCharToInt: %c ist no valid Hexchar", {ch}));
}

char IntToHexChar(int n) {
  if (n < 0 || n > 15) throw EOvraError(Format("IntToHexChar: %d out of Range 0..15", {n}));
  return "0123456789abcdef"[n];
}

// --- bits ------------------------------------------------------------------

uint32_t SetBit(uint32_t value, int bit, bool on) {
  // The range check matters because shifting a 32-bit value by 32 or more is undefined.
  if (bit < 0 || bit > 31) throw EOvraError(Format("SetBit: %d out of Range 0..31", {bit}));
  uint32_t m = uint32_t(1) << bit;
  return on ? value | m : value & ~m;
}

bool IsBitSet(uint32_t value, int bit) {
  if (bit < 0 || bit > 31) throw EOvraError(Format("IsBitSet: %d out of Range 0..31", {bit}));
  return (value >> bit) & 1;
}

bool IsBitSetInBuffer(size_t bit, TPayloadView buf, size_t offset) {
  // Bit 0 is the lowest bit of the byte at offset. Bit 9 reads bit 1 of the byte at offset+1, so
  // bit/8+1 bytes must be present.
  CheckAccess("IsBitSetInBuffer", buf.Size(), offset, bit / 8 + 1);
  return (buf.Data()[offset + bit / 8] >> (bit % 8)) & 1;
}

// --- fixed values ----------------------------------------------------------

int64_t OvraPowerOfTen(int decimals) {
  if (decimals < 0 || decimals > kMaxOvraDecimals) throw EOvraError("Error: Too much Decimals");
  return kPowersOfTen[decimals];
}

double OvraFieldLargest(int byteWidth, bool isSigned) {
  CheckByteWidth("OvraFieldLargest", byteWidth);
  // The limits are exact integers, but 2^63-1 for 8 signed bytes rounds to 2^63 as a double.
  return static_cast<double>(FieldLargest(byteWidth, isSigned));
}

double OvraFieldSmallest(int byteWidth, bool isSigned) {
  CheckByteWidth("OvraFieldSmallest", byteWidth);
  return static_cast<double>(FieldSmallest(byteWidth, isSigned));
}

double ConvertOvraFixValueToFloat(int decimals, int64_t value) {
  // Example: 12345 with 2 decimals gives the nearest double to 123.45.
  return static_cast<double>(value) / static_cast<double>(OvraPowerOfTen(decimals));
}

std::string ConvertOvraFixValueToStr(int decimals, bool fixedFormat, int64_t value, const TFormatSettings& fs) {
  double v = ConvertOvraFixValueToFloat(decimals, value);
  if (!fixedFormat) {
    // Without fixed format the G15 text is used and its '.' is replaced by the separator of fs.
    std::string s = FloatToStrG15(v);
    for (char& c : s)
      if (c == '.') c = fs.DecimalSeparator;
    return s;
  }
  // Fixed notation keeps 12 significant digits; only fields wider than 4
  // bytes can hold more.
  uint64_t magnitude = value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint64_t unit = 1;
  while (magnitude / unit >= 1000000000000ull) unit *= 10;
  // Rounds half up at the unit. Example: 1234567890123456 reaches a unit of 10000 (123456789012 is
  // below 10^12). The remainder 3456 is below 5000, so it becomes 1234567890120000.
  if (unit > 1) magnitude = (magnitude / unit + (magnitude % unit >= unit / 2 ? 1 : 0)) * unit;
  return FixedText(magnitude, value < 0, decimals, fs.DecimalSeparator);
}

int64_t ConvertFloatToOvraFixValue(int decimals, int byteWidth, bool isSigned, double x) {
  if (decimals < 0 || decimals > kMaxOvraDecimals)
    throw EOvraError(Format("ConvertFloatToOvraFixValue: %d are too much Decimals", {decimals}));
  CheckByteWidth("ConvertFloatToOvraFixValue", byteWidth);
  // nearbyint rounds in the current mode, which by default sends ties to even: 2.5 with 0 decimals
  // gives 2. An infinity gets past the NaN check and fails on the range checks below.
  double s = std::nearbyint(x * static_cast<double>(kPowersOfTen[decimals]));
  if (std::isnan(s)) throw EOvraError(Format("ConvertFloatToOvraFixValue: %g is no valid Number", {x}));
  int64_t largest = FieldLargest(byteWidth, isSigned);
  int64_t smallest = FieldSmallest(byteWidth, isSigned);
  // Compare in the integer domain once s fits 64 bits: in floating point the
  // limits of 7- and 8-byte fields are not exact.
  if (s >= kTwoPow63 || (s > -kTwoPow63 && static_cast<int64_t>(s) > largest))
    throw EOvraError(Format("ConvertFloatToOvraFixValue: %g is greater then %g", {s, static_cast<double>(largest)}));
  // -2^63 itself is rejected here although int64 holds it, since the smallest field value is never
  // below -(2^63-1).
  if (s <= -kTwoPow63 || static_cast<int64_t>(s) < smallest)
    throw EOvraError(Format("ConvertFloatToOvraFixValue: %g is less then %g", {s, static_cast<double>(smallest)}));
  return static_cast<int64_t>(s);
}

int64_t ConvertStrToOvraValue(const std::string& text, int decimals, int byteWidth, bool isSigned,
                              const TFormatSettings& fs) {
  double v;
  try {
    // A parse failure is replaced by one message that names the text, while range errors from the
    // conversion pass through unchanged.
    v = StrToFloatEx(text, fs);
  } catch (const EOvraError&) {
    throw EOvraError("ConvertStrToOvraValue: \"" + text + "\" is no valid Number!");
  }
  return ConvertFloatToOvraFixValue(decimals, byteWidth, isSigned, v);
}

// --- device dates ----------------------------------------------------------

uint32_t ConvertFloatToOvraTime(TDateTime t) {
  if (!std::isfinite(t)) throw EOvraError(Format("ConvertFloatToOvraTime: %g is no valid Time", {t}));
  // Before 30.12.1899 the time of day counts away from zero, so its size is
  // the time of day in either direction.
  return static_cast<uint32_t>(std::nearbyint(std::fabs(t - std::trunc(t)) * 86400.0));
}

uint32_t ConvertFloatToOvraDate(TDateTime t) {
  if (std::isnan(t)) throw EOvraError(Format("ConvertFloatToOvraDate: %g is no valid Date", {t}));
  double d = std::trunc(t);
  // A day below 1, a pure time of day, is kept at 0 and gives 0, which the date texts show as
  // "---". Days from 1 up to the day before kOvraEpochDay turn negative and raise.
  if (d >= 1) d -= kOvraEpochDay;
  if (d < 0) throw EOvraError("ConvertFloatToOvraDate: Date < 01.01.2000");
  d *= 86400.0;
  if (d > kOvraMaxSeconds) throw EOvraError("ConvertFloatToOvraDate: Date to big");
  return static_cast<uint32_t>(d);
}

uint32_t ConvertFloatToOvraDateTime(TDateTime t) {
  // The sum is made in 64 bits, so it cannot wrap before the check.
  uint64_t s = uint64_t(ConvertFloatToOvraDate(t)) + ConvertFloatToOvraTime(t);
  // The date alone may fit while its time of day carries it past the end.
  if (s > kOvraMaxSeconds) throw EOvraError("ConvertFloatToOvraDateTime: Date to big");
  return static_cast<uint32_t>(s);
}

uint32_t ConvertStrToOvraTime(const std::string& text, const TFormatSettings& fs) {
  TDateTime t;
  // The text is trimmed before parsing, while the message shows it as given.
  if (!TryStrToTime(Trim(text), fs, t)) throw EOvraError("ConvertStrToOvraTime: \"" + text + "\" is no valid Time!");
  return ConvertFloatToOvraTime(t);
}

uint32_t ConvertStrToOvraDate(const std::string& text, const TFormatSettings& fs) {
  TDateTime t;
  if (!TryStrToDate(Trim(text), fs, t)) throw EOvraError("ConvertStrToOvraDate: \"" + text + "\" is no valid Date!");
  return ConvertFloatToOvraDate(t);
}

uint32_t ConvertStrToOvraDateTime(const std::string& text, const TFormatSettings& fs) {
  TDateTime t;
  if (!TryStrToDateTime(Trim(text), fs, t))
    throw EOvraError("ConvertStrToOvraDateTime: \"" + text + "\" is no valid Date Time!");
  return ConvertFloatToOvraDateTime(t);
}

// Example: 90000 seconds keeps 3600, which is 1/24 of a day.
TDateTime OvraTimeToCalendar(uint32_t seconds) { return (seconds % 86400) / 86400.0; }
// Integer division drops the time of day before the epoch day is added.
TDateTime OvraDateToCalendar(uint32_t seconds) { return static_cast<double>(seconds / 86400 + kOvraEpochDay); }
TDateTime OvraDateTimeToCalendar(uint32_t seconds) { return seconds / 86400.0 + kOvraEpochDay; }

std::string OvraTimeToStr(uint32_t seconds, const TFormatSettings& fs) {
  return TimeToStr(OvraTimeToCalendar(seconds), fs);
}

std::string OvraDateToStr(uint32_t seconds, const TFormatSettings& fs) {
  // 0 means no date and shows "---"; for a time alone, 0 is midnight and is printed.
  if (seconds == 0) return "---";
  return DateToStr(OvraDateToCalendar(seconds), fs);
}

std::string OvraDateTimeToStr(uint32_t seconds, const TFormatSettings& fs) {
  if (seconds == 0) return "---";
  return DateToStr(OvraDateToCalendar(seconds), fs) + "  " + TimeToStr(OvraTimeToCalendar(seconds), fs);
}

// --- time spans ------------------------------------------------------------

std::string TimeSpanToStr(int32_t seconds) {
  // Widened to 64 bits so negating the lowest int32 cannot overflow.
  int64_t v = seconds;
  bool negative = v < 0;
  if (negative) v = -v;
  int64_t days = v / 86400, hours = v % 86400 / 3600, minutes = v % 3600 / 60, secs = v % 60;
  std::string s;
  // Once a larger unit has been written, every smaller one uses a two-digit format. Example: 90061
  // gives 1 day, 1 hour, 1 minute and 1 second, with everything after the day two-digit. 61 writes
  // the minute with %d and the seconds with %2.2d.
  if (days > 0) s += Format("%dd ", {days});
  if (!s.empty()) s += Format("%2.2dh ", {hours});
  else if (hours > 0) s += Format("%dh ", {hours});
  if (!s.empty()) s += Format("%2.2dm ", {minutes});
  else if (minutes > 0) s += Format("%dm ", {minutes});
  s += Format(s.empty() ? "%ds" : "%2.2ds", {secs});
  return negative ? "-" + s : s;
}

int32_t StrToTimeSpan(const std::string& text) {
  std::string s = LowerAscii(Trim(text));
  bool negative = false;
  size_t minus = s.find('-');
  // Only blanks may come before the minus sign.
  if (minus != std::string::npos) {
    if (!Trim(std::string_view(s).substr(0, minus)).empty()) throw EOvraError("Illegal Character");
    negative = true;
    s.erase(0, minus + 1);
  }
  static constexpr struct {
    char unit;
    int64_t seconds;
  } kUnits[] = {{'d', 86400}, {'h', 3600}, {'m', 60}, {'s', 1}};
  int64_t total = 0;
  // The units are searched in the order d, h, m, s, each once, and the text before each unit goes
  // through StrToIntEx. Example: "1d 2h" gives 86400 + 7200 = 93600. "30" without a unit is left
  // over and raises.
  for (const auto& u : kUnits) {
    size_t p = s.find(u.unit);
    if (p == std::string::npos) continue;
    total += int64_t(StrToIntEx(s.substr(0, p))) * u.seconds;
    s.erase(0, p + 1);
  }
  if (!Trim(s).empty()) throw EOvraError("Illegal Character");
  if (negative) total = -total;
  // The range is symmetric, ±2147483647.
  if (total > std::numeric_limits<int32_t>::max() || total < -int64_t(std::numeric_limits<int32_t>::max()))
    throw EOvraError("StrToTimeSpan: \"" + text + "\" is out of Range");
  return static_cast<int32_t>(total);
}

std::string BoolToYesNo(bool value) { return GetLibText(value ? lib::Yes : lib::No); }

std::string BitGroupsToStr(uint32_t value, uint32_t mask) {
  // With mask 0 the low 15 bits are shown as one decimal number. Otherwise bits 16 to 19 give the
  // bit count (0 means 15), and a set low bit n closes a group after bit n. Example: mask
  // (8<<16)|0x10 with value 0xA5 yields the groups 1010 and 0101, written with "%2.2d" as 10 and
  // 05, joined by " - ".
  if (mask == 0) return std::to_string(value & 0x7FFF);
  int bits = static_cast<int>((mask >> 16) & 15);
  if (bits == 0) bits = 15;
  std::string s;
  uint32_t group = 0;
  int groupBits = 0;
  for (int n = bits - 1; n >= 0; --n) {
    group = (group << 1) | ((value >> n) & 1);
    ++groupBits;
    if (((mask >> n) & 1) == 0 && n > 0) continue;
    // The pad width follows the group's size. A group that covers all bits is written unpadded.
    const char* fmt = groupBits == bits ? "%d"
                      : groupBits <= 3  ? "%1.1d"
                      : groupBits <= 6  ? "%2.2d"
                      : groupBits <= 9  ? "%3.3d"
                      : groupBits <= 13 ? "%4.4d"
                                        : "%5.5d";
    if (!s.empty()) s += " - ";
    s += Format(fmt, {group});
    group = 0;
    groupBits = 0;
  }
  return s;
}

// --- tolerant parsing ------------------------------------------------------

int32_t StrToIntEx(const std::string& text) {
  std::string s;
  // Spaces are removed everywhere, not only at the ends. Hex is written as "0x…", "$…" or "…h",
  // decimal as "…d", binary as "…b" with at most 32 digits. Example: "ffh" gives 255 and "101b"
  // gives 5. A text starting with "$" skips the suffix checks, so "$1b" is hex 27, while "1d" is
  // decimal 1.
  for (char c : LowerAscii(Trim(text)))
    if (c != ' ') s += c;
  if (s.empty()) throw EConvertError("No characters to convert");
  if (s.size() > 2 && s.starts_with("0x")) s = "$" + s.substr(2);
  if (s[0] != '$') {
    if (s.back() == 'h') {
      s.pop_back();
      s.insert(0, 1, '$');
    } else if (s.back() == 'd') {
      s.pop_back();
    } else if (s.back() == 'b') {
      s.pop_back();
      // Read from the last digit (bit 0) towards the first.
      if (s.empty() || s.size() > 32) throw EConvertError(text + " is an illegal Integer Value");
      uint32_t v = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        char c = s[s.size() - 1 - i];
        if (c == '1') v |= uint32_t(1) << i;
        else if (c != '0') throw EConvertError(std::string(1, c) + " is an illegal binary character");
      }
      // Bit 31 may be set, so 32 ones give -1.
      return static_cast<int32_t>(v);
    }
  }
  int64_t v;
  if (!ParseInteger(s, 32, v)) throw EConvertError(text + " is an illegal Integer Value");
  return static_cast<int32_t>(v);
}

int64_t StrToInt64Ex(const std::string& text) {
  // Unlike StrToIntEx, inner spaces are kept and there is no binary form.
  std::string s = LowerAscii(Trim(text));
  if (s.empty()) throw EConvertError("No characters to convert");
  if (s.size() > 2 && s.starts_with("0x")) s = "$" + s.substr(2);
  if (s[0] != '$') {
    if (s.back() == 'h') {
      s.pop_back();
      s.insert(0, 1, '$');
    } else if (s.back() == 'd') {
      s.pop_back();
    }
  }
  int64_t v;
  if (!ParseInteger(s, 64, v)) throw EConvertError(text + " is an illegal Integer Value");
  return v;
}

double StrToFloatEx(const std::string& text, const TFormatSettings& fs) {
  std::string s = LowerAscii(Trim(text));
  if (s.empty()) throw EConvertError("No characters to convert");
  // Integer notations go to the integer parsers, and "b" goes to the 32-bit one. Lowercasing lets
  // "1E5" pass with the lowercase 'e' that ParseDecimal takes.
  if (s[0] == '$' || s.back() == 'd' || s.back() == 'h' || (s.size() > 2 && s.starts_with("0x")))
    return static_cast<double>(StrToInt64Ex(text));
  if (s.back() == 'b') return StrToIntEx(text);
  // Both "." and "," are taken as the decimal separator, whatever the user's
  // form: numbers are pasted from everywhere. Thousands separators are
  // therefore not accepted.
  for (char& c : s)
    if (c == ',' || c == fs.DecimalSeparator) c = '.';
  double v;
  if (!ParseDecimal(s, v)) throw EConvertError(text + " is an illegal Float Value");
  return v;
}

int32_t StrToIntExDef(const std::string& text, int32_t def) {
  try {
    // Any EOvraError answers def.
    return StrToIntEx(text);
  } catch (const EOvraError&) {
    return def;
  }
}

double StrToFloatExDef(const std::string& text, double def, const TFormatSettings& fs) {
  try {
    return StrToFloatEx(text, fs);
  } catch (const EOvraError&) {
    return def;
  }
}

int32_t EnsureRangeInt(int32_t value, int32_t low, int32_t high) {
  // low is checked first, so with high below low every value below low gives low.
  return value < low ? low : value > high ? high : value;
}

int64_t EnsureRangeInt64(int64_t value, int64_t low, int64_t high) {
  return value < low ? low : value > high ? high : value;
}

// --- fields and small parsers ----------------------------------------------

int GetFieldCount(std::string_view delimiters, std::string_view text) {
  // The count is the number of delimiters plus 1, so the empty text has 1 field and "a;b;" has 3.
  int n = 1;
  for (char c : text)
    if (delimiters.find(c) != std::string_view::npos) ++n;
  return n;
}

std::string GetField(std::string_view delimiters, std::string_view text, int index) {
  // The index is 0-based, a missing field gives empty text, and fields are trimmed. Example:
  // GetField(";", "a; b ;c", 1) gives "b".
  if (index < 0) return {};
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    size_t p = text.find_first_of(delimiters, start);
    if (p == std::string_view::npos) return {};
    start = p + 1;
  }
  size_t end = text.find_first_of(delimiters, start);
  return Trim(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

TComSettings ParseComSettings(const std::string& text) {
  std::string s = UpperAscii(Trim(text));
  auto fail = [&]() { return EOvraError("Illegal COM-Settings: \"" + s + "\""); };
  // After "COM" come 1 or 2 digits, and the port is answered 0-based. The first rate of kBaudrates
  // followed by " BAUD" in the text wins. Example: "com3: 19200 baud" gives port 2 at 19200.
  // "COM0" fails because the first digit must be 1 to 9.
  size_t p = s.find("COM");
  if (p == std::string::npos) throw fail();
  p += 3;
  if (p >= s.size() || s[p] < '1' || s[p] > '9') throw fail();
  int port = s[p] - '0';
  if (p + 1 < s.size() && s[p + 1] >= '0' && s[p + 1] <= '9') port = port * 10 + (s[p + 1] - '0');
  static constexpr int kBaudrates[] = {9600, 19200, 38400, 57600, 115200, 460800};
  for (int baud : kBaudrates)
    if (s.find(std::to_string(baud) + " BAUD") != std::string::npos) return {port - 1, baud};
  throw fail();
}

std::string FirmwareFileBaseName(const std::string& versionText) {
  // Characters 1 to 8 hold the name, 10 and 11 the version, 13 and 14 the revision, and spaces in
  // the name become '_'. Example: "ABC      03.07" gives "ABC_V03_R07", or "ABC_P03_R07" with a
  // '*' in place of the '.'.
  std::string name = Trim(Copy(versionText, 1, 8));
  int version = StrToIntExDef(std::string(Copy(versionText, 10, 2)), -1);
  int revision = StrToIntExDef(std::string(Copy(versionText, 13, 2)), -1);
  if (name.empty() || version < 0 || revision < 0) return {};
  for (char& c : name)
    if (c == ' ') c = '_';
  // A "*" at character 12 marks a prototype firmware.
  bool prototype = versionText.size() >= 12 && versionText[11] == '*';
  return Format(prototype ? "%s_P%2.2d_R%2.2d" : "%s_V%2.2d_R%2.2d", {name, version, revision});
}

void SortStrings(std::vector<std::string>& list,
                 const std::function<bool(const std::string&, const std::string&)>& before) {
  std::vector<std::string> sorted;
  sorted.reserve(list.size());
  for (const std::string& item : list) {
    size_t j = 0;
    while (j < sorted.size() && !before(item, sorted[j])) ++j;
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(j), item);
  }
  list = std::move(sorted);
}

} // namespace plova
