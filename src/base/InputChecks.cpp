#include "base/InputChecks.h"

#include "base/DataUtils.h"
#include "base/DateTimeFormat.h"
#include "base/Format.h"
#include "base/Texts.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string_view>

namespace plova {

namespace {

// Entries beyond this many fixed units are refused before scaling, so the
// scaled value always fits the 64-bit fixed form with room to spare.
constexpr double kFixGuard = 68719476736.0;  // 2^36

std::string GreaterThan(int64_t limit, int decimals) {
  return Format(GetLibText(lib::ValueTooGreat), {static_cast<long long>(limit / OvraPowerOfTen(decimals))});
}

std::string LessThan(int64_t limit, int decimals) {
  return Format(GetLibText(lib::ValueTooSmall), {static_cast<long long>(limit / OvraPowerOfTen(decimals))});
}

// A field limit handed over as a double (2^63 for the widest fields) clamped
// into int64 instead of overflowing the conversion.
int64_t ClampToInt64(double v) {
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

bool TryParseFloat(const std::string& text, const TFormatSettings& fs, double& value) {
  try {
    value = StrToFloatEx(text, fs);
    return !std::isnan(value);
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace

std::string CheckNotEmpty(const std::string& text) {
  if (Trim(text).empty()) return GetLibText(lib::EntryEmpty);
  return {};
}

std::string CheckFixValue(const std::string& text, int decimals, int64_t largest, int64_t smallest,
                          const TFormatSettings& fs) {
  if (auto msg = CheckNotEmpty(text); !msg.empty()) return msg;
  double value = 0;
  if (!TryParseFloat(text, fs, value)) return GetLibText(lib::IllegalChars);
  const int64_t scale = OvraPowerOfTen(decimals);
  const double guard = kFixGuard / static_cast<double>(scale);
  // The guard is a technical bound, not the user's: where the field's own
  // limit is tighter, that limit is the one worth telling.
  if (value > guard) return GreaterThan(std::min<int64_t>(largest, static_cast<int64_t>(kFixGuard)), decimals);
  if (value < -guard) return LessThan(std::max<int64_t>(smallest, -static_cast<int64_t>(kFixGuard)), decimals);
  // nearbyint rounds half to even in the default rounding mode, as the
  // device conversions do.
  const auto scaled = static_cast<int64_t>(std::nearbyint(value * static_cast<double>(scale)));
  if (scaled > largest) return GreaterThan(largest, decimals);
  if (scaled < smallest) return LessThan(smallest, decimals);
  return {};
}

std::string CheckFixValueForField(const std::string& text, int decimals, int byteWidth, bool isSigned,
                                  const TFormatSettings& fs) {
  return CheckFixValue(text, decimals, ClampToInt64(OvraFieldLargest(byteWidth, isSigned)),
                       ClampToInt64(OvraFieldSmallest(byteWidth, isSigned)), fs);
}

std::string CheckFloat(const std::string& text, const TFormatSettings& fs) {
  if (auto msg = CheckNotEmpty(text); !msg.empty()) return msg;
  double value = 0;
  if (!TryParseFloat(text, fs, value)) return GetLibText(lib::IllegalChars);
  return {};
}

std::string CheckTextLength(const std::string& text, int maxLength, bool allowEmpty) {
  const std::string trimmed = Trim(text);
  if (!allowEmpty && trimmed.empty()) return GetLibText(lib::EntryEmpty);
  if (static_cast<long long>(trimmed.size()) > maxLength) return Format(GetLibText(lib::TextTooLong), {maxLength});
  return {};
}

std::string CheckDateTime(const std::string& text, TDateTime upper, TDateTime lower, const TFormatSettings& fs) {
  if (auto msg = CheckNotEmpty(text); !msg.empty()) return msg;
  TDateTime entry = 0;
  if (!TryStrToDateTime(text, fs, entry)) return GetLibText(lib::InvalidDateTime);
  // A time alone (whole part 0) counts from the lower limit.
  if (std::trunc(entry) == 0) entry += lower;
  if (entry < lower) return GetLibText(lib::DateTimeBefore) + DateToStr(lower, fs);
  if (entry > upper) return GetLibText(lib::DateTimeAfter) + DateToStr(upper, fs);
  return {};
}

std::string CheckTimeSpan(const std::string& text, int32_t lower, int32_t upper) {
  if (auto msg = CheckNotEmpty(text); !msg.empty()) return msg;
  int32_t span = 0;
  try {
    span = StrToTimeSpan(text);
  } catch (const std::exception&) {
    return GetLibText(lib::InvalidTimeSpan);
  }
  if (span < lower) return Format(GetLibText(lib::TimeSpanTooSmall), {TimeSpanToStr(lower)});
  if (span > upper) return Format(GetLibText(lib::TimeSpanTooGreat), {TimeSpanToStr(upper)});
  return {};
}

} // namespace plova
