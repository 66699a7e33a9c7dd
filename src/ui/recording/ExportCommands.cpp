/*
 * Runs the Export and Export-all menu commands for the main window. TExportParameter is owned here
 * and is loaded from and saved to the configuration. Every run first passes through
 * TExportDataSettingsForm, which edits these parameters in place; accepting saves them. A single
 * export then asks for the target and writes the current recording once. A folder export reads
 * each .cvrf file of the input folder into a private recording and writes it as <stem>.txt into
 * the output folder. Both paths go through Write, which throttles progress updates and polls for
 * abort, inside an application-modal progress window.
 */
#include "ui/recording/ExportCommands.h"

#include "base/ApplicationConfig.h"
#include "base/DataUtils.h"
#include "base/Format.h"
#include "base/Texts.h"
#include "export/DiademFileExporter.h"
#include "export/ExportParameter.h"
#include "recording/Recording.h"
#include "recording/RecordingFileReader.h"
#include "ui/common/Latin1.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/ProgressForm.h"
#include "ui/common/SystemFormat.h"
#include "ui/recording/ExportDataSettingsForm.h"
#include "ui/recording/RecordingDialogs.h"
#include "ui/recording/RecordingManagerApi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>

#include <algorithm>
#include <array>

namespace plova {

namespace fs = std::filesystem;

namespace {
// Menu items whose commands work; each joins the list when it is built.
constexpr std::array<std::string_view, 2> kBuiltItems{"x10xExportMenuItem", "x68xExportAllMenuItem"};
// ListedIn searches this view over the two built item names.
constexpr std::span<const std::string_view> kBuilt{kBuiltItems};

// The line a folder export notes for a file it could not export.
constexpr char kExportError[] = "Error exporting %s.";
// The progress window follows a running export this often; in between the
// writer runs undisturbed.
constexpr int kProgressIntervalMs = 100;

// The recording files of folder, in the order of their names.
std::vector<fs::path> RecordingFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // Any iteration error ends the scan, so an unreadable or missing folder gives an empty list and
  // ExportAll does nothing. The extension match ignores case, so "A.CVRF" is included.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && LowerAscii(it->path().extension().string()) == ".cvrf")
      files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

// A progress window that keeps the rest of the program still while an
// export runs: the recording being written must not be closed meanwhile.
void StartProgress(TOvraProgressForm& progress, const std::string& title) {
  progress.setWindowModality(Qt::ApplicationModal);
  progress.Start(title, true, true);
}

} // namespace

bool TExportCommands::IsBuilt(std::string_view objectName) { return ListedIn(kBuilt, objectName); }

TExportCommands::TExportCommands(const TCommandContext& context)
    : TAreaCommands(context), FParams(std::make_unique<TExportParameter>()) {}

TExportCommands::~TExportCommands() = default;

void TExportCommands::LoadSettings(TIniList& settings) { FParams->LoadFromConfig(settings); }

void TExportCommands::SaveSettings(TIniList& settings) { FParams->SaveToConfig(settings); }

bool TExportCommands::EditSettings(bool folderMode) {
  TExportDataSettingsForm form(*FParams, folderMode, SystemFormatSettings(), Context().Window);
  if (form.exec() != QDialog::Accepted) return false;
  // The settings are saved only on OK, and only when the context carries a configuration.
  if (Context().Config) SaveSettings(Context().Config->Settings());
  return true;
}

void TExportCommands::Export() {
  TRecording* recording = Context().Recordings ? Context().Recordings->CurrentRecording() : nullptr;
  // With no current recording the settings dialog is never shown.
  if (!recording || !EditSettings(false)) return;
  const fs::path target = AskTarget(*recording);
  if (target.empty()) return;
  TOvraProgressForm progress(Context().Window);
  StartProgress(progress, GetText(txt::ExportDataFirst));
  // A single file is one unit of the total; Write moves the current-item bar within it.
  progress.SetTotal(0, 1, recording->BaseName());
  try {
    Write(*recording, target, progress, true);
  } catch (const std::exception& e) {
    progress.Finish();
    ShowMessageDialog(e.what(), "", TMsgIcon::Error, mb::Ok, {}, Context().Window);
  }
  progress.Finish();
}

fs::path TExportCommands::AskTarget(const TRecording& recording) {
  TExportParameter& p = *FParams;
  // An empty export path falls back to the process's current directory. The trailing '/' added
  // next stays in the parameters.
  if (p.FilePath.empty()) {
    std::error_code ec;
    p.FilePath = fs::current_path(ec).string();
  }
  if (p.FilePath.back() != '/') p.FilePath += '/';
  const std::string& extension = p.DefaultFileExtension;
  // For FilePath "/data/", BaseName "run1" and extension "txt" this gives /data/run1.txt; an empty
  // extension gives /data/run1.
  const fs::path target = p.FilePath + recording.BaseName() + (extension.empty() ? "" : "." + extension);
  // With KeepName set, a save dialog pre-filled with this name chooses the file; its own overwrite
  // handling replaces the question below.
  if (p.KeepName) {
    QFileDialog dialog(Context().Window, L1(GetText(txt::ExportDataFirst)));
    dialog.setObjectName("ExportFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(extension.empty() ? QStringLiteral("*") : "*." + L1(extension));
    dialog.setDefaultSuffix(L1(extension));
    dialog.setDirectory(PathText(p.FilePath));
    dialog.selectFile(PathText(target.filename()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return PathFromQt(dialog.selectedFiles().first());
  }
  std::error_code ec;
  // Without the dialog, an existing target needs an explicit Yes; No returns the empty path that
  // means cancel.
  if (fs::exists(target, ec) &&
      ShowMessageDialog(Format(GetText(txt::ExportOverwriteAsk), {PathLatin1(target)}), "", TMsgIcon::Warning,
                        mb::Yes | mb::No, {}, Context().Window) != mr::Yes)
    return {};
  return target;
}

bool TExportCommands::Write(TRecording& recording, const fs::path& target, TOvraProgressForm& progress,
                            bool stopOnAbort) {
  QElapsedTimer sinceUpdate;
  sinceUpdate.start();
  // Progress and event processing happen at most every 100 ms. Returning false tells the writer to
  // stop. For done 250 of total 1000 the bar is set to 249 of 1000, and total 0 sets it to 999.
  const TExportProgress step = [&](int64_t done, int64_t total) {
    if (sinceUpdate.elapsed() >= kProgressIntervalMs) {
      sinceUpdate.restart();
      const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
      progress.SetCurrent(static_cast<int>(share * 1000) - 1, 1000, "");
      // The abort label and Escape are seen here.
      QCoreApplication::processEvents();
    }
    return !(stopOnAbort && progress.Aborting());
  };
  // A folder export always writes text.
  if (FParams->FormatSelection == ExportFormatTdm && !FParams->DoFolderExport) {
    TDiademFileExporter exporter(recording);
    exporter.OnProgress = step;
    return exporter.Export(target);
  }
  return WriteTableFile(recording, *FParams, SystemFormatSettings(), target, step);
}

void TExportCommands::ExportAll() {
  // The settings dialog opens in folder mode, so the input and output folders come from it.
  if (!EditSettings(true)) return;
  const std::vector<fs::path> files = RecordingFiles(FParams->InputFolderPath);
  if (files.empty()) return;
  ExportFolder(files);
}

void TExportCommands::ExportFolder(const std::vector<fs::path>& files) {
  // Cleared per run, so FolderErrors describes only the last folder export.
  FFolderErrors.clear();
  TOvraProgressForm progress(Context().Window);
  StartProgress(progress, GetText(txt::ExportFolderTitle));
  if (QWidget* window = Context().Window)
    progress.move(window->geometry().center() - progress.rect().center());
  const int n = static_cast<int>(files.size());
  const fs::path output = FParams->FilePath;
  // Abort is checked between files only, because Write gets stopOnAbort false here.
  for (int i = 0; i < n && !progress.Aborting(); ++i) {
    const std::string name = files[static_cast<size_t>(i)].stem().string();
    // The label reads e.g. "3/10: run3". processEvents paints it before the file is read.
    progress.SetTotal(i, n, std::to_string(i + 1) + "/" + std::to_string(n) + ": " + name);
    QCoreApplication::processEvents();
    try {
      // A recording of its own: the open recordings never see it.
      const std::unique_ptr<TRecording> recording = TRecordingFileReader::ReadFile(files[static_cast<size_t>(i)]);
      // Escape ends the run after this file, never inside it.
      Write(*recording, output / (name + ".txt"), progress, false);
    } catch (const std::exception&) {
      // Any read or write exception notes the file and moves on to the next.
      FFolderErrors.push_back(Format(kExportError, {name}));
    }
  }
  progress.Finish();
  if (FFolderErrors.empty()) return;
  TMessageOptions options;
  // The failed files are shown together in one list after the run.
  options.List = FFolderErrors;
  ShowMessageDialog(GetText(txt::ExportFolderTitle), "", TMsgIcon::Error, mb::Ok, options, Context().Window);
}

} // namespace plova
