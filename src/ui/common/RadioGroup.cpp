/*
 * Wraps a QButtonGroup of radio buttons laid out vertically in a group box. Each button's id in
 * the group is its item index, which Items, ItemIndex and SetItemIndex rely on.
 */
#include "ui/common/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace plova {

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), FGroup(new QButtonGroup(this)), FLayout(new QVBoxLayout(this)) {}

void TRadioGroup::SetItems(const QStringList& items) {
  for (QAbstractButton* b : FGroup->buttons()) {
    FGroup->removeButton(b);
    delete b;
  }
  int id = 0;
  for (const QString& text : items) {
    auto* button = new QRadioButton(text, this);
    FGroup->addButton(button, id++);
    FLayout->addWidget(button);
  }
}

QStringList TRadioGroup::Items() const {
  QStringList out;
  for (int i = 0; i < Count(); ++i) out << FGroup->button(i)->text();
  return out;
}

int TRadioGroup::Count() const { return static_cast<int>(FGroup->buttons().size()); }

int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* b = FGroup->button(index)) {
    b->setChecked(true);
  } else if (QAbstractButton* checked = FGroup->checkedButton()) {
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // moment; an index outside 0..Count()-1, such as -1, thus leaves no button checked.
    FGroup->setExclusive(false);
    checked->setChecked(false);
    FGroup->setExclusive(true);
  }
}

} // namespace plova
