#pragma once
// Conversions that every device service and every view rests on: typed
// access to device message payloads (binary little-endian and ASCII hex),
// the device's fixed-point values and clock format, time-span texts and the
// tolerant number parsers used for user and device input.
//
// Texts are Latin-1 bytes. Functions that show or read numbers and dates in
// the user's form take the TFormatSettings to use; nothing here reads a
// global locale.

#include "base/DateTime.h"
#include "base/FormatSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plova {

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

// Without the blanks and control characters at either end, as user input
// and device texts bring them.
std::string Trim(std::string_view s);
// Without the blanks and zero bytes that pad a device's fixed-width text
// field at its end.
std::string TrimPadding(std::string_view s);
// Only ASCII letters change: number suffixes and keywords are ASCII, and
// other Latin-1 bytes must stay as they are.
std::string LowerAscii(std::string s);
std::string UpperAscii(std::string s);

// ---------------------------------------------------------------------------
// Payload views
// ---------------------------------------------------------------------------

// Read-only view of a received or built payload. Converts from any contiguous
// container of bytes or chars (std::string, std::vector<uint8_t>, std::span).
// Every access through it is bounds-checked: a device answer shorter than its
// decoder expects ends in an EOvraError, never in a read past the bytes that
// arrived.
class TPayloadView {
public:
  TPayloadView(const void* data, size_t size) : FData(static_cast<const uint8_t*>(data)), FSize(size) {}
  // Char arrays are left out on purpose: a string literal would bring its
  // terminating 0 byte into the payload.
  template <std::ranges::contiguous_range R>
    requires(sizeof(std::ranges::range_value_t<R>) == 1 &&
             !(std::is_array_v<R> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<R>>, char>))
  TPayloadView(const R& r)
      : FData(reinterpret_cast<const uint8_t*>(std::ranges::data(r))), FSize(std::ranges::size(r)) {}

  const uint8_t* Data() const { return FData; }
  size_t Size() const { return FSize; }

private:
  const uint8_t* FData;
  size_t FSize;
};

// Writable view of a payload being built; the caller sizes the buffer first.
class TPayloadBuffer {
public:
  TPayloadBuffer(void* data, size_t size) : FData(static_cast<uint8_t*>(data)), FSize(size) {}
  template <std::ranges::contiguous_range R>
    requires(sizeof(std::ranges::range_value_t<R>) == 1 && std::ranges::borrowed_range<R> &&
             !std::is_const_v<std::remove_reference_t<std::ranges::range_reference_t<R>>>)
  TPayloadBuffer(R&& r) : FData(reinterpret_cast<uint8_t*>(std::ranges::data(r))), FSize(std::ranges::size(r)) {}

  uint8_t* Data() const { return FData; }
  size_t Size() const { return FSize; }

private:
  uint8_t* FData;
  size_t FSize;
};

// ---------------------------------------------------------------------------
// Binary little-endian payload access
// ---------------------------------------------------------------------------
uint8_t GetByte(TPayloadView buf, size_t offset, size_t* next = nullptr);
int8_t GetShortInt(TPayloadView buf, size_t offset, size_t* next = nullptr);
char GetChar(TPayloadView buf, size_t offset, size_t* next = nullptr);
uint16_t GetWord(TPayloadView buf, size_t offset, size_t* next = nullptr);
int16_t GetSmallInt(TPayloadView buf, size_t offset, size_t* next = nullptr);
uint32_t GetLongWord(TPayloadView buf, size_t offset, size_t* next = nullptr);
int32_t GetInteger(TPayloadView buf, size_t offset, size_t* next = nullptr);
// The 8-byte slot of a double also carries signed 64-bit integers.
int64_t GetInt64(TPayloadView buf, size_t offset, size_t* next = nullptr);
float GetSingle(TPayloadView buf, size_t offset, size_t* next = nullptr);
double GetDouble(TPayloadView buf, size_t offset, size_t* next = nullptr);
// Fixed-length text field of count bytes: the characters up to the first 0
// byte or all count characters. The whole field must lie in the buffer, and
// the cursor moves past all count bytes.
std::string GetText(TPayloadView buf, size_t offset, size_t count, size_t* next = nullptr);

// Writers return the offset just past the bytes written.
size_t SetByte(uint8_t value, TPayloadBuffer buf, size_t offset);
size_t SetShortInt(int8_t value, TPayloadBuffer buf, size_t offset);
size_t SetChar(char value, TPayloadBuffer buf, size_t offset);
size_t SetWord(uint16_t value, TPayloadBuffer buf, size_t offset);
size_t SetSmallInt(int16_t value, TPayloadBuffer buf, size_t offset);
size_t SetLongWord(uint32_t value, TPayloadBuffer buf, size_t offset);
size_t SetInteger(int32_t value, TPayloadBuffer buf, size_t offset);
size_t SetInt64(int64_t value, TPayloadBuffer buf, size_t offset);
size_t SetSingle(float value, TPayloadBuffer buf, size_t offset);
size_t SetDouble(double value, TPayloadBuffer buf, size_t offset);
// The text's characters, cut at count, then 0 bytes up to count.
size_t SetText(std::string_view text, TPayloadBuffer buf, size_t offset, size_t count);

// ---------------------------------------------------------------------------
// ASCII hex payload access: two digits per byte, most significant digit
// first; read digits may be of either case, written digits are lower case.
// Offsets count characters.
// ---------------------------------------------------------------------------
uint8_t GetHexByte(TPayloadView buf, size_t offset, size_t* next = nullptr);
uint16_t GetHexWord(TPayloadView buf, size_t offset, size_t* next = nullptr);
uint32_t GetHexLongWord(TPayloadView buf, size_t offset, size_t* next = nullptr);
size_t SetHexByte(uint8_t value, TPayloadBuffer buf, size_t offset);
size_t SetHexWord(uint16_t value, TPayloadBuffer buf, size_t offset);
size_t SetHexLongWord(uint32_t value, TPayloadBuffer buf, size_t offset);

// '0'-'9', 'a'-'f', 'A'-'F' → 0 … 15; anything else raises
// "HexCharToInt: %c ist no valid Hexchar".
int HexCharToInt(char ch);
// 0 … 15 → '0'-'9', 'a'-'f'; anything else raises "IntToHexChar: %d out of Range 0..15".
char IntToHexChar(int n);

// ---------------------------------------------------------------------------
// Bits, numbered from 0 (least significant)
// ---------------------------------------------------------------------------
uint32_t SetBit(uint32_t value, int bit, bool on);
bool IsBitSet(uint32_t value, int bit);
// Bit (bit mod 8) of byte offset + bit div 8.
bool IsBitSetInBuffer(size_t bit, TPayloadView buf, size_t offset);

// ---------------------------------------------------------------------------
// Device fixed values: value × 10^decimals in a signed 64-bit integer,
// decimals 0 … 8; the range follows from the byte width of the device field
// and its signedness (signed ranges are symmetric: 2 bytes give ±32767).
// ---------------------------------------------------------------------------
constexpr int kMaxOvraDecimals = 8;

// 10^decimals for 0 … 8; raises "Error: Too much Decimals" otherwise.
int64_t OvraPowerOfTen(int decimals);

// Largest and smallest fixed value of a device field of byteWidth bytes
// (1 … 8). An unsigned 8-byte field is limited to what 64 signed bits hold.
double OvraFieldLargest(int byteWidth, bool isSigned);
double OvraFieldSmallest(int byteWidth, bool isSigned);

double ConvertOvraFixValueToFloat(int decimals, int64_t value);
// Fixed notation with exactly decimals digits (12 significant digits) when
// fixedFormat is set, else the shortest general notation (up to 15
// significant digits); with the decimal separator of fs.
std::string ConvertOvraFixValueToStr(int decimals, bool fixedFormat, int64_t value, const TFormatSettings& fs);
// x × 10^decimals rounded half to even; raises when it leaves the field's
// range. The numbers in the messages are scaled values.
int64_t ConvertFloatToOvraFixValue(int decimals, int byteWidth, bool isSigned, double x);
// Parses text with StrToFloatEx, then as ConvertFloatToOvraFixValue.
int64_t ConvertStrToOvraValue(const std::string& text, int decimals, int byteWidth, bool isSigned,
                              const TFormatSettings& fs);

// ---------------------------------------------------------------------------
// Device dates and times: unsigned 32-bit seconds since 01.01.2000 00:00:00,
// no time zone; 0 means "no date". The largest value produced is 2147483647.
// ---------------------------------------------------------------------------
constexpr uint32_t kOvraMaxSeconds = 2147483647u;

uint32_t ConvertFloatToOvraTime(TDateTime t);
uint32_t ConvertFloatToOvraDate(TDateTime t);
uint32_t ConvertFloatToOvraDateTime(TDateTime t);

uint32_t ConvertStrToOvraTime(const std::string& text, const TFormatSettings& fs);
uint32_t ConvertStrToOvraDate(const std::string& text, const TFormatSettings& fs);
uint32_t ConvertStrToOvraDateTime(const std::string& text, const TFormatSettings& fs);

TDateTime OvraTimeToCalendar(uint32_t seconds);
TDateTime OvraDateToCalendar(uint32_t seconds);
TDateTime OvraDateTimeToCalendar(uint32_t seconds);

std::string OvraTimeToStr(uint32_t seconds, const TFormatSettings& fs);
// "---" for 0.
std::string OvraDateToStr(uint32_t seconds, const TFormatSettings& fs);
// "---" for 0, else the short date, two blanks and the time.
std::string OvraDateTimeToStr(uint32_t seconds, const TFormatSettings& fs);

// ---------------------------------------------------------------------------
// Time spans: signed seconds shown as "1d 01h 01m 01s", "1m 01s", "-5s".
// ---------------------------------------------------------------------------
std::string TimeSpanToStr(int32_t seconds);
// Reads "3d 5h 10m 12s", "4h", "3d 12m", "- 4h"; units in the order d, h, m,
// s, each optional. Raises "Illegal Character" for stray text.
int32_t StrToTimeSpan(const std::string& text);

// The language texts for yes and no.
std::string BoolToYesNo(bool value);

// Digit codes of a device value: mask bits 16 … 19 give the number of bits
// (0 meaning 15), mask bit n ends a group after bit n. Mask 0 shows the low
// 15 bits in decimal.
std::string BitGroupsToStr(uint32_t value, uint32_t mask);

// ---------------------------------------------------------------------------
// Tolerant number parsing
// ---------------------------------------------------------------------------
// Decimal, "$1f", "0x1f", "1fh" (hex), "12d" (decimal), "101b" (binary, at
// most 32 digits); blanks anywhere are ignored ("1 000"). Raises
// EConvertError.
int32_t StrToIntEx(const std::string& text);
// As StrToIntEx for 64 bits, without blank removal and the binary form.
int64_t StrToInt64Ex(const std::string& text);
// Decimal numbers with either "." or "," as separator; "$", "0x", "h", "d"
// and "b" forms read as integers. Raises EConvertError.
double StrToFloatEx(const std::string& text, const TFormatSettings& fs);
int32_t StrToIntExDef(const std::string& text, int32_t def);
double StrToFloatExDef(const std::string& text, double def, const TFormatSettings& fs);

int32_t EnsureRangeInt(int32_t value, int32_t low, int32_t high);
int64_t EnsureRangeInt64(int64_t value, int64_t low, int64_t high);

// ---------------------------------------------------------------------------
// Fields and small parsers
// ---------------------------------------------------------------------------
// 1 + the number of delimiter characters in text.
int GetFieldCount(std::string_view delimiters, std::string_view text);
// Field number index (0-based), trimmed; empty when there is no such field.
std::string GetField(std::string_view delimiters, std::string_view text, int index);

struct TComSettings {
  int PortIndex = 0;  // 0-based: "COM3" gives 2
  int Baudrate = 0;
};
// "COM3 19200 BAUD" → {2, 19200}. Raises "Illegal COM-Settings: \"…\"" with
// the trimmed, upper-cased text.
TComSettings ParseComSettings(const std::string& text);

// "ABC DEF  01*02" → "ABC_DEF_P01_R02" (prototype), with "." at character
// 12 → "ABC_DEF_V01_R02"; empty when the version text does not fit.
std::string FirmwareFileBaseName(const std::string& versionText);

// Stable insertion sort by the predicate before(a, b): each item moves in
// front of the first earlier item it comes before. Works with predicates
// that are not strict weak orders, as some list orders are.
void SortStrings(std::vector<std::string>& list,
                 const std::function<bool(const std::string&, const std::string&)>& before);

} // namespace plova
