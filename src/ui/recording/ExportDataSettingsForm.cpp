/*
 * Edits a TExportParameter for either a single or a folder export in one dialog. The controls are
 * built first, then captions come from ApplyTexts, then the user-format entry is added last to the
 * format list. The parameters are shown only after that, and change signals are connected last.
 * Choosing a format applies its preset to a copy, so only the layout controls change.
 * FollowChoices enables the layout controls only for the user format. OK validates through
 * FirstFault and then writes every control into the caller's parameters; Cancel leaves them
 * untouched.
 */
#include "ui/recording/ExportDataSettingsForm.h"

#include "base/Texts.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/Latin1.h"
#include "ui/common/MessageDialog.h"
#include "ui/recording/RecordingDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace plova {

namespace {

// Entries of the delimiter list.
enum { DelimiterSpace = 0, DelimiterTab = 1, DelimiterList = 2, DelimiterOther = 3 };
// Entries of the quotation list, by the mark they put around a cell.
constexpr char kQuoteMarks[] = {' ', '\'', '"'};

QLabel* NamedLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

QComboBox* NamedCombo(QWidget* parent, const char* name) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  return combo;
}

QLineEdit* NamedEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

// Folders are kept as the file system's bytes and shown in its decoding.
std::string PathBytes(const QString& text) { return PathFromQt(text.trimmed()).string(); }

// A panel of rows: label, control, and a button or small edit on the right.
QWidget* GridPanel(QWidget* parent, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setColumnStretch(1, 1);
  return panel;
}

// A mark not in kQuoteMarks yields -1. The quote list then shows no choice, and FirstFault asks
// for one before OK succeeds.
int QuoteIndex(char mark) {
  for (int i = 0; i < 3; ++i)
    if (kQuoteMarks[i] == mark) return i;
  return -1;
}

} // namespace

TExportDataSettingsForm::TExportDataSettingsForm(TExportParameter& params, bool folderMode, const TFormatSettings& fs,
                                                 QWidget* parent)
    : QDialog(parent), FParams(params), FFolderMode(folderMode), FFormatSettings(fs) {
  setObjectName("ExportDataSettingsForm");
  auto* top = new QWidget(this);
  top->setObjectName("TopPanel");
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, 0);
  QLabel* title = MakeHeadingLabel(top, "x0xTitleLabel");
  topLayout->addWidget(title);
  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  BuildControls(main);
  // OkLabelClick decides when the dialog closes; it stays open on a fault.
  AddOkCancelPanel(this, [this] { OkLabelClick(); });

  ApplyTexts(this, txt::ExportDataFirst);
  FFormat->addItem(L1(GetText(txt::ExportUserFormat)));
  ShowSettings(FParams);
  // activated fires only on a user choice, so the setCurrentIndex calls in ShowSettings never
  // apply a preset.
  connect(FFormat, qOverload<int>(&QComboBox::activated), this, [this](int format) { FormatChosen(format); });
  for (QComboBox* combo : {FDelimiter, FColWidth})
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { FollowChoices(); });
  StyleDialogWindow(this);
  adjustSize();
}

void TExportDataSettingsForm::BuildControls(QWidget* main) {
  auto* layout = new QVBoxLayout(main);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  int row = 0;
  // Each row is label, control, and an optional extra widget in column 2; row counts up as rows
  // are added.
  auto addRow = [&](const char* labelName, QWidget* control, QWidget* extra = nullptr) {
    grid->addWidget(NamedLabel(main, labelName), row, 0);
    grid->addWidget(control, row, 1);
    if (extra) grid->addWidget(extra, row, 2);
    ++row;
  };
  FUnit = NamedCombo(main, "x12x13xUnitComboBox");
  addRow("x2xUnitLabel", FUnit);
  FRows = NamedCombo(main, "x14x15xRowComboBox");
  addRow("x4xRowLabel", FRows);
  FCols = NamedCombo(main, "x16x17xColComboBox");
  addRow("x3xColLabel", FCols);
  FFormat = NamedCombo(main, "x18x21xFormatComboBox");
  addRow("x5xFormatLabel", FFormat);
  FQuote = NamedCombo(main, "x22x24xQuoteComboBox");
  addRow("x6xQuoteLabel", FQuote);
  FDelimiter = NamedCombo(main, "x25x28xDelimiterComboBox");
  FDelimiterEdit = NamedEdit(main, "DelimiterEdit");
  FDelimiterEdit->setMaxLength(1);
  FDelimiterEdit->setMaximumWidth(40);
  addRow("x7xDelimiterLabel", FDelimiter, FDelimiterEdit);
  FColWidth = NamedCombo(main, "x29x31xColWidthComboBox");
  FColWidthEdit = NamedEdit(main, "ColWidthEdit");
  FColWidthEdit->setMaxLength(2);
  FColWidthEdit->setMaximumWidth(40);
  addRow("x8xColWidthLabel", FColWidth, FColWidthEdit);
  FAlwaysWithDate = new QCheckBox(main);
  FAlwaysWithDate->setObjectName("AlwaysWithDateCb");
  addRow("x35xAlwaysWithDateLabel", FAlwaysWithDate);
  grid->setColumnStretch(1, 1);

  QWidget* single = BuildSinglePanel(main);
  QWidget* folder = BuildFolderPanel(main);
  layout->addWidget(single);
  layout->addWidget(folder);
  single->setVisible(!FFolderMode);
  // Only the panel for the current mode is visible; OkLabelClick reads paths from that panel only.
  folder->setVisible(FFolderMode);
  layout->addStretch(1);
}

QLineEdit* TExportDataSettingsForm::AddFolderRow(QWidget* panel, int row, const char* labelName,
                                                 const char* editName, const char* buttonName) {
  // The cast relies on GridPanel having given the panel a QGridLayout.
  auto* grid = static_cast<QGridLayout*>(panel->layout());
  QLineEdit* edit = NamedEdit(panel, editName);
  auto* browse = new QPushButton(QStringLiteral("..."), panel);
  browse->setObjectName(buttonName);
  // Without auto-default, Enter in the dialog does not open the folder browser.
  browse->setAutoDefault(false);
  connect(browse, &QPushButton::clicked, this, [this, edit] {
    const QString dir = QFileDialog::getExistingDirectory(this, windowTitle(), edit->text().trimmed());
    if (!dir.isEmpty()) edit->setText(dir);
  });
  grid->addWidget(NamedLabel(panel, labelName), row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(browse, row, 2);
  return edit;
}

QWidget* TExportDataSettingsForm::BuildSinglePanel(QWidget* parent) {
  QWidget* panel = GridPanel(parent, "SinglePanel");
  auto* grid = static_cast<QGridLayout*>(panel->layout());
  FPath = AddFolderRow(panel, 0, "x9xPathLabel", "PathEdit", "PathBrowseButton");
  FExtension = NamedEdit(panel, "ExtensionEdit");
  grid->addWidget(NamedLabel(panel, "x11xExtensionLabel"), 1, 0);
  grid->addWidget(FExtension, 1, 1);
  FKeepName = NamedCombo(panel, "x32x33xKeepNameComboBox");
  grid->addWidget(NamedLabel(panel, "x10xKeepNameLabel"), 2, 0);
  grid->addWidget(FKeepName, 2, 1);
  return panel;
}

QWidget* TExportDataSettingsForm::BuildFolderPanel(QWidget* parent) {
  QWidget* panel = GridPanel(parent, "FolderPanel");
  FInputPath = AddFolderRow(panel, 0, "x34xInputPathLabel", "FolderIntputPathEdit", "InputPathBrowseButton");
  FOutputPath = AddFolderRow(panel, 1, "x9xOutputPathLabel", "FolderOutputPathEdit", "OutputPathBrowseButton");
  return panel;
}

void TExportDataSettingsForm::ShowSettings(const TExportParameter& p) {
  FUnit->setCurrentIndex(p.MeasurementUnit ? 1 : 0);
  FRows->setCurrentIndex(p.OnlySelectedRows ? 1 : 0);
  FCols->setCurrentIndex(p.OnlySelectedCols ? 1 : 0);
  // A format this program does not know shows as the plain text format.
  FFormat->setCurrentIndex(p.FormatSelection >= 0 && p.FormatSelection < FFormat->count() ? p.FormatSelection : 0);
  ShowLayout(p);
  FKeepName->setCurrentIndex(p.KeepName ? 1 : 0);
  FPath->setText(PathText(p.FilePath));
  // FilePath fills both the single-export path and the folder output path, since either mode
  // writes it back there.
  FOutputPath->setText(PathText(p.FilePath));
  FInputPath->setText(PathText(p.InputFolderPath));
  FAlwaysWithDate->setChecked(p.AlwaysWithDate);
}

void TExportDataSettingsForm::ShowLayout(const TExportParameter& p) {
  FQuote->setCurrentIndex(QuoteIndex(p.QuotationMark));
  // Tested in order, so the first match wins: a ';' delimiter with ';' as the list separator
  // selects the list entry, while '|' selects "other" with "|" in the edit.
  if (p.Delimiter == ' ') {
    FDelimiter->setCurrentIndex(DelimiterSpace);
  } else if (p.Delimiter == '\t') {
    FDelimiter->setCurrentIndex(DelimiterTab);
  } else if (p.Delimiter == ExportListSeparator(FFormatSettings)) {
    FDelimiter->setCurrentIndex(DelimiterList);
  } else {
    FDelimiter->setCurrentIndex(DelimiterOther);
    FDelimiterEdit->setText(L1(std::string(1, p.Delimiter)));
  }
  FColWidth->setCurrentIndex(p.ColWidthSelection);
  FColWidthEdit->setText(QString::number(p.ColWidth));
  FExtension->setText(L1(p.DefaultFileExtension));
  FollowChoices();
}

// Each field keeps its old value when its control has no choice, the edit is empty, or the width
// is not a number. Only the layout fields and the format index are read here.
void TExportDataSettingsForm::ReadLayout(TExportParameter& p) const {
  p.FormatSelection = FFormat->currentIndex();
  if (FQuote->currentIndex() >= 0) p.QuotationMark = kQuoteMarks[FQuote->currentIndex()];
  switch (FDelimiter->currentIndex()) {
  case DelimiterSpace: p.Delimiter = ' '; break;
  case DelimiterTab: p.Delimiter = '\t'; break;
  case DelimiterList: p.Delimiter = ExportListSeparator(FFormatSettings); break;
  case DelimiterOther:
    if (!FDelimiterEdit->text().isEmpty()) p.Delimiter = ToL1(FDelimiterEdit->text()).front();
    break;
  default: break;
  }
  if (FColWidth->currentIndex() >= 0) p.ColWidthSelection = FColWidth->currentIndex();
  bool ok = false;
  const int width = FColWidthEdit->text().trimmed().toInt(&ok);
  if (ok) p.ColWidth = width;
  std::string extension = ToL1(FExtension->text().trimmed());
  // One leading dot is dropped, so ".csv" and "csv" both store "csv".
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  p.DefaultFileExtension = extension;
}

void TExportDataSettingsForm::FormatChosen(int format) {
  // The preset changes the layout only: everything else stays as entered.
  TExportParameter layout = FParams;
  ReadLayout(layout);
  layout.ApplyFormatPreset(format, FFormatSettings);
  ShowLayout(layout);
}

void TExportDataSettingsForm::FollowChoices() {
  const bool user = FFormat->currentIndex() == ExportFormatUser;
  for (QWidget* w : std::initializer_list<QWidget*>{FQuote, FDelimiter, FColWidth, FExtension}) w->setEnabled(user);
  // The delimiter edit works only for "other" and the width edit only for fixed width, and both
  // only under the user format.
  FDelimiterEdit->setEnabled(user && FDelimiter->currentIndex() == DelimiterOther);
  FColWidthEdit->setEnabled(user && FColWidth->currentIndex() == ExportWidthFixed);
}

// Returns the text id of the first problem found, or -1 when there is none. The checks run whether
// or not the controls are enabled. A width such as "abc" fails toInt and reports ExportWidthRange,
// like one outside kMinExportColWidth..kMaxExportColWidth.
int TExportDataSettingsForm::FirstFault() const {
  if (FDelimiter->currentIndex() == DelimiterOther && FDelimiterEdit->text().isEmpty())
    return txt::ExportEnterDelimiter;
  if (FDelimiter->currentIndex() < 0) return txt::ExportSelectDelimiter;
  if (FColWidth->currentIndex() == ExportWidthFixed) {
    const QString text = FColWidthEdit->text().trimmed();
    if (text.isEmpty()) return txt::ExportEnterWidth;
    bool ok = false;
    const int width = text.toInt(&ok);
    if (!ok || width < kMinExportColWidth || width > kMaxExportColWidth) return txt::ExportWidthRange;
  }
  if (FColWidth->currentIndex() < 0) return txt::ExportSelectWidth;
  if (FQuote->currentIndex() < 0) return txt::ExportSelectQuote;
  return -1;
}

void TExportDataSettingsForm::OkLabelClick() {
  if (const int fault = FirstFault(); fault >= 0) {
    ShowMessageDialog(GetText(fault), "", TMsgIcon::Warning, mb::Ok, {}, this);
    return;
  }
  // Writes directly into the caller's parameters, and only after validation has passed.
  TExportParameter& p = FParams;
  ReadLayout(p);
  p.MeasurementUnit = FUnit->currentIndex() == 1;
  p.OnlySelectedRows = FRows->currentIndex() == 1;
  p.OnlySelectedCols = FCols->currentIndex() == 1;
  p.KeepName = FKeepName->currentIndex() == 1;
  p.AlwaysWithDate = FAlwaysWithDate->isChecked();
  // Stored so that Write forces text output for a folder run.
  p.DoFolderExport = FFolderMode;
  if (FFolderMode) {
    // In folder mode, the output folder becomes FilePath and the input folder is read too; single
    // mode touches only FilePath.
    p.FilePath = PathBytes(FOutputPath->text());
    p.InputFolderPath = PathBytes(FInputPath->text());
  } else {
    p.FilePath = PathBytes(FPath->text());
  }
  accept();
}

} // namespace plova
