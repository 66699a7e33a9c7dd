#pragma once
// The number, date and time forms of the workstation, from the system
// locale, for the conversions that take a TFormatSettings.

#include "base/FormatSettings.h"

class QLocale;

namespace plova {

// Decimal separator, list separator (";" where the decimal separator is
// ",", else ","), the order and separator of the short date and the time
// separator of locale. Forms the conversions cannot write (a date order
// other than day-month-year, month-day-year or year-month-day, a separator
// outside Latin-1) keep the defaults.
TFormatSettings FormatSettingsFromLocale(const QLocale& locale);
TFormatSettings SystemFormatSettings();

} // namespace plova
