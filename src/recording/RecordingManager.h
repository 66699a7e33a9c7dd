#pragma once
// Owner of every open recording: which one is current, the names of new
// recordings, the questions about unsaved changes, the recent-file list and
// the reference recording whose display settings other recordings copy.
// The questions go through TRecordingManagerQuestions, so the logic runs
// (and is tested) without windows; the main window supplies the dialogs.

#include "base/ApplicationConfig.h"
#include "recording/Recording.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plova {

class TIniList;

enum class TAnswer { Yes, No, Cancel };
enum class TUnsavedChoice { SaveAndClose, CloseWithoutSaving, Cancel };

class TRecordingManagerQuestions {
public:
  virtual ~TRecordingManagerQuestions() = default;
  // Message 22 (kind 1, faulty data) or 23 (kind 2, faulty time stamps).
  virtual bool AskRepair(const TRecording& r, int kind) = 0;
  // Message 9: save the changes to this recording?
  virtual TAnswer AskSaveChanges(const TRecording& r) = 0;
  // The unsaved-recordings list; `checked` comes all true and returns the
  // user's choice.
  virtual TUnsavedChoice AskUnsaved(const std::vector<TRecording*>& unsaved, std::vector<bool>& checked) = 0;
  // The save dialog; nothing on cancel.
  virtual std::optional<std::filesystem::path> AskSaveName(const std::filesystem::path& proposed) = 0;
  // "Load the reference recording now?"
  virtual TAnswer AskLoadReference() = 0;
  // Message `id` (7 cannot open, 10 name in use, 18 cannot save) with its
  // argument and, for tests and logs, the technical reason.
  virtual void ShowError(int id, const std::string& argument, const std::string& reason) = 0;
};

class TRecordingManager {
public:
  // settings: the configuration's store (sections "RecentFiles" and
  // "ReferenceSettings"); it must outlive the manager.
  TRecordingManager(TIniList& settings, TRecordingManagerQuestions& questions);
  ~TRecordingManager();

  int Count() const { return static_cast<int>(FItems.size()); }
  TRecording* Get(int i) const;
  TRecording* Current() const { return FCurrent; }
  int CurrentIndex() const;
  int IndexOf(const TRecording* r) const;
  TRecording* Reference() const { return FReference; }
  // The list names (each recording's FileName at the last refresh).
  const std::vector<std::string>& Names() const { return FNames; }
  std::vector<std::string> FillNames() const;

  void Add(std::unique_ptr<TRecording> recording);
  void Select(int index);
  bool SelectByName(const std::filesystem::path& path);
  bool IsNameFree(const std::filesystem::path& path) const;
  // Opens a recording file; false (with message 7) when it cannot be read.
  bool Open(const std::filesystem::path& path);

  // Each answers true when the recording ended up saved.
  bool Save(TRecording* r = nullptr);
  bool SaveAs(TRecording* r = nullptr);
  bool SaveAll(std::vector<TRecording*> list = {});
  // True when the user may go on closing (everything wanted is saved).
  bool ConfirmSave(std::vector<TRecording*> list = {});
  // False when the recording stays open (cancel, or its save failed).
  bool Close(TRecording* r = nullptr);
  bool CloseAll(std::vector<TRecording*> list = {});
  void ExtractCurrent();

  void MakeCurrentReference() { FReference = FCurrent; }
  void ApplyReference(int index);
  void ApplyReferenceToAll();

  void LoadSettings();
  void SaveSettings();
  TRecentFiles& RecentFiles() { return FRecent; }

  bool UseReferenceWhileOpening = false;
  bool UseReferenceReceive = false;
  bool BatchMode() const { return FBatchMode; }

  void NotifyBeforeChange(TRecording* r);
  void Refresh();
  std::function<void(TRecording*)> OnBeforeRecordingChange;
  std::function<void()> OnRecordingsChanged;

private:
  bool WriteFile(TRecording& r, const std::filesystem::path& path);
  std::vector<TRecording*> AllOr(std::vector<TRecording*> list) const;

  TIniList& FSettings;
  TRecordingManagerQuestions& FQuestions;
  std::vector<std::unique_ptr<TRecording>> FItems;
  std::vector<std::string> FNames;
  TRecording* FCurrent = nullptr;
  TRecording* FReference = nullptr;
  int FNextNameNumber = 1;
  int FNextSerialNumber = 0;
  bool FBatchMode = false;
  TRecentFiles FRecent;
};

} // namespace plova
