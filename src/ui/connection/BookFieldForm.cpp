#include "ui/connection/BookFieldForm.h"

#include "base/Texts.h"
#include "connection/PhoneBook.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace plova {

namespace {

QString L1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<int>(s.size())); }
std::string ToL1(const QString& s) { return s.toLatin1().toStdString(); }

QLabel* CommandLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setText(L1(NormaliseLabelCaption(GetLibText(ClickableLabelLibText(name)))));
  StyleClickableLabel(label);
  return label;
}

} // namespace

TOvraBookFieldForm::TOvraBookFieldForm(TOvraPhoneBook& book, int textBase, int bookTextId, const std::string& value,
                                       const std::string& second, bool secondMasked, QWidget* parent)
    : QDialog(parent), FBook(book) {
  auto* top = new QWidget(this);
  top->setObjectName("TopPanel");
  auto* title = new QLabel(L1(GetText(textBase)), top);
  title->setObjectName("TitleLabel");
  (new QHBoxLayout(top))->addWidget(title);

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  auto* fieldLabel = new QLabel(main);
  fieldLabel->setObjectName("x1xFieldLabel");
  FField = new QLineEdit(main);
  FField->setObjectName("FieldEdit");
  FField->setMinimumWidth(240);
  auto* secondLabel = new QLabel(main);
  secondLabel->setObjectName("x2xSecondLabel");
  FSecond = new QLineEdit(L1(second), main);
  FSecond->setObjectName("SecondEdit");
  if (secondMasked) FSecond->setEchoMode(QLineEdit::Password);
  auto* bookLabel = new QLabel(L1(GetText(bookTextId)), main);
  bookLabel->setObjectName("BookLabel");
  FBookBox = new QComboBox(main);
  FBookBox->setObjectName("BookBox");

  auto* grid = new QGridLayout(main);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(fieldLabel, 0, 0);
  grid->addWidget(FField, 0, 1);
  grid->addWidget(secondLabel, 1, 0);
  grid->addWidget(FSecond, 1, 1);
  grid->addWidget(bookLabel, 2, 0);
  grid->addWidget(FBookBox, 2, 1);
  grid->setColumnStretch(1, 1);

  auto* bottom = new QWidget(this);
  bottom->setObjectName("BottomPanel");
  QLabel* ok = CommandLabel(bottom, "OkLabel");
  QLabel* cancel = CommandLabel(bottom, "CancelLabel");
  auto* commands = new QHBoxLayout(bottom);
  commands->addStretch(1);
  commands->addWidget(ok);
  commands->addWidget(cancel);
  OnLabelClick(ok, [this] { OkLabelClick(); });
  OnLabelClick(cancel, [this] { reject(); });

  ApplyTexts(this, textBase);
  StyleDialogWindow(this);

  // The stored value shows with its book name when the entry last applied
  // still holds it.
  const auto& entries = book.Entries();
  for (const TOvraBookEntry& e : entries) FBookBox->addItem(L1(e.Name + ": " + e.Value));
  const int current = book.CurrentSelected();
  const bool named = current >= 0 && current < static_cast<int>(entries.size()) &&
                     entries[static_cast<size_t>(current)].Value == value && !value.empty();
  FBookBox->setCurrentIndex(named ? current : -1);
  FField->setText(named ? L1(entries[static_cast<size_t>(current)].Name + ":" + value) : L1(value));
  connect(FBookBox, &QComboBox::activated, this, [this](int row) { BookBoxSelect(row); });
}

void TOvraBookFieldForm::BookBoxSelect(int row) {
  const auto& entries = FBook.Entries();
  if (row < 0 || row >= static_cast<int>(entries.size())) return;
  FBookBox->setCurrentIndex(row);
  const TOvraBookEntry& e = entries[static_cast<size_t>(row)];
  FField->setText(L1(e.Name + ":" + e.Value));
}

void TOvraBookFieldForm::OkLabelClick() {
  const std::string field = ToL1(FField->text().trimmed());
  const std::string value = TOvraPhoneBook::SplitField(field).Value;
  const std::string second = ToL1(FSecond->text().trimmed());
  if (!CheckEntries(field, value, second)) return;
  Store(value, second);
  // The book entry counts as applied only when the field still holds it.
  const int row = FBookBox->currentIndex();
  const auto& entries = FBook.Entries();
  const bool applied = row >= 0 && row < static_cast<int>(entries.size()) &&
                       field == entries[static_cast<size_t>(row)].Name + ":" + entries[static_cast<size_t>(row)].Value;
  FBook.SetCurrentSelected(applied ? row : -1);
  accept();
}

} // namespace plova
