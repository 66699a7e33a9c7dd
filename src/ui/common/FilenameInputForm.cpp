/*
 * Builds the file-naming dialog and keeps its template edit as the single point through which
 * everything flows. The preset list, the digit list and the insert commands each rewrite the
 * edit's text through the TFilenameParser helpers. Every text change reaches TemplateChanged,
 * which refreshes the preview parser and its label. On OK, Pattern() parses the template again
 * with a separate parser and trims the result. FilenamePatternDialog turns the outcome into an
 * answer code.
 */
#include "ui/common/FilenameInputForm.h"

#include "base/Texts.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/Latin1.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace plova {

namespace {

// Makes a clickable command label and binds its click action in a single step.
QLabel* Command(QWidget* parent, const char* name, std::function<void()> click) {
  QLabel* label = MakeCommandLabel(parent, name);
  OnLabelClick(label, std::move(click));
  return label;
}

} // namespace

TFilenameInputForm::TFilenameInputForm(const std::string& name, int number, TDateTime time, QWidget* parent)
    : QDialog(parent) {
  setObjectName("FilenameInputForm");
  FPreview.SetName(name);
  FPreview.SetNumber(number);
  FPreview.SetDateTime(time);

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  auto* layout = new QVBoxLayout(main);

  auto* presets = new QGroupBox(main);
  presets->setObjectName("x0xPresetsGroup");
  auto* presetRow = new QHBoxLayout(presets);
  FPresetBox = new QComboBox(presets);
  FPresetBox->setObjectName("x1x5xPresetComboBox");
  auto* digitsLabel = new QLabel(presets);
  digitsLabel->setObjectName("x6xDigitsLabel");
  FDigitsBox = new QComboBox(presets);
  FDigitsBox->setObjectName("DigitsComboBox");
  // Items 1 to 9 sit at indices 0 to 8, so index i means i+1 digits. Digit() and ChooseDigits rely
  // on this.
  for (int d = 1; d <= 9; ++d) FDigitsBox->addItem(QString::number(d));
  presetRow->addWidget(FPresetBox, 1);
  presetRow->addWidget(digitsLabel);
  presetRow->addWidget(FDigitsBox);
  layout->addWidget(presets);

  FFreeGroup = new QGroupBox(main);
  FFreeGroup->setObjectName("x10xFreeInputGroup");
  auto* free = new QVBoxLayout(FFreeGroup);
  auto* info = new QLabel(FFreeGroup);
  info->setObjectName("x12xHelpLabel");
  info->setWordWrap(true);
  free->addWidget(info);
  auto* order = new QHBoxLayout;
  auto* orderLabel = new QLabel(FFreeGroup);
  orderLabel->setObjectName("x13xOrderLabel");
  order->addWidget(orderLabel);
  order->addWidget(Command(FFreeGroup, "x14xDateLabel", [this] { InsertMacro("%Date"); }));
  order->addWidget(Command(FFreeGroup, "x15xTimeLabel", [this] { InsertMacro("%Time"); }));
  order->addWidget(Command(FFreeGroup, "x16xNumberLabel", [this] { InsertNumber(); }));
  order->addWidget(Command(FFreeGroup, "x17xNameLabel", [this] { InsertMacro("%Name"); }));
  QLabel* clear = Command(FFreeGroup, "ClearLabel", [this] { ClearTemplate(); });
  order->addWidget(clear);
  order->addStretch(1);
  free->addLayout(order);
  layout->addWidget(FFreeGroup);

  FTemplateEdit = new QLineEdit(main);
  FTemplateEdit->setObjectName("TemplateEdit");
  layout->addWidget(FTemplateEdit);

  auto* preview = new QGroupBox(main);
  preview->setObjectName("x8xPreviewGroup");
  auto* previewRow = new QHBoxLayout(preview);
  FPreviewLabel = new QLabel(preview);
  FPreviewLabel->setObjectName("x9xPreviewLabel");
  FPreviewLabel->setTextFormat(Qt::PlainText);
  previewRow->addWidget(FPreviewLabel);
  layout->addWidget(preview);

  // The OK/Cancel band is added before StyleDialogWindow, because that call lays out the panels
  // that already exist in a window without a layout.
  AddOkCancelPanel(this);
  ApplyTexts(this, txt::FilenameFormFirst);
  // The clear caption is set after ApplyTexts, so nothing applied there overrides it.
  clear->setText(L1(NormaliseLabelCaption(GetText(txt::FilesDelete))));
  StyleDialogWindow(this);
  resize(560, 320);

  // activated fires only on user choices, so the setCurrentIndex calls inside ChoosePreset and
  // ChooseDigits do not re-enter these handlers.
  connect(FPresetBox, &QComboBox::activated, this, [this](int i) { ChoosePreset(i); });
  connect(FDigitsBox, &QComboBox::activated, this, [this](int i) { ChooseDigits(i + 1); });
  connect(FTemplateEdit, &QLineEdit::textChanged, this, [this] { TemplateChanged(); });
  // This runs after the connections, so the first template already passes through TemplateChanged
  // and fills the preview.
  ChoosePreset(0);
}

// Index 0 gives '1' and index 8 gives '9'. When nothing is selected the index is -1, which max()
// maps to '1'.
char TFilenameInputForm::Digit() const { return static_cast<char>('1' + std::max(0, FDigitsBox->currentIndex())); }

// Free input keeps the current template and only shows the insert commands. Any other preset
// replaces the template and then reapplies the chosen digit count. For example, with index 3
// selected this calls ChooseDigits(4).
void TFilenameInputForm::ChoosePreset(int index) {
  FPresetBox->setCurrentIndex(index);
  if (index == kFreeInput) {
    FFreeGroup->show();
    return;
  }
  FFreeGroup->hide();
  FTemplateEdit->setText(L1(TFilenameParser::PresetTemplate(index)));
  ChooseDigits(FDigitsBox->currentIndex() + 1);
}

void TFilenameInputForm::ChooseDigits(int digits) {
  // Out-of-range counts are clamped: 12 selects index 8 (nine digits) and 0 selects index 0.
  FDigitsBox->setCurrentIndex(std::clamp(digits, 1, 9) - 1);
  // setText raises textChanged, so the preview follows each rewrite.
  FTemplateEdit->setText(L1(TFilenameParser::ApplyDigits(ToL1(FTemplateEdit->text()), Digit())));
}

void TFilenameInputForm::ClearTemplate() { FTemplateEdit->clear(); }

void TFilenameInputForm::InsertMacro(const std::string& macro) {
  FTemplateEdit->setText(L1(TFilenameParser::InsertMacro(ToL1(FTemplateEdit->text()), macro)));
}

void TFilenameInputForm::InsertNumber() {
  FTemplateEdit->setText(L1(TFilenameParser::InsertNumberMacro(ToL1(FTemplateEdit->text()), Digit())));
}

void TFilenameInputForm::TemplateChanged() {
  // The preview parser carries the name, number and time from the constructor, so its result shows
  // a sample file name.
  FPreview.SetTemplate(ToL1(FTemplateEdit->text()));
  FPreview.SetPattern(FPreview.Pattern());
  FPreviewLabel->setText(L1(FPreview.GetResult()));
}

std::string TFilenameInputForm::Pattern() const {
  // A fresh parser is used, so the preview parser's state does not enter the answer.
  TFilenameParser p;
  p.SetTemplate(ToL1(FTemplateEdit->text()));
  std::string s = p.Pattern();
  // Spaces and tabs are trimmed at both ends. A pattern that is blank throughout becomes empty.
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

TFilenamePatternAnswer FilenamePatternDialog(const std::string& name, int number, TDateTime time, QWidget* parent) {
  TFilenameInputForm form(name, number, time, parent);
  TFilenamePatternAnswer answer;
  // Cancel keeps the answer's defaults: Code 1 and an empty Pattern.
  if (form.exec() != QDialog::Accepted) return answer;
  answer.Pattern = form.Pattern();
  answer.Code = answer.Pattern.empty() ? 2 : 0;
  return answer;
}

} // namespace plova
