/*
 * Each entry check reads the control's text as Latin-1 and passes it to the string check of the
 * same name, which gives a message, empty when the text passes. ReportEntryCheck then turns that
 * message into the control's colour, its focus and a modal error message, and answers whether the
 * check passed.
 */
#include "ui/common/EntryChecks.h"

#include "base/InputChecks.h"
#include "base/Texts.h"
#include "ui/common/MessageDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

namespace plova {

namespace {

std::string TextOf(const QLineEdit* edit) { return edit->text().toLatin1().toStdString(); }

// palette() gives a copy, so the colour is set on that copy and written back. The Base role is the
// background of an entry field, which the check colours use.
void Paint(QWidget* control, unsigned rgb) {
  QPalette pal = control->palette();
  pal.setColor(QPalette::Base, QColor::fromRgb(rgb));
  control->setPalette(pal);
}

} // namespace

// On failure the control is painted and focused before the message is shown, so it is already
// marked when the modal message appears. The message is parented to the control's window and
// blocks until it is answered.
bool ReportEntryCheck(QWidget* control, const std::string& message) {
  if (message.empty()) {
    Paint(control, kEntryValidColour);
    return true;
  }
  Paint(control, kEntryErrorColour);
  control->setFocus();
  ShowMessageDialog(message, {}, TMsgIcon::Error, mb::Ok, {}, control->window());
  return false;
}

bool CheckNotEmpty(QLineEdit* edit) { return ReportEntryCheck(edit, CheckNotEmpty(TextOf(edit))); }

bool CheckFixValue(QLineEdit* edit, int decimals, int64_t largest, int64_t smallest, const TFormatSettings& fs) {
  return ReportEntryCheck(edit, CheckFixValue(TextOf(edit), decimals, largest, smallest, fs));
}

bool CheckFixValueForField(QLineEdit* edit, int decimals, int byteWidth, bool isSigned, const TFormatSettings& fs) {
  return ReportEntryCheck(edit, CheckFixValueForField(TextOf(edit), decimals, byteWidth, isSigned, fs));
}

bool CheckFloat(QLineEdit* edit, const TFormatSettings& fs) {
  return ReportEntryCheck(edit, CheckFloat(TextOf(edit), fs));
}

bool CheckTextLength(QLineEdit* edit, int maxLength, bool allowEmpty) {
  return ReportEntryCheck(edit, CheckTextLength(TextOf(edit), maxLength, allowEmpty));
}

bool CheckDateTime(QLineEdit* edit, TDateTime upper, TDateTime lower, const TFormatSettings& fs) {
  return ReportEntryCheck(edit, CheckDateTime(TextOf(edit), upper, lower, fs));
}

bool CheckTimeSpan(QLineEdit* edit, int32_t lower, int32_t upper) {
  return ReportEntryCheck(edit, CheckTimeSpan(TextOf(edit), lower, upper));
}

bool CheckListSelected(QComboBox* list) {
  // A list the user cannot see cannot be fixed by them, so it is not checked.
  if (list->isHidden()) return true;
  // currentIndex() is -1 when nothing is selected, and that is the only case that fails.
  return ReportEntryCheck(list, list->currentIndex() < 0 ? GetLibText(lib::NoListEntry) : std::string());
}

} // namespace plova
