#pragma once
// The recording manager as the main window uses it: the real manager with
// its questions answered by windows, and the File menu's recording commands.

#include "ui/recording/RecordingManagerApi.h"

#include <memory>

namespace plova {

class TRecordingDialogs;
class TRecordingManager;

class TQtRecordingManager : public TRecordingManagerApi {
public:
  // settings: the configuration's store, parent: the main window; both
  // outlive this object.
  TQtRecordingManager(TIniList& settings, QWidget* parent);
  ~TQtRecordingManager() override;

  TRecordingManager& Manager() { return *FManager; }

  int Count() const override;
  int CurrentIndex() const override;
  TRecording* CurrentRecording() const override;
  bool CurrentModified() const override;
  std::string DisplayName(int index) const override;
  void SelectRecording(int index) override;

  void OpenFile(const std::string& path) override;
  void ApplyReferenceIfWanted() override;
  void AddDeviceRecording(const TDeviceLogSource& log, const std::string& sensorId, QWidget* parent) override;
  const TRecentFiles& RecentFiles() const override;
  bool ConfirmUnsaved(QWidget* parent) override;

  void OpenDialog(QWidget* parent) override;
  void SaveCurrent() override;
  void SaveCurrentAs() override;
  void SaveAll() override;
  void CloseCurrent() override;
  void CloseAll() override;
  void ReferenceDialog(QWidget* parent) override;

  void LoadSettings(TIniList& settings) override;
  void SaveSettings(TIniList& settings) override;

private:
  TIniList& FSettings;
  QWidget* FParent;
  std::unique_ptr<TRecordingDialogs> FDialogs;
  std::unique_ptr<TRecordingManager> FManager;
};

} // namespace plova
