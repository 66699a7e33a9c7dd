#pragma once
// Checks behind the input fields of the dialogs. Each returns the message to
// show (a library text in the current language) or an empty text when the
// input is valid; they never raise for bad input, since a wrong entry is an
// everyday event, not a failure. The window side (painting the field,
// focusing it, showing the message) lives in ui/common/EntryChecks.h.

#include "base/DateTime.h"
#include "base/FormatSettings.h"

#include <cstdint>
#include <string>

namespace plova {

// The trimmed text is empty → library text 0. Every other check starts with
// this one.
std::string CheckNotEmpty(const std::string& text);

// A number for a device fixed value: largest and smallest are fixed values
// (value × 10^decimals). The limit in a message is shown in user units,
// truncated to an integer.
std::string CheckFixValue(const std::string& text, int decimals, int64_t largest, int64_t smallest,
                          const TFormatSettings& fs);
// CheckFixValue with the limits of a device field of byteWidth bytes.
std::string CheckFixValueForField(const std::string& text, int decimals, int byteWidth, bool isSigned,
                                  const TFormatSettings& fs);
// Any number StrToFloatEx reads.
std::string CheckFloat(const std::string& text, const TFormatSettings& fs);
// The trimmed text holds at most maxLength characters; an empty text passes
// only with allowEmpty.
std::string CheckTextLength(const std::string& text, int maxLength, bool allowEmpty);
// A date and time (or a time alone, taken on the day of lower) between lower
// and upper; the limit shown in a message is its short date.
std::string CheckDateTime(const std::string& text, TDateTime upper, TDateTime lower, const TFormatSettings& fs);
// A time span ("3d 5h 10m 12s") between lower and upper seconds.
std::string CheckTimeSpan(const std::string& text, int32_t lower, int32_t upper);

} // namespace plova
