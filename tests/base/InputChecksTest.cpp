/*
 * Runs a table of input checks. Each case names a language, a check call and the message expected;
 * an empty message means the input is accepted. Each case selects its language for the messages
 * and builds TFormatSettings for it, so number and date texts follow that language. TearDown
 * switches back to English, so the next test starts from there. Expected texts are written in
 * UTF-8 and converted with L1 before comparison. The cases cover empty input, number syntax,
 * fixed-point field limits, text length, date limits and time spans.
 */
#include "base/InputChecks.h"

#include "base/DateTime.h"
#include "base/FormatSettings.h"
#include "base/Texts.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace plova;
using plova::test::L1;

namespace {

struct TCheckCase {
  const char* Name;
  const char* Language;
  // Receives the settings built for Language, so date and number checks can use them; the other
  // checks ignore the argument.
  std::function<std::string(const TFormatSettings&)> Check;
  const char* Expected;  // UTF-8; empty means the input is accepted
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const TCheckCase& c, std::ostream* os) { *os << c.Name; }

class InputCheckTable : public ::testing::TestWithParam<TCheckCase> {
protected:
  // The language chosen by SelectLanguage stays in force for whatever runs next, so it is reset
  // after each case.
  void TearDown() override { SelectLanguage("en"); }
};

TEST_P(InputCheckTable, GivesTheMessageOfTheFirstFailedRule) {
  const TCheckCase& c = GetParam();
  SelectLanguage(c.Language);
  // Settings come from the case's language, so de cases write a decimal comma and day.month.year
  // dates.
  const TFormatSettings fs = TFormatSettings::ForLanguage(c.Language);
  EXPECT_EQ(c.Check(fs), L1(c.Expected));
}

// Limits for the date cases: from 08:00 on 1 March to 18:00 on 31 March 2024.
const TDateTime kLower = EncodeDateTime(2024, 3, 1, 8, 0, 0);
const TDateTime kUpper = EncodeDateTime(2024, 3, 31, 18, 0, 0);

// A signed 2-byte field accepts -32767 to 32767, so -32768 is refused. With one decimal, 3276,75
// scales to 32767.5, which rounds half to even to 32768 and is refused. 3276,65 gives 32766.5,
// which rounds to 32766 and passes. A 4-byte field with two decimals shows its limit as 2147483647
// / 100, truncated to 21474836. The span limit 90061 seconds is 86400 + 3600 + 60 + 1, shown as 1d
// 01h 01m 01s.
const TCheckCase kCases[] = {
    // Empty entries: blanks and tabs count as empty for every check.
    {"NotEmptyBlanks", "de", [](auto&) { return CheckNotEmpty(" \t "); }, "Die Eingabe darf nicht leer bleiben."},
    {"NotEmptyText", "de", [](auto&) { return CheckNotEmpty(" a "); }, ""},
    {"FloatEmpty", "en", [](auto& fs) { return CheckFloat("  ", fs); }, "The entry may not be left empty."},
    {"TimeSpanEmpty", "de", [](auto&) { return CheckTimeSpan("", 0, 10); }, "Die Eingabe darf nicht leer bleiben."},
    {"DateTimeEmpty", "de", [](auto& fs) { return CheckDateTime(" ", kUpper, kLower, fs); },
     "Die Eingabe darf nicht leer bleiben."},

    // Numbers: either separator, hex forms, stray characters.
    {"FloatComma", "en", [](auto& fs) { return CheckFloat("1,5", fs); }, ""},
    {"FloatHex", "de", [](auto& fs) { return CheckFloat("0x1F", fs); }, ""},
    {"FloatLetters", "de", [](auto& fs) { return CheckFloat("12a", fs); },
     "Ihre Eingabe enthält nicht erlaubte Zeichen."},

    // Fixed values of a signed 2-byte field.
    {"FixAtMaximum", "de", [](auto& fs) { return CheckFixValueForField("32767", 0, 2, true, fs); }, ""},
    {"FixAboveMaximumDe", "de", [](auto& fs) { return CheckFixValueForField("32768", 0, 2, true, fs); },
     "Der eingegebene Wert darf nicht größer sein als 32767."},
    {"FixBelowMinimumEn", "en", [](auto& fs) { return CheckFixValueForField("-32768", 0, 2, true, fs); },
     "The value entered is not permitted to be less than -32767."},
    // One decimal: 3276.75 rounds half to even onto 32768 fixed units, one
    // above the field; the limit is shown truncated in user units.
    {"FixRoundsOverTheLimit", "de", [](auto& fs) { return CheckFixValueForField("3276,75", 1, 2, true, fs); },
     "Der eingegebene Wert darf nicht größer sein als 3276."},
    {"FixRoundsHalfToEvenInside", "de",
     [](auto& fs) { return CheckFixValueForField("3276,65", 1, 2, true, fs); }, ""},
    {"FixUnsignedNegative", "en", [](auto& fs) { return CheckFixValueForField("-1", 0, 1, false, fs); },
     "The value entered is not permitted to be less than 0."},
    {"FixIllegal", "de", [](auto& fs) { return CheckFixValue("1..2", 2, 1000, -1000, fs); },
     "Ihre Eingabe enthält nicht erlaubte Zeichen."},
    // Far beyond any field: refused before scaling, with the field's limit.
    {"FixHuge", "de", [](auto& fs) { return CheckFixValueForField("1e30", 2, 4, true, fs); },
     "Der eingegebene Wert darf nicht größer sein als 21474836."},
    {"FixHugeNegativeWideField", "en", [](auto& fs) { return CheckFixValueForField("-1e30", 0, 8, true, fs); },
     "The value entered is not permitted to be less than -68719476736."},
    {"FixWideFieldInside", "en", [](auto& fs) { return CheckFixValueForField("68719476736", 0, 8, false, fs); },
     ""},

    // Text length counts the trimmed text.
    {"LengthTrimmedFits", "de", [](auto&) { return CheckTextLength("  abcde  ", 5, false); }, ""},
    {"LengthTooLong", "de", [](auto&) { return CheckTextLength("abcdef", 5, false); },
     "Der eingegebene Text darf nicht mehr als 5 Zeichen enthalten."},
    {"LengthEmptyAllowed", "de", [](auto&) { return CheckTextLength("   ", 5, true); }, ""},
    {"LengthEmptyRefused", "en", [](auto&) { return CheckTextLength("   ", 5, false); },
     "The entry may not be left empty."},
    {"LengthLatin1CountsBytes", "de", [](auto&) { return CheckTextLength(L1("äöüß"), 4, false); }, ""},

    // Dates: limit messages end in the limit's short date.
    {"DateInside", "de", [](auto& fs) { return CheckDateTime("15.03.2024 12:00:00", kUpper, kLower, fs); }, ""},
    {"DateBeforeDe", "de", [](auto& fs) { return CheckDateTime("29.02.2024 12:00", kUpper, kLower, fs); },
     "Die eingegebene Datum/Uhrzeit Angabe liegt vor dem 01.03.2024"},
    {"DateAfterEn", "en", [](auto& fs) { return CheckDateTime("01/04/2024", kUpper, kLower, fs); },
     "The date/time entered is later than 31/03/2024"},
    {"DateSameDayAfterUpperTime", "de",
     [](auto& fs) { return CheckDateTime("31.03.2024 18:00:01", kUpper, kLower, fs); },
     "Die eingegebene Datum/Uhrzeit Angabe liegt nach dem 31.03.2024"},
    {"DateInvalid", "de", [](auto& fs) { return CheckDateTime("31.02.2024", kUpper, kLower, fs); },
     "Sie haben eine ungültige Datums/Uhrzeit Angabe eingegeben."},
    // A time alone is counted from the lower limit (08:00 on 01.03.2024).
    {"TimeAloneFromLower", "de", [](auto& fs) { return CheckDateTime("10:00", kUpper, kLower, fs); }, ""},
    {"TimeAloneBeyondUpper", "de",
     [](auto& fs) { return CheckDateTime("10:00", EncodeDateTime(2024, 3, 1, 17, 0, 0), kLower, fs); },
     "Die eingegebene Datum/Uhrzeit Angabe liegt nach dem 01.03.2024"},

    // Time spans: limits shown in the span form.
    {"SpanInside", "de", [](auto&) { return CheckTimeSpan("1h 30m", 60, 86400); }, ""},
    {"SpanTooSmallDe", "de", [](auto&) { return CheckTimeSpan("30s", 60, 86400); },
     "Die eingegebene Zeitdifferenz ist kleiner als 1m 00s"},
    {"SpanTooGreatEn", "en", [](auto&) { return CheckTimeSpan("2d", 60, 90061); },
     "The time difference entered is greater than 1d 01h 01m 01s"},
    {"SpanNegativeLimit", "en", [](auto&) { return CheckTimeSpan("-10s", -5, 5); },
     "The time difference entered is less than -5s"},
    {"SpanIllegal", "de", [](auto&) { return CheckTimeSpan("4h x", 0, 86400); },
     "Sie haben eine ungültige Zeitdifferenz eingegeben. Gültige Eingaben sind z.B. \"3d 5h 10m 12s\" oder "
     "\"4h\" oder \"3d 12m\""},
};

// The generator turns each case's Name into its test name, so every name must be unique and a
// valid gtest identifier.
INSTANTIATE_TEST_SUITE_P(All, InputCheckTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCheckCase>& info) { return std::string(info.param.Name); });

} // namespace
