#include "base/DateTime.h"

#include "base/Errors.h"

#include <cmath>
#include <ctime>
#include <sys/time.h>

namespace plova {

bool IsLeapYear(int year) { return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return kDays[month - 1] + ((month == 2 && IsLeapYear(year)) ? 1 : 0);
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int ms) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && ms >= 0 &&
         ms < 1000;
}

namespace {
// Days from 01.01.0001 to the given date (proleptic Gregorian). Evaluated at
// compile time for the epoch, so calendar functions called from another
// file's static initialisation never see an epoch of 0.
constexpr int64_t DayCount(int year, int month, int day) {
  constexpr int kCumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int64_t y = year - 1;
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + kCumulative[month - 1];
  bool leap = (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
  if (month > 2 && leap) ++days;
  return days + day - 1;
}
constexpr int64_t kDayCount18991230 = DayCount(1899, 12, 30);
static_assert(kDayCount18991230 == 693593);
static_assert(DayCount(2000, 1, 1) - kDayCount18991230 == kOvraEpochDay);

// Day numbers of 01.01.0001 and 31.12.9999: the calendar's range.
constexpr double kFirstDay = static_cast<double>(DayCount(1, 1, 1) - kDayCount18991230);
constexpr double kLastDay = static_cast<double>(DayCount(9999, 12, 31) - kDayCount18991230);
} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (!IsValidDate(year, month, day)) return false;
  result = static_cast<double>(DayCount(year, month, day) - kDayCount18991230);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& result) {
  if (!IsValidTime(hour, minute, second, ms)) return false;
  result = ((hour * 3600 + minute * 60 + second) * 1000.0 + ms) / static_cast<double>(kMSecsPerDay);
  return true;
}

bool TryEncodeDateTime(const TDateTimeParts& p, TDateTime& result) {
  TDateTime d, t;
  if (!TryEncodeDate(p.Year, p.Month, p.Day, d) || !TryEncodeTime(p.Hour, p.Minute, p.Second, p.MilliSecond, t))
    return false;
  // Before 30.12.1899 the time of day counts away from zero.
  result = d >= 0 ? d + t : d - t;
  return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
  TDateTimeParts p{year, month, day, hour, minute, second, ms};
  TDateTime r;
  if (!TryEncodeDateTime(p, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

TDateTimeParts DecodeDateTime(TDateTime t) {
  TDateTimeParts p;
  // Values from outside (a damaged file) may lie anywhere; beyond the
  // calendar's years 1 … 9999 they have no parts, and converting them to a
  // 64-bit day number would be undefined.
  if (!std::isfinite(t) || t < kFirstDay - 1 || t > kLastDay + 1) return p;
  double whole = std::trunc(t);
  int64_t ms = std::llround(std::fabs(t - whole) * static_cast<double>(kMSecsPerDay));
  int64_t day = static_cast<int64_t>(whole);
  if (ms >= kMSecsPerDay) {
    ms -= kMSecsPerDay;
    day += (t >= 0) ? 1 : -1;
  }
  // Civil date from the day number (days since 30.12.1899), via days since
  // 01.03.0000 (Howard Hinnant's algorithm).
  int64_t z = day + kDayCount18991230 + 306;  // 01.01.0001 is day 306 after 01.03.0000
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  p.Year = static_cast<int>(y);
  p.Month = static_cast<int>(m);
  p.Day = static_cast<int>(d);
  p.Hour = static_cast<int>(ms / 3600000);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.MilliSecond = static_cast<int>(ms % 1000);
  return p;
}

TDateTime NowLocal() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &tm);
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(tv.tv_usec / 1000));
}

} // namespace plova
