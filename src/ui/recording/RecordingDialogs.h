#pragma once
// The recording manager's questions as windows: the repair, save-changes and
// load-reference questions and its error messages in the message dialog, the
// unsaved-recordings list in the save-check form, and the platform's open and
// save dialogs with the recording filters of the current language.

#include "recording/RecordingManager.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace plova {

class TRecordingDialogs : public TRecordingManagerQuestions {
public:
  // parent: the window the dialogs belong to; it must outlive this object.
  explicit TRecordingDialogs(QWidget* parent) : FParent(parent) {}

  bool AskRepair(const TRecording& r, int kind) override;
  TAnswer AskSaveChanges(const TRecording& r) override;
  TUnsavedChoice AskUnsaved(const std::vector<TRecording*>& unsaved, std::vector<bool>& checked) override;
  std::optional<std::filesystem::path> AskSaveName(const std::filesystem::path& proposed) override;
  TAnswer AskLoadReference() override;
  void ShowError(int id, const std::string& argument, const std::string& reason) override;

  // The open dialog: the chosen files, none on cancel.
  std::vector<std::filesystem::path> AskOpenNames();

private:
  QWidget* FParent;
};

// A filter of the text tables ("Caption(*.a; *.b)|*.a;*.b|...") as Qt's
// name filters ("Caption (*.a *.b);;...").
QString QtNameFilters(const std::string& filterText);
// A path as the file system names it, for showing.
QString PathText(const std::filesystem::path& path);
// A path inside a Latin-1 text; characters outside Latin-1 become "?".
std::string PathLatin1(const std::filesystem::path& path);
std::filesystem::path PathFromQt(const QString& path);

} // namespace plova
