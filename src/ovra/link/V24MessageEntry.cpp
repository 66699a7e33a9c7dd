/*
 * Turns the text a service engineer types for a hand-sent frame into a message number and request
 * bytes, raising EOvraError on entries it cannot use. Every number goes through ReadValue, which
 * tries a 32-bit reading first and then a 64-bit one limited to INT32_MIN … UINT32_MAX. ParseData
 * then cuts each value into its 1, 2 or 4 low bytes.
 */
#include "ovra/link/V24MessageEntry.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"

#include <optional>

namespace plova {

namespace {

// A whole value, or nothing when the text is no number; 4-byte values up to
// 0xFFFFFFFF are read beyond the signed range.
std::optional<int64_t> ReadValue(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::optional<int64_t> value;
  // When the 32-bit reading goes through, its value is the answer; an EConvertError from it falls
  // through to the wider reading.
  if (IgnoreFailure<EConvertError>("not a 32-bit number: try the wider reading",
                                   [&] { value = StrToIntEx(text); }))
    return value;
  IgnoreFailure<EConvertError>("no number at all answers nothing", [&] {
    const int64_t v = StrToInt64Ex(text);
    // Values outside this range leave value empty, so the caller sees no number.
    if (v >= INT32_MIN && v <= static_cast<int64_t>(UINT32_MAX)) value = v;
  });
  return value;
}

} // namespace

uint8_t TOvraV24MessageEntry::ParseNumber(const std::string& text) {
  auto v = ReadValue(Trim(text));
  // A value that reads but lies outside 0 … 255 is refused like text that is no number.
  if (!v || *v < 0 || *v > 255) throw EOvraError("Die Nachrichtennummer ist ung\xFCltig.");
  return static_cast<uint8_t>(*v);
}

std::vector<uint8_t> TOvraV24MessageEntry::ParseData(const std::vector<std::string>& lines) {
  std::vector<uint8_t> data;
  for (const std::string& raw : lines) {
    std::string line = Trim(raw);
    if (line.empty()) continue;
    std::string valueText = line;
    int size = 1;
    // The text before the colon is the value and the text after it the size; a line without a
    // colon is a one-byte value.
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      valueText = Trim(line.substr(0, colon));
      auto s = ReadValue(Trim(line.substr(colon + 1)));
      if (!s || (*s != 1 && *s != 2 && *s != 4))
        throw EOvraError(Format("Ung\xFCltige Datengr\xF6\xDF" "e in %s, nur 1,2 und 4 erlaubt.", {line}));
      size = static_cast<int>(*s);
    }
    auto v = ReadValue(valueText);
    if (!v) throw EOvraError(Format("Ung\xFCltige Datenangabe in %s.", {line}));
    // Negative values keep their two's-complement bits, so "-1:2" gives FF FF.
    uint32_t bits = static_cast<uint32_t>(*v);
    // Little-endian and not range-checked: "0x1234:2" appends 34 12, and "300" with size 1 appends
    // only the low byte 2C.
    for (int i = 0; i < size; ++i) data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    // Checked after each line's bytes were appended, so the line that crosses the limit is the one
    // named by the error.
    if (static_cast<int>(data.size()) > kMaxData) throw EOvraError("Zuviele Daten angegeben, max 255.");
  }
  return data;
}

std::vector<char> TOvraV24MessageEntry::Addresses() {
  std::vector<char> a{'+', '-'};
  for (char c = 'a'; c <= 'z'; ++c) a.push_back(c);
  // Two signs and 26 letters, 28 addresses in all.
  return a;
}

} // namespace plova
