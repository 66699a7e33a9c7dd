#pragma once
// Date and time texts in the user's form. The form comes from the
// TFormatSettings the caller passes (order and separator of the short date,
// time separator), never from a global locale: the desktop program fills it
// from the system locale, the command line from --language.

#include "base/DateTime.h"
#include "base/FormatSettings.h"

#include <string>
#include <string_view>

namespace plova {

// Short date with two-digit day and month and four-digit year, in the order
// and with the separator of fs ("31.12.2024", "12/31/2024", "2024/12/31").
std::string DateToStr(TDateTime t, const TFormatSettings& fs);
// "hh:mm:ss" with the time separator of fs; milliseconds are dropped.
std::string TimeToStr(TDateTime t, const TFormatSettings& fs);
// Short date, one blank, time.
std::string DateTimeToStr(TDateTime t, const TFormatSettings& fs);

// Reads a short date in the order and with the separator of fs. Day and month
// take one or two digits; a year of one or two digits is taken as 20yy
// (device dates start in 2000). Surrounding blanks are ignored.
bool TryStrToDate(std::string_view text, const TFormatSettings& fs, TDateTime& result);
// Reads "h:mm", "h:mm:ss" or "h:mm:ss.zzz" (the fraction after "." or the
// decimal separator of fs).
bool TryStrToTime(std::string_view text, const TFormatSettings& fs, TDateTime& result);
// A date, a date followed by blanks and a time, or a time alone (whose
// whole part is then 0).
bool TryStrToDateTime(std::string_view text, const TFormatSettings& fs, TDateTime& result);

// As the Try forms, raising EConvertError with the text on failure.
TDateTime StrToDate(std::string_view text, const TFormatSettings& fs);
TDateTime StrToTime(std::string_view text, const TFormatSettings& fs);
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs);

} // namespace plova
