#include "ui/recording/SaveCheckForm.h"

#include "base/Texts.h"
#include "recording/RecordingManager.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace plova {

namespace {

constexpr int kMinWidth = 420;
constexpr int kMinHeight = 260;
constexpr int kMaxListWidth = 640;
constexpr int kListChrome = 48;  // check box, frame and scroll bar

} // namespace

TSaveCheckForm::TSaveCheckForm(const QStringList& names, QWidget* parent)
    : QDialog(parent), FChoice(TUnsavedChoice::Cancel) {
  setObjectName("SaveCheckForm");

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  auto* mainLayout = new QVBoxLayout(main);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  auto* header = new QLabel(main);
  header->setObjectName("x0xHeaderLabel");
  header->setWordWrap(true);
  mainLayout->addWidget(header);
  FList = new QListWidget(main);
  FList->setObjectName("CheckListBox");
  // Ticks are the only choice here; a highlighted row would look like one
  // more. The current row stays for the keyboard (Space ticks).
  FList->setSelectionMode(QAbstractItemView::NoSelection);
  for (const QString& name : names) {
    // File names are shown as they are, never as markup.
    auto* item = new QListWidgetItem(name, FList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    item->setToolTip(name);
  }
  if (FList->count() > 0) FList->setCurrentRow(0);
  // Wide enough for the longest name, up to a width that still fits beside
  // the main window; longer names show in full as tool tips.
  int widest = 0;
  for (const QString& name : names) widest = std::max(widest, FList->fontMetrics().horizontalAdvance(name));
  FList->setMinimumWidth(std::clamp(widest + kListChrome, kMinWidth - 2 * kStandardMargin, kMaxListWidth));
  mainLayout->addWidget(FList, 1);

  auto* bottom = new QWidget(this);
  bottom->setObjectName("BottomPanel");
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  bottomLayout->addStretch(1);
  auto* save = new QLabel(bottom);
  save->setObjectName("x1xSaveAndCloseLabel");
  auto* discard = new QLabel(bottom);
  discard->setObjectName("x2xCloseWithoutSavingLabel");
  auto* cancel = new QLabel(bottom);
  cancel->setObjectName("CancelLabel");
  for (QLabel* l : {save, discard, cancel}) bottomLayout->addWidget(l);

  ApplyTexts(this, txt::SaveCheckFirst);
  // Styled after the texts arrived: the style pads the caption it finds.
  StyleClickableLabels({save, discard, cancel});
  OnLabelClick(save, [this] { Choose(TUnsavedChoice::SaveAndClose); });
  OnLabelClick(discard, [this] { Choose(TUnsavedChoice::CloseWithoutSaving); });
  OnLabelClick(cancel, [this] { Choose(TUnsavedChoice::Cancel); });

  StyleDialogWindow(this);
  setMinimumSize(kMinWidth, kMinHeight);
  FList->setFocus();
}

std::vector<bool> TSaveCheckForm::Checked() const {
  std::vector<bool> checked;
  for (int i = 0; i < FList->count(); ++i) checked.push_back(FList->item(i)->checkState() == Qt::Checked);
  return checked;
}

void TSaveCheckForm::Choose(TUnsavedChoice choice) {
  FChoice = choice;
  if (choice == TUnsavedChoice::Cancel)
    QDialog::reject();
  else
    QDialog::accept();
}

void TSaveCheckForm::reject() {
  // Escape and the window's close button both mean Cancel.
  Choose(TUnsavedChoice::Cancel);
}

void TSaveCheckForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Choose(TUnsavedChoice::SaveAndClose);
    return;
  }
  QDialog::keyPressEvent(event);
}

} // namespace plova
