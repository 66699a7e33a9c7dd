/*
 * Builds the settings for a language code: "de" and "fr" use a decimal comma and ';' lists, and
 * every other code keeps the defaults.
 */
#include "base/FormatSettings.h"

namespace plova {

TFormatSettings TFormatSettings::ForLanguage(const std::string& code) {
  TFormatSettings fs;
  if (code == "de") {
    fs.DecimalSeparator = ',';
    fs.ListSeparator = ';';
    fs.DateSeparator = '.';
  } else if (code == "fr") {
    fs.DecimalSeparator = ',';
    fs.ListSeparator = ';';
    fs.DateSeparator = '/';
  }
  return fs;
}

} // namespace plova
