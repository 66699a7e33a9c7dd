#pragma once
// What the main window needs of the recording manager. The manager owns the
// open recordings and the recent-file list. TNoRecordingManager opens
// nothing but keeps the recent files stored in the settings: the main window
// runs with it when it is given no way to build the real one.

#include "base/ApplicationConfig.h"
#include "recording/DeviceLogSource.h"

#include <functional>
#include <string>

class QWidget;

namespace plova {

class TIniList;
class TRecording;

class TRecordingManagerApi {
public:
  virtual ~TRecordingManagerApi() = default;

  // Announced after a recording is opened, closed or made current.
  std::function<void()> OnRecordingsChanged;
  // Announced before the given recording is saved, closed, printed or left.
  std::function<void(int index)> OnBeforeRecordingChange;

  virtual int Count() const = 0;
  // -1 when no recording is current.
  virtual int CurrentIndex() const = 0;
  // The current recording itself (owned by the manager); null when none.
  virtual TRecording* CurrentRecording() const { return nullptr; }
  virtual bool CurrentModified() const = 0;
  // The file name relative to the current folder.
  virtual std::string DisplayName(int index) const = 0;
  virtual void SelectRecording(int index) = 0;

  // Opens a recording or legacy recording file and makes it current.
  virtual void OpenFile(const std::string& path) = 0;
  // After a recent file is opened: applies the reference recording when the
  // user asked for that on every open.
  virtual void ApplyReferenceIfWanted() {}
  virtual const TRecentFiles& RecentFiles() const = 0;
  // A recording downloaded from a device for the workstation: it joins
  // named after its device entry and number ("Recording 3-00003.cvrf"), yet
  // without a file (Save asks where, proposing that name), and becomes
  // current; the
  // reference is applied when the user asked for that on every download.
  // Reports its own failures.
  virtual void AddDeviceRecording(const TDeviceLogSource& log, const std::string& sensorId, QWidget* parent) {
    (void)log, (void)sensorId, (void)parent;
  }

  // Asks about unsaved recordings before the program ends; false when the
  // user cancels.
  virtual bool ConfirmUnsaved(QWidget* parent) = 0;

  // The File menu's recording commands. Each ends silently when the user
  // cancels and reports its own failures; a recording whose save failed or
  // was cancelled stays open and unsaved.
  virtual void OpenDialog(QWidget*) {}
  virtual void SaveCurrent() {}
  virtual void SaveCurrentAs() {}
  virtual void SaveAll() {}
  virtual void CloseCurrent() {}
  virtual void CloseAll() {}
  // The reference recording dialog.
  virtual void ReferenceDialog(QWidget*) {}

  virtual void LoadSettings(TIniList& settings) = 0;
  virtual void SaveSettings(TIniList& settings) = 0;
};

class TNoRecordingManager : public TRecordingManagerApi {
public:
  int Count() const override { return 0; }
  int CurrentIndex() const override { return -1; }
  bool CurrentModified() const override { return false; }
  std::string DisplayName(int) const override { return {}; }
  void SelectRecording(int) override {}
  void OpenFile(const std::string&) override {}
  const TRecentFiles& RecentFiles() const override { return FRecent; }
  bool ConfirmUnsaved(QWidget*) override { return true; }
  void LoadSettings(TIniList& settings) override { FRecent.Load(settings); }
  void SaveSettings(TIniList& settings) override { FRecent.Save(settings); }

private:
  TRecentFiles FRecent;
};

} // namespace plova
