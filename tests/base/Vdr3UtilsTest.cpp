/*
 * Checks the conversions between raw 32-bit samples and numbers or text, the axis-range rounding
 * and the sample-period table. A sample is an integer scaled by 10^-decimals. kVdr3NoValue marks a
 * missing value and kVdr3ValueLimit bounds valid ones; a flag passed to FloatToSample chooses
 * between clamping and the marker. NiceAxisRange is tested against fixed examples and against 3000
 * random ranges at each grade, each result checked for the ten-step properties.
 */
#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/Vdr3Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

using namespace plova;

namespace {
// Number settings for the two conventions; the expected strings show German with a decimal comma
// and English with a point.
const TFormatSettings kDe = TFormatSettings::ForLanguage("de");
const TFormatSettings kEn = TFormatSettings::ForLanguage("en");
} // namespace

TEST(Sample, ToNumberAndText) {
  // The no-value marker reads as 0.0 as a number and as "---" as display text, while
  // SampleToStrPlain formats it like any other integer.
  EXPECT_EQ(SampleToFloat(kVdr3NoValue, 2), 0.0);
  EXPECT_EQ(SampleToFloat(-1234, 2), -12.34);
  EXPECT_EQ(SampleToFloat(7, 0), 7.0);
  EXPECT_EQ(SampleToStr(kVdr3NoValue, 2, kDe), "---");
  EXPECT_EQ(SampleToStr(-5, 2, kDe), "-0,05");
  EXPECT_EQ(SampleToStr(2147483647, 8, kEn), "21.47483647");
  EXPECT_EQ(SampleToStr(120, 0, kEn), "120");
  EXPECT_EQ(SampleToStrPlain(kVdr3NoValue, 2, kEn), "-21474836.48");
  // Decimals of 9 and -1 throw, while 0, 2 and 8 are accepted above.
  EXPECT_THROW(SampleToFloat(1, 9), EOvraError);
  EXPECT_THROW(SampleToStr(1, -1, kEn), EOvraError);
}

TEST(Sample, FromNumber) {
  EXPECT_EQ(FloatToSample(2, false, 12.345), 1234);  // 1234.5 is not exact: rounds as the double lies
  EXPECT_EQ(FloatToSample(0, false, 2.5), 2);        // halves to even
  EXPECT_EQ(FloatToSample(0, false, -3.5), -4);
  // At one decimal, 1e8 scales to exactly the limit. 100000000.1 scales past it and gives the
  // marker unless the clamp flag is set, which yields the limit with the sign kept.
  EXPECT_EQ(FloatToSample(1, false, 1e8), kVdr3ValueLimit);
  EXPECT_EQ(FloatToSample(1, false, 100000000.1), kVdr3NoValue);
  EXPECT_EQ(FloatToSample(1, true, 100000000.1), kVdr3ValueLimit);
  EXPECT_EQ(FloatToSample(0, true, -1e300), -kVdr3ValueLimit);
  EXPECT_EQ(FloatToSample(0, false, -1e300), kVdr3NoValue);
  // NaN and infinity give the marker even with clamping on, and so does 1e308 times 10^8, which is
  // no longer finite.
  EXPECT_EQ(FloatToSample(0, true, NAN), kVdr3NoValue);
  EXPECT_EQ(FloatToSample(0, true, INFINITY), kVdr3NoValue);
  EXPECT_EQ(FloatToSample(8, true, 1e308), kVdr3NoValue);  // overflows while scaling
}

TEST(Sample, FromText) {
  // A comma is read as the decimal separator even with English settings, so "1,5" at one decimal
  // gives 15; "-0.125" gives -12.5, which rounds to the even -12.
  EXPECT_EQ(StrToSample("1,5", 1, kEn), 15);
  EXPECT_EQ(StrToSample("-0.125", 2, kDe), -12);  // halves to even
  // Text out of range clamps to ±2147483647 instead of giving the marker, unlike FloatToSample
  // without its flag.
  EXPECT_EQ(StrToSample("3e9", 0, kDe), 2147483647);
  EXPECT_EQ(StrToSample("-3e9", 0, kDe), -2147483647);  // never the marker
  EXPECT_EQ(StrToSample("-2147483648", 0, kDe), -2147483647);
  // Unparsable or empty text gives 0. A trailing "h" reads the digits as hexadecimal, so ff is
  // 255, scaled by 10 to 2550.
  EXPECT_EQ(StrToSample("abc", 2, kDe), 0);
  EXPECT_EQ(StrToSample("", 2, kDe), 0);
  EXPECT_EQ(StrToSample("ffh", 1, kDe), 2550);
}

// Each case gives a range, a grade and the expected ends. The result must span ten equal steps,
// with low on a multiple of the step. For {-3, 95, 4}, step 10 from -10 would end at 90, so step
// 20 from -20 to 180 is taken.
TEST(AxisRange, Examples) {
  struct Case {
    int64_t low, high;
    int grade;
    int64_t niceLow, niceHigh;
  } const cases[] = {
      {0, 95, 4, 0, 100},
      {-3, 95, 4, -20, 180},  // step 10 would end at 90
      {0, 941, 1, 0, 1000},   // the finest ladder has no 95
      {0, 941, 0, 0, 950},
      {0, 941, 2, 0, 1000},
      {0, 5, 3, 0, 10},       // at least one unit per step
      {7, 7, 0, 0, 10},
      {-95, -3, 0, -100, 0},
      {-1000000000, 1000000000, 4, -1000000000, 1000000000},
      {4583, 20604, 0, 3600, 21600},  // starts at 0 only when ten steps from 0 reach high
      {2147483647, 2147483647, 0, 2147483647, 2147483657},
      // No step up to 101 units of the scale reaches high once the low end
      // is rounded down: the next scale is taken.
      {-927142, 25685, 0, -990000, 110000},
  };
  for (const Case& c : cases) {
    int64_t low = c.low, high = c.high;
    // NiceAxisRange rewrites both ends in place, so copies are passed and the case inputs stay
    // intact for the failure message.
    NiceAxisRange(low, high, c.grade);
    EXPECT_EQ(low, c.niceLow) << c.low << ".." << c.high << " grade " << c.grade;
    EXPECT_EQ(high, c.niceHigh) << c.low << ".." << c.high << " grade " << c.grade;
  }
  int64_t low = 0, high = 1;
  // Grades run from 0 to 4; 5 and -1 throw.
  EXPECT_THROW(NiceAxisRange(low, high, 5), EOvraError);
  EXPECT_THROW(NiceAxisRange(low, high, -1), EOvraError);
}

TEST(AxisRange, AlwaysTenLadderStepsCoveringTheRange) {
  // Allowed step mantissas for each grade. Index 0 is empty because grade 0 steps are not checked
  // against a ladder below.
  const std::set<int64_t> ladders[5] = {
      {},
      {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24, 25,
       26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 55, 60, 65, 70, 75, 80, 85, 90, 100, 110},
      {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30, 40, 50, 60, 75, 100, 120},
      {1, 2, 3, 5, 8, 10, 15, 20, 30, 50, 75, 100, 150},
      {1, 2, 5, 10, 20, 50, 100, 200},
  };
  std::mt19937_64 rng(3);
  for (int round = 0; round < 3000; ++round) {
    // Magnitudes are powers of two up to 2^30. a is shifted below zero by a random fraction of the
    // magnitude, so the ranges include negative, mixed and positive spans of many sizes; b is
    // never below a.
    int64_t magnitude = int64_t(1) << (rng() % 31);
    int64_t a = static_cast<int64_t>(rng() % (2 * magnitude)) - magnitude / (1 + rng() % 4);
    int64_t b = a + static_cast<int64_t>(rng() % (2 * magnitude));
    for (int grade = 0; grade <= 4; ++grade) {
      int64_t low = a, high = b;
      NiceAxisRange(low, high, grade);
      SCOPED_TRACE(testing::Message() << a << ".." << b << " grade " << grade);
      // These properties hold for every result: exactly ten whole steps, a positive step, low on a
      // multiple of the step, and the input range inside the output.
      ASSERT_EQ((high - low) % 10, 0);
      int64_t step = (high - low) / 10;
      ASSERT_GT(step, 0);
      ASSERT_EQ(low % step, 0);
      ASSERT_LE(low, a);
      ASSERT_GE(high, b);
      // A non-negative range that ten steps from zero already cover must start at zero.
      if (a >= 0 && 10 * step >= b) {
        ASSERT_EQ(low, 0);
      }
      if (grade > 0) {
        // Trailing zeros are stripped until the step lands in the ladder or no longer ends in 0.
        // On grade 4, a step of 2000 stops at 200 and passes.
        int64_t mantissa = step;
        while (mantissa % 10 == 0 && !ladders[grade].count(mantissa)) mantissa /= 10;
        ASSERT_TRUE(ladders[grade].count(mantissa)) << "step " << step;
      }
    }
  }
}

TEST(SampleTable, RowsAreConsistent) {
  // The table has 28 rows. In each row, Factor × 10^-Decimals of its unit must equal Period, which
  // is stored in units of 0.1 ms.
  ASSERT_EQ(kVdr3SampleTable.size(), 28u);
  // The display step Factor × 10^-Decimals Unit is the period itself.
  auto unitSeconds = [](const std::string& unit) {
    // Any unit other than ms, s, min or h counts as a day.
    return unit == "ms" ? 1e-3 : unit == "s" ? 1.0 : unit == "min" ? 60.0 : unit == "h" ? 3600.0 : 86400.0;
  };
  for (const TVdr3SampleData& row : kVdr3SampleTable) {
    double period = row.Period * 1e-4;
    double step = row.Factor * std::pow(10.0, -row.Decimals) * unitSeconds(row.Unit);
    EXPECT_NEAR(step / period, 1.0, 1e-12) << row.Label;
  }
  EXPECT_STREQ(kVdr3SampleTable[0].Label, "0.1 ms");
  EXPECT_STREQ(kVdr3SampleTable[24].Label, "6 h");
  EXPECT_STREQ(kVdr3SampleTable[26].Label, "1 d");
  EXPECT_EQ(kVdr3SampleTable[27].Period, 30000);  // 3 s stands at the end
  EXPECT_STREQ(kVdr3SampleTable[27].Label, "3 s");
}

TEST(SampleTime, SecondsToCalendar) {
  // Seconds count from the start of the first encoded day; 86400 + 43200 is one and a half days,
  // which lands at noon of the next day.
  EXPECT_EQ(SecondsToCalendar(0), EncodeDateTime(2000, 1, 1));
  EXPECT_EQ(SecondsToCalendar(86400 + 43200), EncodeDateTime(2000, 1, 2, 12));
}
