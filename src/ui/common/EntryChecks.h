#pragma once
// The input checks applied to a dialog's entry controls: a failed check
// paints the control pale yellow, focuses it and shows the message with the
// error icon, and answers false; a passed check paints it white.

#include "base/DateTime.h"

#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;
class QWidget;

namespace plova {

struct TFormatSettings;

constexpr unsigned kEntryErrorColour = 0xFFFFA0;
constexpr unsigned kEntryValidColour = 0xFFFFFF;

// Paints control after a check and reports message when it is not empty;
// true when message is empty.
bool ReportEntryCheck(QWidget* control, const std::string& message);

bool CheckNotEmpty(QLineEdit* edit);
bool CheckFixValue(QLineEdit* edit, int decimals, int64_t largest, int64_t smallest, const TFormatSettings& fs);
bool CheckFixValueForField(QLineEdit* edit, int decimals, int byteWidth, bool isSigned, const TFormatSettings& fs);
bool CheckFloat(QLineEdit* edit, const TFormatSettings& fs);
bool CheckTextLength(QLineEdit* edit, int maxLength, bool allowEmpty);
bool CheckDateTime(QLineEdit* edit, TDateTime upper, TDateTime lower, const TFormatSettings& fs);
bool CheckTimeSpan(QLineEdit* edit, int32_t lower, int32_t upper);
// A drop-down list must have a selection; a hidden list always passes.
bool CheckListSelected(QComboBox* list);

} // namespace plova
