/*
 * Tests the day-number calendar and its text forms. EncodeDateTime turns a date and time into a
 * double: the whole part counts days from 30 December 1899 and the fraction is the time of day.
 * DecodeDateTime turns such a value back into TDateTimeParts, and the format helpers convert to
 * and from text under TFormatSettings. The tests pin known day numbers, round trips over the whole
 * year range, millisecond rounding in decoding and the decoding of values outside the calendar.
 * They also pin the text accepted and produced under German, English and changed settings.
 */
#include "base/DateTime.h"
#include "base/DateTimeFormat.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plova;

namespace {

// Compares every field of the decoded parts, so a single call reports each field that differs.
void ExpectParts(const TDateTimeParts& p, int y, int mo, int d, int h, int mi, int s, int ms) {
  EXPECT_EQ(p.Year, y);
  EXPECT_EQ(p.Month, mo);
  EXPECT_EQ(p.Day, d);
  EXPECT_EQ(p.Hour, h);
  EXPECT_EQ(p.Minute, mi);
  EXPECT_EQ(p.Second, s);
  EXPECT_EQ(p.MilliSecond, ms);
}

} // namespace

TEST(DateTime, KnownDayNumbers) {
  EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDateTime(2000, 1, 1), kOvraEpochDay);
  EXPECT_EQ(EncodeDateTime(1900, 3, 1), 61.0);  // 1900 is no leap year
  EXPECT_EQ(EncodeDateTime(2000, 3, 1), 36586.0);  // 2000 is one
  // Noon is half a day, hence the .5 after day 45356.
  EXPECT_EQ(EncodeDateTime(2024, 3, 5, 12), 45356.5);
  // Before the calendar's day 0 the time of day counts away from zero.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6), -1.25);
  // Decoding -1.25 reads the whole part as 29 December and the .25 as 06:00, mirroring the
  // encoding.
  ExpectParts(DecodeDateTime(-1.25), 1899, 12, 29, 6, 0, 0, 0);
  // A day that does not exist and hour 24 both throw EConvertError.
  EXPECT_THROW(EncodeDateTime(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDateTime(2024, 1, 1, 24), EConvertError);
}

TEST(DateTime, EncodeDecodeRoundTripsOverTheCalendar) {
  // Dates spread over the whole range, leap days and month ends included,
  // each with a time that exercises every field.
  const int dates[][3] = {{1, 1, 1},     {1600, 2, 29}, {1899, 12, 30}, {1899, 12, 31}, {1900, 2, 28},
                          {2000, 2, 29}, {2000, 12, 31}, {2038, 1, 19}, {2068, 1, 19}, {2100, 3, 1},
                          {9999, 12, 31}};
  // The times include 0, one millisecond and the last millisecond of a day, so every field is
  // tested at its bounds.
  const int times[][4] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {12, 34, 56, 789}, {23, 59, 59, 999}};
  for (const auto& d : dates)
    for (const auto& t : times) {
      TDateTime v = EncodeDateTime(d[0], d[1], d[2], t[0], t[1], t[2], t[3]);
      // The nested loops run 11 dates times 4 times, 44 cases, so each failure is labelled with
      // its date and time.
      SCOPED_TRACE(testing::Message() << d[0] << '-' << d[1] << '-' << d[2] << ' ' << t[0] << ':' << t[1] << ':'
                                      << t[2] << '.' << t[3]);
      ExpectParts(DecodeDateTime(v), d[0], d[1], d[2], t[0], t[1], t[2], t[3]);
    }
}

TEST(DateTime, DecodeRoundsToTheNearestMillisecond) {
  TDateTime base = EncodeDateTime(2024, 1, 1);
  // A binary fraction just below a whole millisecond must not lose it.
  ExpectParts(DecodeDateTime(base + 0.999 / 86400.0 - 1e-12), 2024, 1, 1, 0, 0, 0, 999);
  // A fraction of 0.4 ms past midnight rounds down to 0 ms, and 0.6 ms rounds up to 1 ms.
  ExpectParts(DecodeDateTime(base + 0.4 / 86400000.0), 2024, 1, 1, 0, 0, 0, 0);
  ExpectParts(DecodeDateTime(base + 0.6 / 86400000.0), 2024, 1, 1, 0, 0, 0, 1);
  // Less than half a millisecond before midnight rounds into the next day.
  ExpectParts(DecodeDateTime(base - 0.2 / 86400000.0), 2024, 1, 1, 0, 0, 0, 0);
  // 23:59:59.999 plus 0.6 ms rounds to a whole day, so the date moves on to 1 January with every
  // time field 0.
  ExpectParts(DecodeDateTime(EncodeDateTime(2023, 12, 31, 23, 59, 59, 999) + 0.6 / 86400000.0), 2024, 1, 1, 0, 0,
              0, 0);
  // Every whole second of a day survives n / 86400, as device times do.
  for (int s = 0; s < 86400; s += 7) {
    // Steps of 7 seconds sample the day. Since s / 86400.0 is inexact in binary, decoding must
    // round to get s back.
    TDateTimeParts p = DecodeDateTime(kOvraEpochDay + s / 86400.0);
    // ASSERT ends the loop at the first mismatch instead of reporting thousands.
    ASSERT_EQ(p.Hour * 3600 + p.Minute * 60 + p.Second, s);
    ASSERT_EQ(p.MilliSecond, 0);
  }
}

TEST(DateTime, DecodeOfValuesOutsideTheCalendarIsHarmless) {
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e19,
                   1e7, -7e5}) {
    // NaN, infinity and far out-of-range values must decode without throwing; each is expected to
    // give year 1899.
    TDateTimeParts p = DecodeDateTime(v);
    EXPECT_EQ(p.Year, 1899) << v;
  }
}

TEST(DateTimeFormat, TextsFollowTheFormatSettings) {
  TDateTime t = EncodeDateTime(2024, 3, 5, 7, 8, 9, 999);
  TFormatSettings de = TFormatSettings::ForLanguage("de");
  TFormatSettings en = TFormatSettings::ForLanguage("en");
  // Copies of the English settings differ only in DateOrder or DateSeparator, showing that those
  // fields alone change the date layout.
  TFormatSettings us = en;
  us.DateOrder = "mdy";
  TFormatSettings iso = en;
  iso.DateOrder = "ymd";
  iso.DateSeparator = '-';
  EXPECT_EQ(DateTimeToStr(t, de), "05.03.2024 07:08:09");  // milliseconds are dropped, not rounded
  EXPECT_EQ(DateToStr(t, en), "05/03/2024");
  EXPECT_EQ(DateToStr(t, us), "03/05/2024");
  EXPECT_EQ(DateToStr(t, iso), "2024-03-05");
  EXPECT_EQ(TimeToStr(0, de), "00:00:00");
  // Year 5 is padded to four digits, and day and month to two.
  EXPECT_EQ(DateToStr(EncodeDateTime(5, 1, 2), de), "02.01.0005");
}

TEST(DateTimeFormat, ParsingAcceptsTheUsersForms) {
  TFormatSettings de = TFormatSettings::ForLanguage("de");
  TFormatSettings us = TFormatSettings::ForLanguage("en");
  us.DateOrder = "mdy";
  struct Case {
    const char* text;
    const TFormatSettings* fs;
    double expected;  // NAN: must be refused
  } const cases[] = {
      {"05.03.2024", &de, EncodeDateTime(2024, 3, 5)},
      {" 5.3.24 ", &de, EncodeDateTime(2024, 3, 5)},
      {"03/05/2024", &us, EncodeDateTime(2024, 3, 5)},
      {"05.03.2024  07:08", &de, EncodeDateTime(2024, 3, 5, 7, 8)},
      {"05.03.2024 07:08:09,25", &de, EncodeDateTime(2024, 3, 5, 7, 8, 9, 250)},
      {"7:08:09.5", &de, EncodeDateTime(1899, 12, 30, 7, 8, 9, 500)},  // a time alone has day 0
      {"29.02.2023", &de, NAN},
      {"05/03/2024", &de, NAN},
      {"05.03", &de, NAN},
      {"05.03.2024 25:00", &de, NAN},
      {"05.03.2024 07", &de, NAN},
      {"05.03.2024 x", &de, NAN},
      {"07:08,5", &de, NAN},
      {"", &de, NAN},
  };
  for (const Case& c : cases) {
    // t is preset to a known value. On refusal only the returned flag is checked.
    TDateTime t = -1;
    bool ok = TryStrToDateTime(c.text, *c.fs, t);
    if (std::isnan(c.expected)) {
      EXPECT_FALSE(ok) << '"' << c.text << '"';
    } else {
      EXPECT_TRUE(ok) << '"' << c.text << '"';
      // A tolerance of 1e-9 days, about 86 microseconds, absorbs floating-point differences
      // between parsed and encoded values.
      EXPECT_NEAR(t, c.expected, 1e-9) << '"' << c.text << '"';
    }
  }
  TDateTime t;
  // The date-only and time-only parsers each refuse text of the other kind.
  EXPECT_FALSE(TryStrToDate("07:08", de, t));
  EXPECT_FALSE(TryStrToTime("05.03.2024", de, t));
  EXPECT_THROW(StrToDateTime("morgen", de), EConvertError);
}

TEST(DateTimeFormat, TextRoundTrip) {
  TFormatSettings de = TFormatSettings::ForLanguage("de");
  // Text drops milliseconds, so these values hold whole seconds and must come back exactly,
  // including the one before day 0.
  for (double t : {EncodeDateTime(2000, 1, 1), EncodeDateTime(2068, 1, 19, 3, 14, 7), EncodeDateTime(1899, 12, 29, 6),
                   EncodeDateTime(2024, 2, 29, 23, 59, 59)})
    EXPECT_EQ(StrToDateTime(DateTimeToStr(t, de), de), t);
}
