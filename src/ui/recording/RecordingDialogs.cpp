/*
 * Answers the recording manager's questions with windows. Each Ask method builds a message dialog,
 * the save-check form or a platform file dialog parented to FParent, runs it modally and turns the
 * result into the manager's answer types. Message results pass through AnswerOf, where anything
 * but Yes or No counts as Cancel. Paths cross between std::filesystem and Qt through PathText and
 * PathFromQt, which use Qt's file-name encoding, and go into Latin-1 message texts through
 * PathLatin1. The file dialogs take their titles, filters and extension from the text tables of
 * the current language.
 */
#include "ui/recording/RecordingDialogs.h"

#include "base/Format.h"
#include "base/Texts.h"
#include "ui/common/MessageDialog.h"
#include "ui/recording/SaveCheckForm.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

namespace plova {

namespace fs = std::filesystem;

namespace {

// The question has no entry in the text tables; its wording is fixed.
constexpr char kLoadReferenceQuestion[] = "Wollen sie die Referenzaufnahme jetzt laden?!";

// A translated text takes the argument only where it has the place for it,
// so a translation without "%s" still shows instead of raising.
std::string TextWith(int id, const std::string& argument) {
  const std::string text = GetText(id);
  // Only a signature of exactly one string placeholder qualifies; a text with two placeholders or
  // a numeric one is shown as it stands, without the argument.
  return PlaceholderSignature(text) == "s" ? Format(text, {argument}) : text;
}

// A closed window or any other result becomes Cancel, so an unexpected button is never taken as
// Yes or No.
TAnswer AnswerOf(int result) {
  switch (result) {
  case mr::Yes: return TAnswer::Yes;
  case mr::No: return TAnswer::No;
  default: return TAnswer::Cancel;
  }
}

// A relative path is anchored at the current folder so the save dialog opens there; when that
// folder cannot be read, the path comes back unchanged instead of failing.
fs::path Absolute(const fs::path& p) {
  if (p.empty() || p.is_absolute()) return p;
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return ec ? p : cwd / p;
}

} // namespace

QString QtNameFilters(const std::string& filterText) {
  const QStringList parts = QString::fromLatin1(filterText).split('|');
  QStringList filters;
  // Parts come in caption/pattern pairs; a trailing part without its pattern partner is dropped by
  // the i + 1 bound.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    // The caption's own bracketed list is cut off and rebuilt from the pattern part, so
    // "Caption(*.a; *.b)" with "*.a;*.b" becomes "Caption (*.a *.b)".
    const QString caption = parts[i].section('(', 0, 0).trimmed();
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    filters << caption + " (" + patterns.join(' ') + ")";
  }
  return filters.join(";;");
}

QString PathText(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

std::string PathLatin1(const fs::path& path) { return PathText(path).toLatin1().toStdString(); }

fs::path PathFromQt(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

bool TRecordingDialogs::AskRepair(const TRecording&, int kind) {
  // Kind 1 is asked as faulty data; every other kind is asked as faulty time stamps, and only Yes
  // means repair.
  const int id = kind == 1 ? txt::FaultyData : txt::FaultyTimeStamps;
  return ShowMessageDialog(GetText(id), "", TMsgIcon::Warning, mb::Yes | mb::No, {}, FParent) == mr::Yes;
}

TAnswer TRecordingDialogs::AskSaveChanges(const TRecording& r) {
  // The file name goes in as Latin-1 because the message text is built as Latin-1.
  return AnswerOf(ShowMessageDialog(TextWith(txt::SaveChangesAsk, PathLatin1(r.FileName)), "", TMsgIcon::Question,
                                    mb::Yes | mb::No | mb::Cancel, {}, FParent));
}

TUnsavedChoice TRecordingDialogs::AskUnsaved(const std::vector<TRecording*>& unsaved, std::vector<bool>& checked) {
  QStringList names;
  for (const TRecording* r : unsaved) names << PathText(r->FileName);
  TSaveCheckForm form(names, FParent);
  form.exec();
  // The ticks are copied out even when the form was cancelled; the returned choice tells the
  // manager whether to act on them.
  checked = form.Checked();
  return form.Choice();
}

std::optional<fs::path> TRecordingDialogs::AskSaveName(const fs::path& proposed) {
  QFileDialog dialog(FParent, QString::fromLatin1(GetText(txt::SaveRecordingAsTitle)));
  dialog.setObjectName("SaveRecordingDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QtNameFilters(GetText(txt::SaveRecordingFilter)));
  const QString extension = QString::fromLatin1(GetText(txt::RecordingExtension));
  dialog.setDefaultSuffix(extension);
  // The dialog adds the extension itself; it is proposed without one.
  fs::path start = Absolute(proposed);
  start.replace_extension();
  // Only a path that Absolute could not anchor lacks a parent; the dialog then keeps its own start
  // folder.
  if (start.has_parent_path()) dialog.setDirectory(PathText(start.parent_path()));
  dialog.selectFile(PathText(start.filename()));
  // Cancel, or an accept without a selection, gives nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  fs::path chosen = PathFromQt(dialog.selectedFiles().first());
  // A name chosen without an extension still gets the recording extension: with extension "x",
  // "Run" becomes "Run.x".
  if (!chosen.has_extension()) chosen += "." + extension.toStdString();
  return chosen;
}

std::vector<fs::path> TRecordingDialogs::AskOpenNames() {
  QFileDialog dialog(FParent, QString::fromLatin1(GetText(txt::OpenRecordingTitle)));
  dialog.setObjectName("OpenRecordingDialog");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilter(QtNameFilters(GetText(txt::OpenRecordingFilter)));
  dialog.setDefaultSuffix(QString::fromLatin1(GetText(txt::RecordingExtension)));
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  // When the current folder cannot be read, the dialog opens at its own default place.
  if (!ec) dialog.setDirectory(PathText(cwd));
  std::vector<fs::path> files;
  // Cancel returns an empty list, so the open loop in the caller opens nothing.
  if (dialog.exec() != QDialog::Accepted) return files;
  for (const QString& f : dialog.selectedFiles()) files.push_back(PathFromQt(f));
  return files;
}

TAnswer TRecordingDialogs::AskLoadReference() {
  return AnswerOf(
      ShowMessageDialog(kLoadReferenceQuestion, "", TMsgIcon::None, mb::Yes | mb::No | mb::Cancel, {}, FParent));
}

void TRecordingDialogs::ShowError(int id, const std::string& argument, const std::string& reason) {
  // The technical reason goes below the message: it names what the system
  // refused (a missing folder, a full disk), which the message cannot know.
  // A message without a place for the file name lists it there too.
  TMessageOptions options;
  if (!argument.empty() && PlaceholderSignature(GetText(id)) != "s") options.List.push_back(PathLatin1(argument));
  if (!reason.empty()) options.List.push_back(reason);
  // The name is inserted only where the text has a place for it; otherwise it already went into
  // the list above.
  ShowMessageDialog(TextWith(id, PathLatin1(argument)), "", TMsgIcon::Error, mb::Ok, options, FParent);
}

} // namespace plova
