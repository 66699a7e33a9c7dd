/*
 * Builds the shared pieces of the graph dialogs as child widgets of the widget passed in, and
 * converts memo text between Qt strings and the model's Latin-1 text.
 */
#include "ui/graph/GraphDialogParts.h"

#include "base/Texts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/Latin1.h"
#include "ui/common/MessageDialog.h"
#include "view/CommonView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>

#include <utility>

namespace plova {

QWidget* AddTitleAndMainPanel(QWidget* dialog) {
  auto* top = new QWidget(dialog);
  top->setObjectName("TopPanel");
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  auto* title = new QLabel(top);
  title->setObjectName("x0xTitleLabel");
  topLayout->addWidget(title);
  // Both panels are children of dialog, but neither is put in a layout here; the caller places
  // them.
  auto* main = new QWidget(dialog);
  main->setObjectName("MainPanel");
  return main;
}

QHBoxLayout* AddCommandBand(QWidget* dialog) {
  auto* bottom = new QWidget(dialog);
  bottom->setObjectName("BottomPanel");
  auto* layout = new QHBoxLayout(bottom);
  layout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  return layout;
}

QString MemoText(const std::string& text) {
  QString s = L1(text);
  // Carriage returns are removed, so "a\r\nb" shows as "a\nb".
  s.remove(QChar('\r'));
  return s;
}

std::string TextFromMemo(const QPlainTextEdit* memo) {
  std::string out;
  for (char c : ToL1(memo->toPlainText())) {
    // A CR goes before each LF, so "a\nb" becomes "a\r\nb".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void FillColorCombo(QComboBox* combo) {
  combo->clear();
  // Square samples two pixels smaller than the font height, for example 14 pixels for a height of
  // 16, each with a one-pixel black border.
  const int side = combo->fontMetrics().height() - 2;
  for (int i = 0; i < kColorCount; ++i) {
    QPixmap sample(side, side);
    sample.fill(QColor::fromRgb(ChannelColorRgb(i)));
    QPainter p(&sample);
    p.setPen(Qt::black);
    p.drawRect(0, 0, side - 1, side - 1);
    p.end();
    // Items are added in index order after clear, so item i is colour i.
    combo->addItem(QIcon(sample), L1(GetText(ChannelColorTextId(i))));
  }
}

void ShowErrorText(QWidget* parent, int textId) {
  ShowMessageDialog(GetText(textId), {}, TMsgIcon::Error, mb::Ok, {}, parent);
}

QLabel* MakeTextCommandLabel(QWidget* parent, const char* name, std::function<void()> handler) {
  auto* label = new QLabel(parent);
  // The label starts without a caption; the object name is what the texts are matched by.
  label->setObjectName(name);
  OnLabelClick(label, std::move(handler));
  return label;
}

} // namespace plova
