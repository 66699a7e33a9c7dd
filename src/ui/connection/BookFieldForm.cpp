/*
 * Builds the shared settings dialog, with a combined name:value field, a second field and a list
 * of the book's entries, and turns what the user chose into stored values. The constructor fills
 * the list and the field from the book's last applied entry. Picking a row writes that entry into
 * the field, and the book label opens the book's editor and refills the list. OkLabelClick splits
 * the field and lets the derived class check and store the values. It then records which book
 * entry, if any, the field still matches, which NamedRow and FieldText read on the next opening.
 */
#include "ui/connection/BookFieldForm.h"

#include "base/Texts.h"
#include "connection/PhoneBook.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/Latin1.h"
#include "ui/connection/PhoneBookForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace plova {

TOvraBookFieldForm::TOvraBookFieldForm(TOvraPhoneBook& book, bool addressBook, int textBase, int bookTextId,
                                       const std::string& value, const std::string& second, bool secondMasked,
                                       QWidget* parent)
    : QDialog(parent), FBook(book), FAddressBook(addressBook) {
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
  QLabel* bookEdit = MakeCommandLabel(main, "BookEditLabel");
  bookEdit->setText(L1(NormaliseLabelCaption(GetText(txt::BookEdit))));
  OnLabelClick(bookEdit, [this] { BookEditLabelClick(); });

  auto* grid = new QGridLayout(main);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(fieldLabel, 0, 0);
  grid->addWidget(FField, 0, 1);
  grid->addWidget(secondLabel, 1, 0);
  grid->addWidget(FSecond, 1, 1);
  grid->addWidget(bookLabel, 2, 0);
  grid->addWidget(FBookBox, 2, 1);
  grid->addWidget(bookEdit, 2, 2);
  grid->setColumnStretch(1, 1);

  AddOkCancelPanel(this, [this] { OkLabelClick(); });

  // The labels made above without text take theirs here, by the numbers in their object names
  // counted from textBase.
  ApplyTexts(this, textBase);
  StyleDialogWindow(this);

  // The stored value shows with its book name when the entry last applied
  // still holds it.
  FillBookBox(NamedRow(book, value));
  FField->setText(L1(FieldText(book, value)));
  connect(FBookBox, &QComboBox::activated, this, [this](int row) { BookBoxSelect(row); });
}

int TOvraBookFieldForm::NamedRow(const TOvraPhoneBook& book, const std::string& value) {
  const auto& entries = book.Entries();
  const int current = book.CurrentSelected();
  // An empty value never counts as named, and a selection index outside the book gives -1.
  const bool named = !value.empty() && current >= 0 && current < static_cast<int>(entries.size()) &&
                     entries[static_cast<size_t>(current)].Value == value;
  return named ? current : -1;
}

std::string TOvraBookFieldForm::FieldText(const TOvraPhoneBook& book, const std::string& value) {
  const int row = NamedRow(book, value);
  // Example: when the last applied entry is named Office and holds 123, a value of 123 shows as
  // Office:123, and any other value shows bare.
  return row < 0 ? value : book.Entries()[static_cast<size_t>(row)].Name + ":" + value;
}

void TOvraBookFieldForm::FillBookBox(int select) {
  FBookBox->clear();
  // The list shows "name: value" with a space, while BookBoxSelect writes "name:value" into the
  // field without one.
  for (const TOvraBookEntry& e : FBook.Entries()) FBookBox->addItem(L1(e.Name + ": " + e.Value));
  FBookBox->setCurrentIndex(select);
}

void TOvraBookFieldForm::BookEditLabelClick() {
  TOvraPhoneBookForm editor(FBook, FAddressBook, this);
  if (editor.exec() != QDialog::Accepted) return;
  // The field keeps what the user typed; the list shows the book as it is now.
  FillBookBox(-1);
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
  // Nothing is stored and the dialog stays open when the derived class rejects the entries.
  if (!CheckEntries(field, value, second)) return;
  Store(value, second);
  // A book entry counts as applied when the field holds it as it stands.
  int applied = -1;
  const auto& entries = FBook.Entries();
  for (size_t i = 0; i < entries.size() && applied < 0; ++i)
    if (field == entries[i].Name + ":" + entries[i].Value) applied = static_cast<int>(i);
  FBook.SetCurrentSelected(applied);
  accept();
}

} // namespace plova
