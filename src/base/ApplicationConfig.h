#pragma once
// The per-user configuration: read once at start, written once right after
// start (to mark the run as not yet shut down) and once at a clean exit.
// Every subsystem keeps its settings in its own section of Settings().

#include "base/IniList.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plova {

// A window's placement as the settings store it.
struct TWindowPlacement {
  bool Maximized = false;
  bool Minimized = false;
  int Left = 10, Top = 10, Width = 400, Height = 300;
};

// The usable area of the screen the window is on.
struct TWorkArea {
  int Left = 0, Top = 0, Width = 1280, Height = 800;
};

class TApplicationConfig {
public:
  // The file "plova-<user>.cvacf" in the user's private configuration folder.
  static std::filesystem::path DefaultFileName();

  explicit TApplicationConfig(std::filesystem::path fileName = DefaultFileName());

  const std::filesystem::path& FileName() const { return FFileName; }
  TIniList& Settings() { return FSettings; }
  const TIniList& Settings() const { return FSettings; }

  // Reads the file; a missing or damaged file loads what can be read and
  // defaults the rest, silently. Afterwards FirstRun is 0 in memory.
  void Load();
  // Writes the file safely (0600 in a 0700 folder). A failure is reported
  // once per run through OnSaveError and answered false; never raised.
  bool Save(bool wasShutDown);

  bool FirstRun() const { return FFirstRun; }
  bool WasShutDown() const { return FWasShutDown; }
  const std::string& Language() const { return FLanguage; }
  void SetLanguage(const std::string& code);
  bool ShowDownloadRecoveryInfo() const { return FShowDownloadRecoveryInfo; }
  void SetShowDownloadRecoveryInfo(bool b) { FShowDownloadRecoveryInfo = b; }
  const std::string& WorkingDirectory() const { return FWorkingDirectory; }
  void SetWorkingDirectory(const std::string& dir) { FWorkingDirectory = dir; }

  // "Reset options": the exit save then writes no section at all, so the
  // next start returns every setting to its default.
  bool ResetPending() const { return FResetPending; }
  void SetResetPending(bool b) { FResetPending = b; }

  // Called with (message, caption) the first time a save fails in this run.
  std::function<void(const std::string&, const std::string&)> OnSaveError;
  static bool SaveErrorShown();
  static void ResetSaveErrorShown();  // for tests

  void StoreWindow(const std::string& section, const TWindowPlacement& p);
  // The placement to apply, limited to the work area; nothing when the
  // section holds no placement yet.
  std::optional<TWindowPlacement> RestoreWindow(const std::string& section, int minWidth, int minHeight,
                                                const TWorkArea& area);

  // The file text Save writes (for tests and tools).
  std::string BuildFileText();

private:
  std::filesystem::path FFileName;
  TIniList FSettings;
  bool FFirstRun = true;
  bool FWasShutDown = false;
  std::string FLanguage = "en";
  bool FShowDownloadRecoveryInfo = true;
  std::string FWorkingDirectory;
  bool FResetPending = false;
};

// Recent files, kept under section "RecentFiles". On Linux file names are
// compared exactly (two names differing in case are two files).
class TRecentFiles {
public:
  void Add(const std::string& name);
  void Remove(const std::string& name);
  const std::vector<std::string>& Items() const { return FItems; }
  void Load(TIniList& settings);
  void Save(TIniList& settings) const;
  static constexpr int kMaxSaved = 30;

private:
  std::vector<std::string> FItems;
};

// Checks that files can be created in a folder: creates a uniquely named
// file exclusively and removes exactly that file (never a user's file).
bool CanCreateFilesIn(const std::filesystem::path& folder);

// Clamps value to [low, high], the lower bound checked first.
int LimitTo(int value, int low, int high);

} // namespace plova
