#pragma once
// The shared shape of the modem and network settings: one field holding a
// display name, a colon and the number (or address), a second field (the
// SIM PIN or the TCP port), and the book of named entries to fill the field
// from. The number is what follows the last colon, the name what precedes
// the first; the name is not stored with the connection, it is found again
// through the book entry last applied.

#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;

namespace plova {

class TOvraPhoneBook;

// No Q_OBJECT: see TOvraConnectionForm.
class TOvraBookFieldForm : public QDialog {
public:
  // "name:value" when the book entry last applied holds value, else value.
  static std::string FieldText(const TOvraPhoneBook& book, const std::string& value);
  // The row of that entry, or -1.
  static int NamedRow(const TOvraPhoneBook& book, const std::string& value);

  QLineEdit* Field() const { return FField; }
  QLineEdit* SecondField() const { return FSecond; }
  QComboBox* BookBox() const { return FBookBox; }

  // Checks the entries and, when they pass, stores them and closes with OK.
  void OkLabelClick();
  // Fills the field from the book entry of the list's row.
  void BookBoxSelect(int row);
  // Opens the book's editor; what it keeps is offered in the list.
  void BookEditLabelClick();

protected:
  // textBase names the controls' texts: x0x title, x1x field, x2x second
  // field; bookTextId captions the book list. addressBook: the book holds
  // IP addresses (the network route), else phone numbers.
  TOvraBookFieldForm(TOvraPhoneBook& book, bool addressBook, int textBase, int bookTextId, const std::string& value,
                     const std::string& second, bool secondMasked, QWidget* parent);

  // Answer false after showing what is wrong (ReportEntryCheck).
  virtual bool CheckEntries(const std::string& field, const std::string& value, const std::string& second) = 0;
  virtual void Store(const std::string& value, const std::string& second) = 0;

private:
  void FillBookBox(int select);

  TOvraPhoneBook& FBook;
  bool FAddressBook;
  QLineEdit* FField;
  QLineEdit* FSecond;
  QComboBox* FBookBox;
};

} // namespace plova
