/*
 * Shows the devices found by the port search in a list sized to its content, and passes each pick
 * back through the onApply callback. A single click applies the row. Apply or a double click
 * applies it as well, records FChosen and accepts. Cancel clears FChosen and rejects.
 */
#include "ui/connection/SensorSearchResultForm.h"

#include "base/Texts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>

namespace plova {

TOvraSensorSearchResultForm::TOvraSensorSearchResultForm(std::vector<TOvraFoundDevice> devices,
                                                         std::function<void(const TOvraFoundDevice&)> onApply,
                                                         QWidget* parent)
    : QDialog(parent), FDevices(std::move(devices)), FOnApply(std::move(onApply)) {
  setObjectName("OvraSensorSearchResultForm");
  const QString title = QString::fromLatin1(GetText(txt::DevicesFound));
  setWindowTitle(title);

  auto* titleLabel = new QLabel(title, this);
  titleLabel->setObjectName("TitleLabel");
  QFont bold = titleLabel->font();
  bold.setBold(true);
  titleLabel->setFont(bold);

  FList = new QListWidget(this);
  FList->setObjectName("ResultListBox");
  FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  int widest = 0;
  const QFontMetrics metrics(FList->font());
  for (const TOvraFoundDevice& d : FDevices) {
    // Identities are device bytes: shown as Windows-1252 would show them.
    const QString line = QString::fromLatin1(d.Line);
    FList->addItem(line);
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  // The list is at least two rows tall, even for one device or none, and at most ten. Example: 15
  // devices with a font height of 16 and a frame width of 1 give 10 * 20 + 2 + 4 = 206 pixels.
  const int rows = std::max(2, std::min<int>(static_cast<int>(FDevices.size()), 10));
  // As high as its lines (up to ten, then it scrolls), as wide as the widest.
  const int height = rows * (metrics.height() + 4) + 2 * FList->frameWidth() + 4;
  FList->setMinimumSize(widest + 4 * metrics.averageCharWidth(), height);
  // The maximum height equals the minimum, so only the width grows with the window.
  FList->setMaximumHeight(height);

  QLabel* apply = MakeCommandLabel(this, "ApplyLabel");
  QLabel* cancel = MakeCommandLabel(this, "CancelLabel");
  OnLabelClick(apply, [this] { ApplyLabelClick(); });
  OnLabelClick(cancel, [this] { CancelLabelClick(); });
  connect(FList, &QListWidget::itemClicked, this, [this] { ResultListBoxClick(); });
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] { ApplyLabelClick(); });
  InstallDialogKeys(this);

  auto* commands = new QHBoxLayout;
  commands->addStretch(1);
  commands->addWidget(apply);
  commands->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titleLabel);
  layout->addWidget(FList, 1);
  layout->addLayout(commands);

  if (!FDevices.empty()) {
    FList->setCurrentRow(0);
    // The first device is applied in the constructor itself, so onApply runs before the window is
    // shown.
    ApplySelected();
  }
}

void TOvraSensorSearchResultForm::ApplySelected() {
  const int row = FList->currentRow();
  if (row < 0 || row >= static_cast<int>(FDevices.size())) return;
  if (FOnApply) FOnApply(FDevices[static_cast<size_t>(row)]);
}

void TOvraSensorSearchResultForm::ResultListBoxClick() { ApplySelected(); }

void TOvraSensorSearchResultForm::ApplyLabelClick() {
  const int row = FList->currentRow();
  if (row < 0 || row >= static_cast<int>(FDevices.size())) return;
  ApplySelected();
  // FChosen points into FDevices, so Chosen() is valid only as long as this form lives.
  FChosen = &FDevices[static_cast<size_t>(row)];
  accept();
}

void TOvraSensorSearchResultForm::CancelLabelClick() {
  FChosen = nullptr;
  reject();
}

} // namespace plova
