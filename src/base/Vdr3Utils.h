#pragma once
// The value form of recordings: each sample is a signed 32-bit integer that
// holds value × 10^decimals (decimals 0 … 8), with one pattern reserved for
// "no value". Also the sample-time table and the ten-division axis ranges
// the graph and the printout share.

#include "base/DateTime.h"
#include "base/FormatSettings.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace plova {

// A sample without value (a gap, a channel that was not measured).
constexpr int32_t kVdr3NoValue = std::numeric_limits<int32_t>::min();
// Converted values stay within ±kVdr3ValueLimit, well clear of the marker.
constexpr int32_t kVdr3ValueLimit = 1000000000;

// The marker gives 0.0; otherwise value / 10^decimals.
double SampleToFloat(int32_t value, int decimals);
// x × 10^decimals rounded half to even. Beyond ±kVdr3ValueLimit the value is
// clamped to the limit with clamp, else it becomes the marker; NaN and
// infinities become the marker.
int32_t FloatToSample(int decimals, bool clamp, double x);
// "---" for the marker, else fixed notation with decimals digits and the
// decimal separator of fs.
std::string SampleToStr(int32_t value, int decimals, const TFormatSettings& fs);
// As SampleToStr without the marker test.
std::string SampleToStrPlain(int32_t value, int decimals, const TFormatSettings& fs);
// Parses with StrToFloatEx; the result is kept within ±2147483647 so it is
// never the marker, and a text that is no number gives 0.
int32_t StrToSample(const std::string& text, int decimals, const TFormatSettings& fs);

// Widens [low, high] to a range of exactly ten even steps. grade 0 takes any
// step; grades 1 … 4 take steps from ever coarser ladders of round numbers
// (1 finest). A range at or above 0 starts at 0 when ten steps from 0 reach
// its high end. Values within ±2^59 are safe. Raises EOvraError for a grade
// outside 0 … 4.
void NiceAxisRange(int64_t& low, int64_t& high, int grade);

// Seconds since 01.01.2000 as a calendar value.
TDateTime SecondsToCalendar(uint32_t seconds);

// One sample time a device offers and how the time axis shows it: the step
// of the display is Factor × 10^-Decimals Unit.
struct TVdr3SampleData {
  int Period;        // in units of 0.1 ms
  int Factor;
  int Decimals;
  const char* Unit;
  const char* Label;
};

// The sample times in the order the recordings' time-base search expects:
// the 3 s entry came later and stands at the end.
inline constexpr std::array<TVdr3SampleData, 28> kVdr3SampleTable = {{
    {1, 1, 1, "ms", "0.1 ms"},
    {2, 2, 1, "ms", "0.2 ms"},
    {5, 5, 1, "ms", "0.5 ms"},
    {10, 1, 0, "ms", "1 ms"},
    {20, 2, 0, "ms", "2 ms"},
    {50, 5, 0, "ms", "5 ms"},
    {100, 1, 2, "s", "10 ms"},
    {200, 2, 2, "s", "20 ms"},
    {500, 5, 2, "s", "50 ms"},
    {1000, 1, 1, "s", "100 ms"},
    {2000, 2, 1, "s", "200 ms"},
    {5000, 5, 1, "s", "500 ms"},
    {10000, 1, 0, "s", "1 s"},
    {20000, 2, 0, "s", "2 s"},
    {60000, 1, 1, "min", "6 s"},
    {120000, 2, 1, "min", "12 s"},
    {300000, 5, 1, "min", "30 s"},
    {600000, 1, 0, "min", "1 min"},
    {1200000, 2, 0, "min", "2 min"},
    {3600000, 1, 1, "h", "6 min"},
    {7200000, 2, 1, "h", "12 min"},
    {18000000, 5, 1, "h", "30 min"},
    {36000000, 1, 0, "h", "1 h"},
    {72000000, 2, 0, "h", "2 h"},
    {216000000, 6, 0, "h", "6 h"},
    {432000000, 5, 1, "d", "12 h"},
    {864000000, 1, 0, "d", "1 d"},
    {30000, 3, 0, "s", "3 s"},
}};

} // namespace plova
