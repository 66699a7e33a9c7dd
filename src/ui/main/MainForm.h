#pragma once
// The program's main window: menus, the explorer panel, the four views and
// the status line. It owns the configuration and the long-lived service
// objects, takes files from every entry point and dispatches them by
// extension, keeps menus and status in step on every idle pass, and saves
// all settings at a clean exit.

#include "ui/main/DiagnosticWords.h"
#include "ui/recording/RecordingManagerApi.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;

namespace plova {

class TApplicationConfig;
class TEditCommands;
class TExplorerFrame;
class TExportCommands;
class TGraphCommands;
class TKpCommands;
class TPrintCommands;
class TRecordingCommands;
class TTableCommands;
class THtmlViewForm;
class TOvraConnection;
class TIdleQuestionBox;
class TOvraSensorForm;
class TOvraSensorNet;
class TSensorNetWindows;
class TIniList;
enum class TMsgIcon;

struct TMainFormOptions {
  std::vector<std::string> Files;  // from the command line; only the first is opened
  std::string PortPath;            // --port: direct serial link for this run only
  std::filesystem::path ConfigFile;  // empty: the user's default configuration file
  std::unique_ptr<TRecordingManagerApi> Recordings;  // empty: built by MakeRecordings
  // Builds the recording manager on the configuration's settings store with
  // the main window as the parent of its dialogs; empty: TNoRecordingManager.
  std::function<std::unique_ptr<TRecordingManagerApi>(TIniList& settings, QWidget* window)> MakeRecordings;
};

class TMainForm : public QMainWindow {
  Q_OBJECT
public:
  explicit TMainForm(TMainFormOptions options = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The file dispatcher of every entry point (command line, drop, hand-over,
  // open dialog, recent files, editor).
  void OpenFile(const std::string& path);
  void ApplyLanguage();
  void RefreshViews();
  void RefreshMenus();
  void RefreshGraphItems();
  void ClearKpEditorReference();
  void ClearDeviceWindowReference();

  TApplicationConfig& Config() { return *FConfig; }
  TRecordingManagerApi& Recordings() { return *FRecordings; }
  TGraphCommands& GraphCommands() { return *FGraphCommands; }
  TOvraConnection& Connection() { return *FConnection; }
  TOvraSensorNet& SensorNet() { return *FSensorNet; }
  TOvraSensorForm* DeviceWindow() const { return FDeviceWindow; }
  const std::string& PresetPortPath() const { return FPortPath; }
  // True once the first idle pass has run its start-up steps.
  bool Started() const { return FStarted; }
  // True when the start was cancelled in the first-run window.
  bool Terminated() const { return FTerminated; }
  int IdlePasses() const { return FIdlePasses; }
  bool ScreenshotEnabled() const { return FScreenshotEnabled; }
  bool KpPlainListingEnabled() const { return FKpPlainListingEnabled; }

  // Menu handlers.
  void x05xFileMenuItemClick();
  void x06xOpenMenuItemClick();
  void x67xImportItemClick();
  void x07xSaveMenuItemClick();
  void x08xSaveAsMenuItemClick();
  void x09xSaveAllMenuItemClick();
  void x10xExportMenuItemClick();
  void x68xExportAllMenuItemClick();
  void x69xMergeRecordingsItemClick();
  void x24xPrintMenuItemClick();
  void x11xCloseMenuItemClick();
  void x12xCloseAllMenuItemClick();
  void RecentFileItemClick();
  void x13xQuitMenuItemClick();
  void x15xViewGraphicMenuItemClick();
  void x16xViewTableMenuItemClick();
  void x17xViewPropertiesMenuItemClick();
  void x18xViewDescriptionMenuItemClick();
  void x42xFullScaleMenuItemClick();
  void x41xScaleMenuItemClick();
  void x50xScaleSettingsMenuItemClick();
  void x43xSettingsMenuItemClick();
  void x37xMagniffierMenuItemClick();
  void x38xInversMagnifierMenuItemClick();
  void x39xHandMenuItemClick();
  void x40xNavigationMenuItemClick();
  void x44xBackMenuItemClick();
  void x45xForwardMenuItemClick();
  void x25xSnapshotMenuItemClick();
  void x26xSnapshotListMenuItemClick();
  void x34xRulerMenuItemClick();
  void x35xCaliperMenuItemClick();
  void x36xTrackerMenuItemClick();
  void x66xDeltaTrackerItemClick();
  void x46xRemarkMenuItemClick();
  void x47xRemarkListMenuItemClick();
  void x31xTakePictureMenuItemClick();
  void x58xReferenceMenuItemClick();
  void x28xExtractRecordingMenuItemClick();
  void x27xCurvesOverlayMenuItemClick();
  void x55xTimeShiftMenuItemClick();
  void x51xCalcNewChannelFormelMenuItemClick();
  void x52xCalcNewChannelFilterMenuItemClick();
  void x53xDeleteChannelMenuItemClick();
  void x59xConnectionMenuItemClick();
  void x56xKpDeviceMenuItemClick();
  void x57xKpEditorItemClick();
  void x21xOptionsMenuItemClick();
  void x61xResetToStandartClick();
  void x23xAboutMenuItemClick();
  void ConnectionStateLabelClick();
  void ConnectionRetriggerTimerTimer();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Effects of the service key words that open windows of their own.
  virtual void ShowTrafficLog();
  virtual void ShowMemoryMonitor();

private:
  void BuildMenus();
  void BuildPanels();
  // built: false shows that the view is not available in this version.
  QFrame* AddViewFrame(const char* name, const char* captionName, bool built);
  void LoadSettings();
  void SaveSettings();

  void InstallFirstIdle();
  void InstallIdleRefresh();
  void RemoveIdleHandler();
  void FirstIdle();
  void IdleRefresh();
  bool FirstRunCheck();
  void ShowDownloadRecoveryInfo();

  void FormKeyDown(int key);
  void ApplyDiagnosticWord(TDiagnosticWord word);
  void ShowDiagnosticWordList();

  void ShowView(QFrame* frame);
  bool AnyViewVisible() const;
  void UpdateBlankShape();
  void StoreWindowPlacement();
  void RestoreWindowPlacement();

  void ShowConfigurationFile(const std::string& path);
  void ShowConstellationFile(const std::string& path);
  int Message(int textId, TMsgIcon icon, unsigned buttons, int captionId = -1);

  std::unique_ptr<TApplicationConfig> FConfig;
  std::unique_ptr<TRecordingManagerApi> FRecordings;
  std::unique_ptr<TRecordingCommands> FRecordingCommands;
  std::unique_ptr<TGraphCommands> FGraphCommands;
  std::unique_ptr<TTableCommands> FTableCommands;
  std::unique_ptr<TExportCommands> FExportCommands;
  std::unique_ptr<TEditCommands> FEditCommands;
  std::unique_ptr<TPrintCommands> FPrintCommands;
  std::unique_ptr<TKpCommands> FKpCommands;
  std::unique_ptr<TOvraConnection> FConnection;
  std::unique_ptr<TIdleQuestionBox> FIdleQuestion;
  std::unique_ptr<TSensorNetWindows> FSensorNetWindows;
  std::unique_ptr<TOvraSensorNet> FSensorNet;
  TOvraSensorForm* FDeviceWindow = nullptr;  // cleared by the window when it goes
  QPointer<THtmlViewForm> FHtmlViewWindow;   // the file viewer; cleared when it is freed
  std::vector<std::string> FFiles;
  std::string FPortPath;

  QWidget* FMainPanel = nullptr;
  QWidget* FLeftPanel = nullptr;
  QWidget* FRightPanel = nullptr;
  QWidget* FBottomPanel = nullptr;
  QSplitter* FSplitter = nullptr;
  TExplorerFrame* FExplorer = nullptr;
  QFrame* FGraphicFrame = nullptr;
  QFrame* FTableFrame = nullptr;
  QFrame* FPropertiesFrame = nullptr;
  QFrame* FDescriptionFrame = nullptr;
  QFrame* FBlankShape = nullptr;
  QLabel* FConnectionStateLabel = nullptr;
  QLabel* FRecordingChangedLabel = nullptr;
  QTimer* FConnectionRetriggerTimer = nullptr;

  QMenu* FFileMenu = nullptr;
  QMenu* FViewMenu = nullptr;
  QMenu* FGraphicMenu = nullptr;
  QMenu* FEditMenu = nullptr;
  std::array<QAction*, 8> FRecentItems{};
  std::vector<QAction*> FRecordingItems;  // enabled exactly when a recording is current
  std::vector<QAction*> FUnbuiltItems;    // area commands not built in this version: always disabled
  std::vector<QAction*> FGraphItems;      // the graph commands: enabled when they can run now
  QAction* FViewGraphicItem = nullptr;
  QAction* FViewTableItem = nullptr;
  QAction* FViewPropertiesItem = nullptr;
  QAction* FViewDescriptionItem = nullptr;

  QMetaObject::Connection FIdleConnection;
  int FIdlePasses = 0;
  int FLastRecordingCount = -1;
  std::string FPendingProgramFile;
  bool FKpPlainListingEnabled = false;
  bool FScreenshotEnabled = false;
  bool FLinkResetEnabled = false;
  bool FProgramDeleteEnabled = false;
  bool FProtocolTestEnabled = false;
  bool FRawNetworkMode = false;
  TDiagnosticWords FWords;
  QPointer<QWidget> FMemoryMonitor;
  bool FShownOnce = false;
  bool FStarted = false;
  bool FTerminated = false;
  bool FClosing = false;
};

} // namespace plova
