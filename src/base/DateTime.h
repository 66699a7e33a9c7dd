#pragma once
// The calendar value used throughout: days since 30.12.1899 as a double, the
// fractional part being the time of day. It carries no time zone; device and
// recording times are never converted through local time.

#include <cstdint>

namespace plova {

using TDateTime = double;

// Day number of 01.01.2000 in the calendar.
constexpr int kOvraEpochDay = 36526;
constexpr int64_t kMSecsPerDay = 86400000;

struct TDateTimeParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int ms);

// Day number of a valid date (years 1 … 9999); false for an invalid one.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& result);
bool TryEncodeDateTime(const TDateTimeParts& p, TDateTime& result);
// As TryEncode…, raising EConvertError for an invalid date or time.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int ms = 0);

// Splits a calendar value; the time is rounded to the nearest millisecond
// (truncating a binary fraction can lose one).
TDateTimeParts DecodeDateTime(TDateTime t);

// Current local wall-clock time as a calendar value (for texts such as a
// generation date; never for device or recording times).
TDateTime NowLocal();

} // namespace plova
