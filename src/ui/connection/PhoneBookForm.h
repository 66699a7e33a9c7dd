#pragma once
// The editor of the modem's phone book or the network's address book:
// entries "name:number" (or "name:address") added, changed and deleted one
// by one, or imported from and exported to a text file with one entry per
// line. The dialog works on a copy: OK puts it in the book, Cancel leaves
// the book as it was.

#include "connection/PhoneBook.h"

#include <QDialog>

#include <filesystem>
#include <string>

class QListWidget;

namespace plova {

// No Q_OBJECT: see TOvraConnectionForm.
class TOvraPhoneBookForm : public QDialog {
public:
  // addressBook: the entries are IP addresses, not phone numbers.
  TOvraPhoneBookForm(TOvraPhoneBook& book, bool addressBook, QWidget* parent = nullptr);

  // New and Edit ask for the entry line until it is a good one or the user
  // cancels; a bad line is refused with the text of its fault.
  void x1xNewLabelClick();
  void x2xEditLabelClick();
  void x3xDeleteLabelClick();
  void x4xImportLabelClick();
  void x5xExportLabelClick();
  void OkLabelClick();

  // A file with a bad line changes nothing and says so; false then.
  bool ImportFile(const std::filesystem::path& path);
  bool ExportFile(const std::filesystem::path& path);

  QListWidget* EntryList() const { return FList; }
  const TOvraPhoneBook& Work() const { return FWork; }

private:
  // Asks for an entry line starting from text; false when cancelled.
  bool AskLine(int captionId, std::string& text);
  void FillList(int select);

  TOvraPhoneBook& FBook;
  TOvraPhoneBook FWork;
  bool FAddressBook;
  QListWidget* FList;
};

} // namespace plova
