#pragma once
// The recordings page: the recordings a device keeps beside the recording
// files of a folder. Recordings are downloaded one after another, either
// into the folder (named by the naming option) or into the workstation,
// where they become the current recording. A transfer cut off by a lost
// link keeps what arrived in the recovery file and can be resumed later.

#include "ui/common/FilenameInputForm.h"
#include "ui/device/FileManagerFrame.h"

#include <QPointer>

#include <deque>
#include <memory>

class QTimer;

namespace plova {

class TOvraProgressForm;
class TOvraSensorDirectory;
class TOvraSensorLog;
class TRecordingDownload;
class TDeviceLogArrays;

class TOvraRecordFileManagerFrame : public TOvraFileManagerFrame {
  Q_OBJECT
public:
  static constexpr const char* kFolderSection = "Folders";
  static constexpr const char* kFolderKey = "SensorRecordingFolder";
  static constexpr const char* kOptionSection = "CommentOptions";
  static constexpr const char* kOptionKey = "RecordingNameOption";
  static constexpr const char* kExtension = "cvrf";

  TOvraRecordFileManagerFrame(TOvraSensorNet& net, TApplicationConfig* config, QWidget* parent);
  ~TOvraRecordFileManagerFrame() override;

  void Load() override;
  // While the download progress window shows, the device window leaves the
  // link and the page alone.
  bool HoldsWindow() const override;

  // A finished download for the workstation: the window makes it a
  // recording (sensor identity = the device's name).
  std::function<void(const TDeviceLogArrays& log, const std::string& sensorId)> OnRecordingReceived;
  // Opens a recording file of the folder in the workstation.
  std::function<void(const std::string& path)> OnOpenFile;
  // The naming dialog; tests answer it.
  std::function<TFilenamePatternAnswer()> AskPattern;

  // The commands.
  void OpenSelected();
  void DeleteSelected();
  void DeleteAllRecordings();
  void TransferToFolder();
  void ResumeDownload();
  void RefreshLists() override;

  bool DownloadRunning() const;
  // Stops the running batch, as the progress window's abort does.
  void AbortDownload();
  TOvraProgressForm* ProgressWindow() const { return FProgress; }
  QLabel* ResumeCommand() const { return FResume; }
  QLabel* DeleteAllCommand() const { return FDeleteAll; }

private:
  struct TJob {
    int Index = -1;
    bool ForOpen = false;
    std::filesystem::path Target;  // for saving
    int Start = 0;                 // bytes kept from the interrupted transfer
    bool Resumed = false;
  };

  void ListDevice();
  void StartBatch(const std::vector<int>& entries, bool forOpen);
  void RunJobs();
  void NextJob();
  void JobStartFailed(const std::exception& e, const std::string& name);
  void JobFinished();
  void JobInterrupted(int result);
  void EndBatch(bool relist);
  std::string TargetName(int index);
  void LinkFailed();
  void StoreSettings();

  std::unique_ptr<TOvraSensorDirectory> FDirectory;
  std::unique_ptr<TOvraSensorLog> FLog;
  // Last, so it goes first: its worker fills the log.
  std::unique_ptr<TRecordingDownload> FDownload;
  std::deque<TJob> FJobs;
  TJob FCurrent;
  int FBatchTotal = 0;
  int FBatchDone = 0;
  // The name or pattern asked once per batch.
  std::string FBatchName;
  std::string FBatchPattern;
  std::string FDeviceName;
  TOvraProgressForm* FProgress = nullptr;
  QLabel* FDeleteAll = nullptr;
  QLabel* FResume = nullptr;
};

} // namespace plova
