/*
 * Edits a phone or address book through a working copy: the constructor copies the book into
 * FWork, every command changes only FWork and redraws the list with FillList, and OkLabelClick
 * copies FWork back and carries over the book's selected entry. New and Edit loop through AskLine
 * until TOvraPhoneBook::CheckLine accepts the text. Import and Export go from file dialogs into
 * ImportFile and ExportFile, which report failures in a message dialog.
 */
#include "ui/connection/PhoneBookForm.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/SafeFile.h"
#include "base/Texts.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/Latin1.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/PromptBox.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>

namespace plova {

namespace {

// The name:value line serves both as the list text and as the key for carrying the selection over
// in OkLabelClick.
std::string Line(const TOvraBookEntry& e) { return e.Name + ":" + e.Value; }

} // namespace

TOvraPhoneBookForm::TOvraPhoneBookForm(TOvraPhoneBook& book, bool addressBook, QWidget* parent)
    : QDialog(parent), FBook(book), FWork(book), FAddressBook(addressBook) {
  setObjectName("OvraPhoneBookForm");
  auto* top = new QWidget(this);
  top->setObjectName("TopPanel");
  auto* title = new QLabel(L1(GetText(addressBook ? txt::AddressList : txt::PhoneBookFirst)), top);
  title->setObjectName("TitleLabel");
  (new QHBoxLayout(top))->addWidget(title);

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  FList = new QListWidget(main);
  FList->setObjectName("EntryList");
  FList->setMinimumSize(260, 160);
  auto* side = new QVBoxLayout;
  QLabel* add = MakeCommandLabel(main, "x1xNewLabel");
  QLabel* edit = MakeCommandLabel(main, "x2xEditLabel");
  QLabel* remove = MakeCommandLabel(main, "x3xDeleteLabel");
  QLabel* import = MakeCommandLabel(main, "x4xImportLabel");
  QLabel* exportLabel = MakeCommandLabel(main, "x5xExportLabel");
  for (QLabel* l : {add, edit, remove, import, exportLabel}) side->addWidget(l);
  side->addStretch(1);
  auto* row = new QHBoxLayout(main);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(FList, 1);
  row->addLayout(side);
  OnLabelClick(add, [this] { x1xNewLabelClick(); });
  OnLabelClick(edit, [this] { x2xEditLabelClick(); });
  OnLabelClick(remove, [this] { x3xDeleteLabelClick(); });
  OnLabelClick(import, [this] { x4xImportLabelClick(); });
  OnLabelClick(exportLabel, [this] { x5xExportLabelClick(); });
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] { x2xEditLabelClick(); });

  AddOkCancelPanel(this, [this] { OkLabelClick(); });

  ApplyTexts(this, txt::PhoneBookFirst);
  // The captions are read back and normalised here, so this has to follow ApplyTexts, which sets
  // them.
  for (QLabel* l : {add, edit, remove, import, exportLabel}) l->setText(L1(NormaliseLabelCaption(l->text().toLatin1().toStdString())));
  StyleDialogWindow(this);
  FillList(book.CurrentSelected());
}

void TOvraPhoneBookForm::FillList(int select) {
  FList->clear();
  for (const TOvraBookEntry& e : FWork.Entries()) FList->addItem(L1(Line(e)));
  // A selection outside the list, such as -1 or a row past the end, leaves no row current.
  if (select >= 0 && select < FList->count()) FList->setCurrentRow(select);
}

bool TOvraPhoneBookForm::AskLine(int captionId, std::string& text) {
  const std::string prompt = Format(GetText(txt::BookDescribe), {GetText(FAddressBook ? txt::BookIpAddress : txt::BookPhoneNumber)});
  for (;;) {
    // text goes back into the prompt on every pass, so after a refused line the user edits what
    // they typed instead of starting over.
    if (!ShowPromptBox(GetText(captionId), "", prompt, false, text, this)) return false;
    const int fault = TOvraPhoneBook::CheckLine(text);
    if (fault == 0) return true;
    ShowMessageDialog(GetText(fault), GetText(txt::BookError), TMsgIcon::Error, mb::Ok, {}, this);
  }
}

void TOvraPhoneBookForm::x1xNewLabelClick() {
  std::string text;
  if (!AskLine(txt::BookAddEntry, text)) return;
  // Dereferencing ParseLine's result depends on AskLine having passed the line through CheckLine;
  // the new entry, now last, becomes the selected row.
  FWork.Entries().push_back(*TOvraPhoneBook::ParseLine(text));
  FillList(static_cast<int>(FWork.Entries().size()) - 1);
}

void TOvraPhoneBookForm::x2xEditLabelClick() {
  const int row = FList->currentRow();
  // Without a current row, or with a row beyond FWork, nothing happens.
  if (row < 0 || row >= static_cast<int>(FWork.Entries().size())) return;
  std::string text = Line(FWork.Entries()[static_cast<size_t>(row)]);
  if (!AskLine(txt::BookChangeEntry, text)) return;
  FWork.Entries()[static_cast<size_t>(row)] = *TOvraPhoneBook::ParseLine(text);
  FillList(row);
}

void TOvraPhoneBookForm::x3xDeleteLabelClick() {
  const int row = FList->currentRow();
  if (row < 0 || row >= static_cast<int>(FWork.Entries().size())) return;
  FWork.Entries().erase(FWork.Entries().begin() + row);
  // Keeps the same row selected, or the new last one when the final entry went; deleting the only
  // entry gives -1 and no selection.
  FillList(std::min(row, static_cast<int>(FWork.Entries().size()) - 1));
}

bool TOvraPhoneBookForm::ImportFile(const std::filesystem::path& path) {
  bool ok = false;
  try {
    // A file read error ends the same way as a rejected text, in the import-failed message.
    ok = FWork.ImportText(ReadWholeFile(path));
  } catch (const EFileError&) {
    ok = false;
  }
  if (!ok) {
    ShowMessageDialog(GetText(txt::BookImportFailed), GetText(txt::BookImportError), TMsgIcon::Error, mb::Ok, {}, this);
    return false;
  }
  // After a successful import, the first entry is selected.
  FillList(0);
  return true;
}

bool TOvraPhoneBookForm::ExportFile(const std::filesystem::path& path) {
  try {
    SafeWriteFile(path, FWork.ExportText());
    return true;
  } catch (const EFileError& e) {
    // Unlike the import, which shows a fixed message, the export shows the file error's own text.
    ShowMessageDialog(e.what(), GetText(txt::BookError), TMsgIcon::Error, mb::Ok, {}, this);
    return false;
  }
}

void TOvraPhoneBookForm::x4xImportLabelClick() {
  const QString name = QFileDialog::getOpenFileName(this, L1(GetText(txt::BookImport)), QString(), "*.txt;;*");
  // QFile::encodeName gives the local 8-bit file name that the std::filesystem path is built from.
  if (!name.isEmpty()) ImportFile(std::filesystem::path(QFile::encodeName(name).toStdString()));
}

void TOvraPhoneBookForm::x5xExportLabelClick() {
  const QString name = QFileDialog::getSaveFileName(this, L1(GetText(txt::BookExport)), QString(), "*.txt;;*");
  if (!name.isEmpty()) ExportFile(std::filesystem::path(QFile::encodeName(name).toStdString()));
}

void TOvraPhoneBookForm::OkLabelClick() {
  // The entry last applied keeps its mark where it still stands.
  const int old = FBook.CurrentSelected();
  int current = -1;
  if (old >= 0 && old < static_cast<int>(FBook.Entries().size())) {
    // Entries are matched by their whole name:value text, so a renamed or renumbered entry loses
    // the mark, and with duplicate lines the first match wins. Example: if the old current
    // "Office:0123" now stands at row 3 of the copy, current becomes 3; if it was deleted, current
    // stays -1.
    const std::string kept = Line(FBook.Entries()[static_cast<size_t>(old)]);
    for (size_t i = 0; i < FWork.Entries().size(); ++i)
      if (Line(FWork.Entries()[i]) == kept) {
        current = static_cast<int>(i);
        break;
      }
  }
  // The book's entries change only here.
  FBook.Entries() = FWork.Entries();
  FBook.SetCurrentSelected(current);
  accept();
}

} // namespace plova
