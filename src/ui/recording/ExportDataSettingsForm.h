#pragma once
// The settings dialog of the measured-value export: unit line, time range,
// channels, data format with its layout (quotation marks, column delimiter,
// column width), file extension and naming, the export folder (or, for a
// folder export, the folder to read and the folder to write) and whether
// time stamps always carry their date.
//
// Choosing a format presets its layout; only the user-defined format lets
// the layout be edited. OK checks the entries in a fixed order, names the
// first fault and keeps the dialog open; the settings change only when the
// entries pass. Cancel leaves them as they were.
// The UI thread.

#include "base/FormatSettings.h"
#include "export/ExportParameter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace plova {

class TExportDataSettingsForm : public QDialog {
  Q_OBJECT
public:
  // Edits params for a single export or, with folderMode, a folder export;
  // fs gives the list separator.
  TExportDataSettingsForm(TExportParameter& params, bool folderMode, const TFormatSettings& fs,
                          QWidget* parent = nullptr);

  // The OK command: checks the entries, stores them and accepts; a fault is
  // shown and the dialog stays.
  void OkLabelClick();

  QComboBox* UnitCombo() const { return FUnit; }
  QComboBox* RowCombo() const { return FRows; }
  QComboBox* ColCombo() const { return FCols; }
  QComboBox* FormatCombo() const { return FFormat; }
  QComboBox* QuoteCombo() const { return FQuote; }
  QComboBox* DelimiterCombo() const { return FDelimiter; }
  QLineEdit* DelimiterEdit() const { return FDelimiterEdit; }
  QComboBox* ColWidthCombo() const { return FColWidth; }
  QLineEdit* ColWidthEdit() const { return FColWidthEdit; }
  QLineEdit* ExtensionEdit() const { return FExtension; }
  QComboBox* KeepNameCombo() const { return FKeepName; }
  QLineEdit* PathEdit() const { return FPath; }
  QLineEdit* InputPathEdit() const { return FInputPath; }
  QLineEdit* OutputPathEdit() const { return FOutputPath; }
  QCheckBox* AlwaysWithDateBox() const { return FAlwaysWithDate; }

private:
  void BuildControls(QWidget* main);
  QWidget* BuildSinglePanel(QWidget* parent);
  QWidget* BuildFolderPanel(QWidget* parent);
  QLineEdit* AddFolderRow(QWidget* panel, int row, const char* labelName, const char* editName,
                          const char* buttonName);
  void ShowSettings(const TExportParameter& p);
  // Quotation, delimiter, width and extension: what a format presets.
  void ShowLayout(const TExportParameter& p);
  void ReadLayout(TExportParameter& p) const;
  void FormatChosen(int format);
  void FollowChoices();
  // The text id of the first failed check; -1 when the entries pass.
  int FirstFault() const;

  TExportParameter& FParams;
  const bool FFolderMode;
  const TFormatSettings FFormatSettings;
  QComboBox* FUnit = nullptr;
  QComboBox* FRows = nullptr;
  QComboBox* FCols = nullptr;
  QComboBox* FFormat = nullptr;
  QComboBox* FQuote = nullptr;
  QComboBox* FDelimiter = nullptr;
  QLineEdit* FDelimiterEdit = nullptr;
  QComboBox* FColWidth = nullptr;
  QLineEdit* FColWidthEdit = nullptr;
  QLineEdit* FExtension = nullptr;
  QComboBox* FKeepName = nullptr;
  QLineEdit* FPath = nullptr;
  QLineEdit* FInputPath = nullptr;
  QLineEdit* FOutputPath = nullptr;
  QCheckBox* FAlwaysWithDate = nullptr;
};

} // namespace plova
