/*
 * Builds a modal options dialog as a six-row, two-column table. Column 0 holds captions, and rows
 * 0 and 3 are bold headings with no editor. Column 1 holds cell widgets for the language, the
 * working folder with a browse button, and two Yes/No boxes. Each editor is filled from the
 * TApplicationConfig at construction. Nothing is written back until Apply, which runs from the OK
 * label and from Return/Enter. Apply stores the language, validates and stores the folder, then
 * writes the editor switches into the KpEditorOptions section of the settings.
 */
#include "ui/main/OptionsSettingsForm.h"

#include "base/ApplicationConfig.h"
#include "base/Format.h"
#include "base/Texts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/MessageDialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <unistd.h>

namespace plova {

namespace fs = std::filesystem;

namespace {

constexpr char kEditorSection[] = "KpEditorOptions";

// Each language by its own name (UTF-8).
struct TLanguageChoice {
  const char* Code;
  const char* Name;
};
constexpr TLanguageChoice kLanguages[] = {{"en", "English"}, {"de", "Deutsch"}, {"fr", "Fran\u00e7ais"}};

QString Text(int id) { return QString::fromLatin1(GetText(id)); }

// An unknown or empty configured code shows the first entry of kLanguages.
QString LanguageName(const std::string& code) {
  for (const TLanguageChoice& l : kLanguages)
    if (code == l.Code) return QString::fromUtf8(l.Name);
  return QString::fromUtf8(kLanguages[0].Name);
}

// Maps the shown name back to its code; a name that is not in kLanguages yields the first entry's
// code, "en".
std::string LanguageCodeOf(const QString& name) {
  for (const TLanguageChoice& l : kLanguages)
    if (name == QString::fromUtf8(l.Name)) return l.Code;
  return kLanguages[0].Code;
}

// Index 0 is No and index 1 is Yes; Apply reads a switch back as currentIndex() == 1.
QComboBox* YesNoBox(QWidget* parent, const char* name, bool value) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems({Text(txt::No), Text(txt::Yes)});
  box->setCurrentIndex(value ? 1 : 0);
  return box;
}

// Converts the edited text to the file system's local byte encoding, the form the config stores
// folders in.
std::string FolderText(const QString& s) { return QFile::encodeName(s).toStdString(); }

} // namespace

TOptionsSettingsForm::TOptionsSettingsForm(TApplicationConfig& config, QWidget* parent)
    : QDialog(parent), FConfig(config) {
  setObjectName("OptionsSettingsForm");
  auto* top = new QWidget(this);
  top->setObjectName("TopPanel");
  auto* topLayout = new QHBoxLayout(top);
  auto* title = new QLabel(Text(txt::OptionsTitle), top);
  title->setObjectName("TitleLabel");
  topLayout->addWidget(title);

  auto* main = new QWidget(this);
  main->setObjectName("MainPanel");
  auto* mainLayout = new QVBoxLayout(main);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  FList = new QTableWidget(6, 2, main);
  FList->setObjectName("PropertyList");
  FList->horizontalHeader()->hide();
  FList->verticalHeader()->hide();
  FList->horizontalHeader()->setStretchLastSection(true);
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FList->setSelectionMode(QAbstractItemView::NoSelection);
  // The list is only a frame for the editors in its value column.
  FList->setFocusPolicy(Qt::NoFocus);
  mainLayout->addWidget(FList);

  const int keys[6] = {txt::OptionsGeneral, txt::OptionsLanguage, txt::OptionsFolder, txt::OptionsEditor, txt::OptionsNameCaption, txt::OptionsFrameGroup};
  for (int row = 0; row < 6; ++row) {
    auto* key = new QTableWidgetItem(Text(keys[row]));
    if (row == 0 || row == 3) {
      QFont f = key->font();
      f.setBold(true);
      key->setFont(f);
    }
    FList->setItem(row, 0, key);
  }

  FLanguage = new QComboBox(FList);
  FLanguage->setObjectName("LanguageBox");
  for (const TLanguageChoice& l : kLanguages) FLanguage->addItem(QString::fromUtf8(l.Name));
  FLanguage->setCurrentText(LanguageName(FConfig.Language()));
  FList->setCellWidget(1, 1, FLanguage);

  auto* folderCell = new QWidget(FList);
  auto* folderLayout = new QHBoxLayout(folderCell);
  folderLayout->setContentsMargins(0, 0, 0, 0);
  folderLayout->setSpacing(0);
  // The configured folder bytes are decoded the same way FolderText encodes them, so an unchanged
  // folder round-trips to equal bytes.
  FFolder = new QLineEdit(QFile::decodeName(QByteArray::fromStdString(FConfig.WorkingDirectory())), folderCell);
  FFolder->setObjectName("FolderEdit");
  auto* browse = new QToolButton(folderCell);
  browse->setObjectName("BrowseButton");
  browse->setText("...");
  connect(browse, &QToolButton::clicked, this, &TOptionsSettingsForm::BrowseFolder);
  folderLayout->addWidget(FFolder, 1);
  folderLayout->addWidget(browse);
  FList->setCellWidget(2, 1, folderCell);

  TIniList& s = FConfig.Settings();
  // The selected section is the context for the GetBool calls that follow.
  s.SelectSection(kEditorSection);
  FNameIsCaption = YesNoBox(FList, "NameIsCaptionBox", s.GetBool("NameIsCaption", false));
  FFrameGroup = YesNoBox(FList, "FrameGroupBox", s.GetBool("GroupWithFrameBorder", false));
  FList->setCellWidget(4, 1, FNameIsCaption);
  FList->setCellWidget(5, 1, FFrameGroup);
  FList->resizeColumnToContents(0);
  // Widens the caption column by 16 pixels beyond its content so the text does not touch the
  // editors.
  FList->setColumnWidth(0, FList->columnWidth(0) + 16);

  auto* bottom = new QWidget(this);
  bottom->setObjectName("BottomPanel");
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->addStretch(1);
  auto* ok = new QLabel(bottom);
  ok->setObjectName("OkLabel");
  auto* cancel = new QLabel(bottom);
  cancel->setObjectName("CancelLabel");
  OnLabelClick(ok, [this] {
    // The dialog closes only when Apply succeeds; otherwise it stays open with the entries as
    // typed.
    if (Apply()) accept();
  });
  OnLabelClick(cancel, [this] { reject(); });
  bottomLayout->addWidget(ok);
  bottomLayout->addWidget(cancel);

  StyleDialogWindow(this);
  resize(460, 300);
}

void TOptionsSettingsForm::keyPressEvent(QKeyEvent* event) {
  // Return and Enter run the same path as the OK label. The event is accepted even when Apply
  // fails, so QDialog's own Enter handling never runs.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (Apply()) accept();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TOptionsSettingsForm::BrowseFolder() {
  const QString dir = QFileDialog::getExistingDirectory(this, QString::fromLatin1(ApplicationTitle()), FFolder->text());
  // A cancelled folder dialog returns an empty string, so the edit keeps its text.
  if (!dir.isEmpty()) FFolder->setText(dir);
}

bool TOptionsSettingsForm::CheckFolder(const std::string& folder) {
  std::error_code ec;
  // A missing folder leads to a Yes/No/Cancel question. Cancel keeps the dialog open, Yes tries to
  // create the folder, and No skips creation and goes straight to the writability test.
  if (!fs::is_directory(folder, ec)) {
    const int answer = ShowMessageDialog(Format(GetText(txt::FolderMissingAsk), {folder}), "", TMsgIcon::Warning,
                                         mb::Yes | mb::No | mb::Cancel, {}, this);
    if (answer == mr::Cancel) return false;
    if (answer == mr::Yes) {
      fs::create_directories(folder, ec);
      // create_directories reports through ec; the folder is checked again because that is the
      // outcome that counts.
      if (!fs::is_directory(folder, ec)) {
        ShowMessageDialog(Format(GetText(txt::FolderNotCreated), {folder}), "", TMsgIcon::Error, mb::Ok, {}, this);
        return false;
      }
    }
  }
  if (!CanCreateFilesIn(folder)) {
    ShowMessageDialog(Format(GetText(txt::FolderNotWritable), {folder}), "", TMsgIcon::Error, mb::Ok, {}, this);
    return false;
  }
  return true;
}

// Steps run in order: language, folder, editor switches. A language change is stored and announced
// before the folder is checked, so it stays in effect even when a folder failure returns false.
bool TOptionsSettingsForm::Apply() {
  const std::string code = LanguageCodeOf(FLanguage->currentText());
  if (code != FConfig.Language()) {
    FConfig.SetLanguage(code);
    if (OnLanguageChanged) OnLanguageChanged();
  }

  // Normalizes the entry: with the working directory /home/u, "./data/" becomes /home/u/./data/,
  // then /home/u/data/, then /home/u/data. The size > 1 test keeps a bare "/".
  std::string folder = FolderText(FFolder->text().trimmed());
  if (!folder.empty()) {
    std::error_code ec;
    const fs::path full = fs::absolute(folder, ec).lexically_normal();
    if (!ec) folder = full.string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  }
  // An empty entry or the unchanged folder skips the check. A new folder is checked, stored and
  // made the process's working directory; failure of that last step is ignored through ec.
  if (!folder.empty() && folder != FConfig.WorkingDirectory()) {
    if (!CheckFolder(folder)) return false;
    FConfig.SetWorkingDirectory(folder);
    std::error_code ec;
    fs::current_path(folder, ec);
  }

  // The switches are written on every successful Apply, whether they changed or not.
  TIniList& s = FConfig.Settings();
  s.SelectSection(kEditorSection);
  s.SetBool("NameIsCaption", FNameIsCaption->currentIndex() == 1);
  s.SetBool("GroupWithFrameBorder", FFrameGroup->currentIndex() == 1);
  return true;
}

} // namespace plova
