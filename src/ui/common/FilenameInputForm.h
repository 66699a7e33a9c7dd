#pragma once
// The naming dialog of the file pages: a preset file-name template or a
// free one built from the name, number, date and time macros, with the
// digits of the number and a live preview of the name it gives.

#include "base/DateTime.h"
#include "base/FilenameParser.h"

#include <QDialog>

#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace plova {

class TFilenameInputForm : public QDialog {
  Q_OBJECT
public:
  static constexpr int kFreeInput = 4;

  // name, number and time only feed the preview.
  TFilenameInputForm(const std::string& name, int number, TDateTime time, QWidget* parent = nullptr);

  void ChoosePreset(int index);
  void ChooseDigits(int digits);
  void ClearTemplate();
  // The insert commands: "%Date", "%Time", "%Name", or the number.
  void InsertMacro(const std::string& macro);
  void InsertNumber();
  // The expanded pattern, trimmed.
  std::string Pattern() const;

  QComboBox* PresetBox() const { return FPresetBox; }
  QComboBox* DigitsBox() const { return FDigitsBox; }
  QLineEdit* TemplateEdit() const { return FTemplateEdit; }
  QLabel* PreviewLabel() const { return FPreviewLabel; }
  QGroupBox* FreeInputGroup() const { return FFreeGroup; }

private:
  void TemplateChanged();
  char Digit() const;

  TFilenameParser FPreview;
  QComboBox* FPresetBox;
  QComboBox* FDigitsBox;
  QLineEdit* FTemplateEdit;
  QLabel* FPreviewLabel;
  QGroupBox* FFreeGroup;
};

struct TFilenamePatternAnswer {
  int Code = 1;  // 0 a pattern, 1 cancelled, 2 OK with an empty pattern
  std::string Pattern;
};
TFilenamePatternAnswer FilenamePatternDialog(const std::string& name, int number, TDateTime time,
                                             QWidget* parent = nullptr);

} // namespace plova
