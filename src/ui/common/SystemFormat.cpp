/*
 * Derives a TFormatSettings from a QLocale. It takes the decimal point, a list separator chosen
 * from it, and the date order and separators read out of the locale's short date and time format
 * strings. Any part the locale gives in a form the settings cannot hold keeps the value a fresh
 * TFormatSettings starts with.
 */
#include "ui/common/SystemFormat.h"

#include <QLocale>
#include <QString>

namespace plova {

namespace {

// The first character of a format that is neither a field letter nor a
// quote: the separator the format puts between its fields.
char SeparatorOf(const QString& format, char fallback) {
  for (QChar c : format) {
    if (c.isLetter() || c == QChar('\'')) continue;
    const char16_t u = c.unicode();
    // Spaces, control characters and anything beyond Latin-1 are passed over; "dd.MM.yy" gives '.'
    // and "HH:mm" gives ':'.
    if (u <= 0x20 || u > 0xFF) continue;
    return static_cast<char>(u);
  }
  return fallback;
}

std::string DateOrderOf(const QString& format, const std::string& fallback) {
  const qsizetype d = format.indexOf('d'), m = format.indexOf('M'), y = format.indexOf('y');
  if (d < 0 || m < 0 || y < 0) return fallback;
  // Only first occurrences count: "M/d/yyyy" has M at 0, d at 2 and y at 4, giving "mdy".
  if (d < m && m < y) return "dmy";
  if (m < d && d < y) return "mdy";
  if (y < m && m < d) return "ymd";
  return fallback;
}

} // namespace

TFormatSettings FormatSettingsFromLocale(const QLocale& locale) {
  TFormatSettings fs;
  const QString decimal = locale.decimalPoint();
  if (decimal.size() == 1 && decimal[0].unicode() > 0x20 && decimal[0].unicode() <= 0xFF)
    fs.DecimalSeparator = static_cast<char>(decimal[0].unicode());
  // Follows the decimal separator as finally set, so a locale whose decimal point was refused gets
  // the list separator that goes with the default.
  fs.ListSeparator = fs.DecimalSeparator == ',' ? ';' : ',';
  const QString date = locale.dateFormat(QLocale::ShortFormat);
  fs.DateOrder = DateOrderOf(date, fs.DateOrder);
  fs.DateSeparator = SeparatorOf(date, fs.DateSeparator);
  fs.TimeSeparator = SeparatorOf(locale.timeFormat(QLocale::ShortFormat), fs.TimeSeparator);
  return fs;
}

TFormatSettings SystemFormatSettings() { return FormatSettingsFromLocale(QLocale::system()); }

} // namespace plova
