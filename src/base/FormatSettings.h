#pragma once
// Number, date and time formats handed to the conversions. Nothing in the
// non-visual code reads a global locale: the desktop program fills this from
// the system locale, the command line from its --language option.

#include <string>

namespace plova {

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ListSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  // Order of the short date: "dmy", "mdy" or "ymd"; always with a four-digit
  // year and two-digit day and month.
  std::string DateOrder = "dmy";

  // The forms the command line uses for --language de|en|fr.
  static TFormatSettings ForLanguage(const std::string& code);
};

} // namespace plova
