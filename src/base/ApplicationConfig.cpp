/*
 * Loads and saves the per-user settings file and keeps window placements and recent-file lists in
 * sections of its TIniList. Load parses the XML under the root kRoot, copies the Globals values
 * into fields, and on any exception falls back to the defaults. Save writes those fields back into
 * Globals and replaces the file. TIniList works on a current section, so every method selects its
 * section before reading or writing. Save failures are reported through a process-wide flag shared
 * by all instances.
 */
#include "base/ApplicationConfig.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/SafeFile.h"
#include "base/Texts.h"
#include "base/UserPaths.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace plova {

namespace fs = std::filesystem;

namespace {
const char* const kRoot = "CvApplicationConfig";
const char* const kGlobals = "Globals";
// Process-wide and atomic, so only the first failing save of any instance on any thread calls
// OnSaveError. Later failures just answer false until ResetSaveErrorShown.
std::atomic<bool> gSaveErrorShown{false};
} // namespace

fs::path TApplicationConfig::DefaultFileName() { return ConfigFolder() / ("plova-" + UserName() + ".cvacf"); }

TApplicationConfig::TApplicationConfig(fs::path fileName) : FFileName(std::move(fileName)) {}

void TApplicationConfig::Load() {
  try {
    TXmlReader reader;
    reader.LoadFromFile(FFileName);
    FSettings.LoadFromXml(reader, kRoot);
    FSettings.SelectSection(kGlobals);
    FFirstRun = FSettings.GetBool("FirstRun", true);
    FWasShutDown = FSettings.GetBool("WasShutDown", false);
    FLanguage = FSettings.GetString("Language", "en");
    FShowDownloadRecoveryInfo = FSettings.GetBool("ShowDownloadRecoveryInfo", true);
    FWorkingDirectory = FSettings.GetString("WorkingDirectory", "");
  } catch (const std::exception&) {
    FFirstRun = true;
    FWasShutDown = false;
    FLanguage = "en";
    FShowDownloadRecoveryInfo = true;
    FWorkingDirectory.clear();
  }
  // The section is selected again because the catch path may have left none selected. FirstRun is
  // written false whether or not a file existed, so the next save records that a run has happened.
  // FFirstRun keeps the value read, so this run still counts as the first.
  FSettings.SelectSection(kGlobals);
  FSettings.SetBool("FirstRun", false);
}

void TApplicationConfig::SetLanguage(const std::string& code) {
  // An unchanged code returns before touching the settings.
  if (code == FLanguage) return;
  FLanguage = code;
  FSettings.SelectSection(kGlobals);
  FSettings.SetString("Language", code);
}

std::string TApplicationConfig::BuildFileText() {
  TXmlWriter w;
  w.WriteText("Automatic generated file! Do not modify\r\n\r\n");
  w.WriteHeader();
  // With a reset pending, the text holds only the note and the XML header, without any settings.
  if (!FResetPending) FSettings.SaveToXml(w, kRoot);
  return w.Buffer();
}

bool TApplicationConfig::Save(bool wasShutDown) {
  // Language and FirstRun were already put into the settings when they changed or were loaded.
  // Only these three fields are copied here, right before writing.
  FSettings.SelectSection(kGlobals);
  FSettings.SetBool("WasShutDown", wasShutDown);
  FSettings.SetBool("ShowDownloadRecoveryInfo", FShowDownloadRecoveryInfo);
  FSettings.SetString("WorkingDirectory", FWorkingDirectory);
  try {
    // The file can hold a SIM PIN: private folder, owner-only file.
    EnsurePrivateFolder(FFileName.parent_path());
    SafeWriteFile(FFileName, BuildFileText(), 0600);
    return true;
  } catch (const std::exception&) {
    // exchange sets the flag and answers its old value, so only one failure reports even when
    // saves fail at the same time.
    if (!gSaveErrorShown.exchange(true) && OnSaveError) {
      std::string msg;
      try {
        // Format can raise when the translated text does not fit the three arguments; the
        // unformatted text is shown instead.
        msg = Format(GetLibText(lib::SaveSettingsFailed),
                     {FFileName.filename().string(), FFileName.parent_path().string(), std::string("plova")});
      } catch (const EOvraError&) {
        msg = GetLibText(lib::SaveSettingsFailed);
      }
      OnSaveError(msg, GetLibText(lib::SaveSettingsCaption));
    }
    return false;
  }
}

bool TApplicationConfig::SaveErrorShown() { return gSaveErrorShown; }
void TApplicationConfig::ResetSaveErrorShown() { gSaveErrorShown = false; }

void TApplicationConfig::StoreWindow(const std::string& section, const TWindowPlacement& p) {
  FSettings.SelectSection(section);
  FSettings.SetBool("Maximized", p.Maximized);
  // Position and size are stored only for a normal window, so a maximized or minimized window
  // keeps the last normal bounds stored in the section.
  if (!p.Maximized && !p.Minimized) {
    FSettings.SetInt("Top", p.Top);
    FSettings.SetInt("Left", p.Left);
    FSettings.SetInt("Width", p.Width);
    FSettings.SetInt("Height", p.Height);
  }
}

// With high below low, any value below low answers low and every other value answers high.
int LimitTo(int value, int low, int high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// The key "Top" marks a stored placement. Stored values are clamped to ±1000000 before the int
// conversion, so a huge stored number cannot overflow. Example: with an area at Left 1280 and
// Width 1920, a stored Left of 100 and a Width of 800 limit Left to [1280, 2400], which gives
// 1280.
std::optional<TWindowPlacement> TApplicationConfig::RestoreWindow(const std::string& section, int minWidth,
                                                                  int minHeight, const TWorkArea& area) {
  FSettings.SelectSection(section);
  if (!FSettings.HasKey("Top")) return std::nullopt;
  auto get = [&](const char* key, int def) {
    int64_t v = FSettings.GetInt(key, def);
    return static_cast<int>(std::clamp<int64_t>(v, -1000000, 1000000));
  };
  TWindowPlacement p;
  p.Width = LimitTo(get("Width", 400), minWidth, area.Width);
  p.Height = LimitTo(get("Height", 300), minHeight, area.Height);
  // Bounds relative to the work area, so a second screen that does not
  // start at 0 keeps the window on it.
  p.Left = LimitTo(get("Left", 10), area.Left, area.Left + area.Width - p.Width);
  p.Top = LimitTo(get("Top", 10), area.Top, area.Top + area.Height - p.Height);
  // Minimized is never restored and stays false.
  p.Maximized = FSettings.GetBool("Maximized", false);
  return p;
}

void TRecentFiles::Add(const std::string& name) {
  // Removing first moves an existing name to the front, so the list holds each name at most once,
  // and Remove's single match is enough.
  Remove(name);
  FItems.insert(FItems.begin(), name);
}

void TRecentFiles::Remove(const std::string& name) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it) {
    if (*it == name) {
      FItems.erase(it);
      return;
    }
  }
}

void TRecentFiles::Load(TIniList& settings) {
  FItems.clear();
  settings.SelectSection("RecentFiles");
  int64_t count = settings.GetInt("Count", 0);
  // Reading stops at the first empty or missing entry and after at most 10000 entries, whatever
  // Count says.
  for (int64_t i = 0; i < count && i < 10000; ++i) {
    std::string v = settings.GetString("File" + std::to_string(i), "");
    if (v.empty()) break;
    FItems.push_back(v);
  }
}

void TRecentFiles::Save(TIniList& settings) const {
  settings.SelectSection("RecentFiles");
  // At most kMaxSaved entries are written. Older FileN keys beyond Count may stay in the section,
  // but Load reads only up to Count.
  int n = static_cast<int>(std::min<size_t>(FItems.size(), kMaxSaved));
  settings.SetInt("Count", n);
  for (int i = 0; i < n; ++i) settings.SetString("File" + std::to_string(i), FItems[static_cast<size_t>(i)]);
}

bool CanCreateFilesIn(const fs::path& folder) {
  std::string templ = (folder / "FileAccessTest-XXXXXX").string();
  // mkstemp replaces the XXXXXX and creates the file exclusively. Success needs both the creation
  // and the removal of that same file.
  int fd = mkstemp(templ.data());
  if (fd < 0) return false;
  ::close(fd);
  return ::unlink(templ.c_str()) == 0;
}

} // namespace plova
