#pragma once
// Text and DIAdem export of the current recording, and of whole folders.
// The main window's menu handlers forward here; see TAreaCommands. The
// commands hold the export settings for the run (read from and written to
// the configuration with the main window's settings), ask for them in the
// export dialog, ask for the target file where the settings say so, and
// write with progress and abort. A folder export reads each recording file
// into a recording of its own, which never joins the open recordings, and
// shows the files that failed once at the end.
// The UI thread.

#include "ui/common/AreaCommands.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace plova {

class TIniList;
class TOvraProgressForm;
class TRecording;
struct TExportParameter;

class TExportCommands : public TAreaCommands {
public:
  explicit TExportCommands(const TCommandContext& context);
  ~TExportCommands() override;
  // Whether the command of the menu item with this object name works yet.
  static bool IsBuilt(std::string_view objectName);

  TExportParameter& Parameters() { return *FParams; }
  // The configuration section of the export settings.
  void LoadSettings(TIniList& settings);
  void SaveSettings(TIniList& settings);
  // The lines of the files the last folder export could not export.
  const std::vector<std::string>& FolderErrors() const { return FFolderErrors; }

  void Export();  // x10xExportMenuItem
  void ExportAll();  // x68xExportAllMenuItem

private:
  bool EditSettings(bool folderMode);
  // The file the current recording goes to; empty when the user cancelled.
  std::filesystem::path AskTarget(const TRecording& recording);
  // Writes recording to target in the chosen format; false when aborted.
  // Raises what the writers raise.
  bool Write(TRecording& recording, const std::filesystem::path& target, TOvraProgressForm& progress,
             bool stopOnAbort);
  // Exports each file to the export folder; notes and then shows failures.
  void ExportFolder(const std::vector<std::filesystem::path>& files);

  std::unique_ptr<TExportParameter> FParams;
  std::vector<std::string> FFolderErrors;
};

} // namespace plova
