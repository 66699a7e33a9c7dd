/*
 * Formats calendar values as short-date and time texts and parses them back, taking field order
 * and separators from the TFormatSettings each call receives. Output decodes the value into parts
 * and prints zero-padded fields. Input trims blanks, splits on the separator and reads each field
 * as a short digit run. The numbers then go to the calendar encoders, which reject impossible
 * dates and times. The Str forms wrap the Try forms and throw EConvertError carrying the text.
 */
#include "base/DateTimeFormat.h"

#include "base/Errors.h"

#include <cstdio>
#include <vector>

namespace plova {

namespace {

// Every byte up to the space, control characters included, is a blank; bytes above 127 are not,
// since the test uses the unsigned value.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A run of 1 … maxDigits decimal digits and nothing else.
bool ReadNumber(std::string_view s, size_t maxDigits, int& value) {
  // A limit of 2 digits caps the value at 99 and 4 at 9999, so the sum cannot overflow an int; an
  // empty field, a sign or a blank fails.
  if (s.empty() || s.size() > maxDigits) return false;
  value = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Every separator starts a further part, so "1..2" gives three parts with an empty middle one and
// an empty text gives one empty part; ReadNumber later rejects empty parts.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    size_t p = s.find(sep);
    parts.push_back(s.substr(0, p));
    if (p == std::string_view::npos) return parts;
    s.remove_prefix(p + 1);
  }
}

// Positions of day, month and year in the short date; unknown orders fall
// back to day-month-year.
void DateOrder(const TFormatSettings& fs, int& dayPos, int& monthPos, int& yearPos) {
  if (fs.DateOrder == "mdy") {
    monthPos = 0, dayPos = 1, yearPos = 2;
  } else if (fs.DateOrder == "ymd") {
    yearPos = 0, monthPos = 1, dayPos = 2;
  } else {
    dayPos = 0, monthPos = 1, yearPos = 2;
  }
}

} // namespace

std::string DateToStr(TDateTime t, const TFormatSettings& fs) {
  TDateTimeParts p = DecodeDateTime(t);
  int dayPos, monthPos, yearPos;
  DateOrder(fs, dayPos, monthPos, yearPos);
  // Each field is printed into the slot of its position, so field[0] to field[2] already stand in
  // display order; 8 bytes leave room for the longest field and its terminator.
  char field[3][8];
  std::snprintf(field[dayPos], sizeof field[0], "%02d", p.Day);
  std::snprintf(field[monthPos], sizeof field[0], "%02d", p.Month);
  std::snprintf(field[yearPos], sizeof field[0], "%04d", p.Year);
  std::string s = field[0];
  s += fs.DateSeparator;
  s += field[1];
  s += fs.DateSeparator;
  s += field[2];
  return s;
}

std::string TimeToStr(TDateTime t, const TFormatSettings& fs) {
  TDateTimeParts p = DecodeDateTime(t);
  char buf[16];
  // DecodeDateTime gives hours 0 to 23, so the text has 8 characters; the seconds are truncated,
  // so a value decoding to 12:00:59.999 prints as "12:00:59".
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", p.Hour, fs.TimeSeparator, p.Minute, fs.TimeSeparator,
                p.Second);
  return buf;
}

std::string DateTimeToStr(TDateTime t, const TFormatSettings& fs) {
  return DateToStr(t, fs) + " " + TimeToStr(t, fs);
}

bool TryStrToDate(std::string_view text, const TFormatSettings& fs, TDateTime& result) {
  std::vector<std::string_view> parts = Split(TrimView(text), fs.DateSeparator);
  if (parts.size() != 3) return false;
  int dayPos, monthPos, yearPos;
  DateOrder(fs, dayPos, monthPos, yearPos);
  int day, month, year;
  if (!ReadNumber(parts[dayPos], 2, day) || !ReadNumber(parts[monthPos], 2, month) ||
      !ReadNumber(parts[yearPos], 4, year))
    return false;
  // Only a one- or two-digit year field is lifted into 2000 to 2099: "24" becomes 2024, while
  // "0024" stays year 24.
  if (parts[yearPos].size() <= 2) year += 2000;
  return TryEncodeDate(year, month, day, result);
}

bool TryStrToTime(std::string_view text, const TFormatSettings& fs, TDateTime& result) {
  text = TrimView(text);
  int ms = 0;
  size_t frac = text.find('.');
  // The decimal separator of fs is tried only when it differs from the time separator; otherwise
  // "12:30" would be cut into 12 with a fraction of 30.
  if (frac == std::string_view::npos && fs.DecimalSeparator != fs.TimeSeparator) frac = text.find(fs.DecimalSeparator);
  if (frac != std::string_view::npos) {
    std::string_view digits = text.substr(frac + 1);
    if (!ReadNumber(digits, 3, ms)) return false;
    for (size_t n = digits.size(); n < 3; ++n) ms *= 10;  // ".5" is 500 ms
    text = text.substr(0, frac);
  }
  std::vector<std::string_view> parts = Split(text, fs.TimeSeparator);
  if (parts.size() < 2 || parts.size() > 3) return false;
  // A fraction belongs to the seconds only.
  if (frac != std::string_view::npos && parts.size() != 3) return false;
  int hour, minute, second = 0;
  // The seconds stay 0 for the "h:mm" form.
  if (!ReadNumber(parts[0], 2, hour) || !ReadNumber(parts[1], 2, minute)) return false;
  if (parts.size() == 3 && !ReadNumber(parts[2], 2, second)) return false;
  return TryEncodeTime(hour, minute, second, ms, result);
}

bool TryStrToDateTime(std::string_view text, const TFormatSettings& fs, TDateTime& result) {
  text = TrimView(text);
  // gap ends up at the first blank; the outer blanks are already trimmed, so a gap short of the
  // end means a time follows, and TryStrToTime trims the blanks left before it.
  size_t gap = 0;
  while (gap < text.size() && !IsBlank(text[gap])) ++gap;
  TDateTime date, time = 0;
  // Without a blank the date form wins, so "1.2.24" is a date; anything else is tried as a time
  // alone, e.g. "12:30" gives 0.5208 (12.5 of 24 hours).
  if (gap == text.size()) {
    if (TryStrToDate(text, fs, date)) {
      result = date;
      return true;
    }
    return TryStrToTime(text, fs, result);
  }
  if (!TryStrToDate(text.substr(0, gap), fs, date) || !TryStrToTime(text.substr(gap), fs, time)) return false;
  // Before 30.12.1899 the time of day counts away from zero.
  result = date >= 0 ? date + time : date - time;
  return true;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& fs) {
  TDateTime t;
  // The message quotes the text as given, surrounding blanks included.
  if (!TryStrToDate(text, fs, t)) throw EConvertError("'" + std::string(text) + "' is not a valid date");
  return t;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& fs) {
  TDateTime t;
  if (!TryStrToTime(text, fs, t)) throw EConvertError("'" + std::string(text) + "' is not a valid time");
  return t;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs) {
  TDateTime t;
  if (!TryStrToDateTime(text, fs, t)) throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
  return t;
}

} // namespace plova
