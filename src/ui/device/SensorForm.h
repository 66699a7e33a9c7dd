#pragma once
// The device window: on its left the actions the connected device offers
// (by its feature flags and whether the user is logged on), on its right
// the one page of the chosen action. It follows the sensor bus's live state
// on every idle pass and, when a link failure raised the error flag, closes
// the link and takes the user back to the connection settings.

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;

namespace plova {

class TApplicationConfig;
class TDeviceLogArrays;
class TOvraSensorNet;
class TOvraSensorPage;

class TOvraSensorForm : public QDialog {
  Q_OBJECT
public:
  // The actions in the order of the left panel.
  enum TAction {
    kState, kInfo, kValues, kRecordings, kDialog, kActiveConfig, kBusAddress, kConfigFiles, kConstellation,
    kTextMessages, kInputValues, kShowSetTime, kActionCount
  };
  enum TExtra { kFwUpdate, kPwFree, kPwLock, kPwChange, kPwConsole, kExtraCount };
  // The page kinds besides the actions: the command console of the extras.
  static constexpr int kConsolePage = kActionCount;

  TOvraSensorForm(TOvraSensorNet& net, TApplicationConfig* config, QWidget* parent = nullptr);
  ~TOvraSensorForm() override;

  void Initialise();
  // One idle pass of the main window.
  void Refresh();
  void RebuildActionList();
  // Opens the page of an action (or kConsolePage) after the pre-action check.
  void OpenPage(int kind);

  // Opens the connection settings; the window rebuilds its actions after.
  std::function<void()> OnConnectionSettings;
  // Builds the page of a kind; the default makes the built pages and an
  // empty page for the others.
  std::function<TOvraSensorPage*(int kind, QWidget* parent)> PageFactory;
  // Called from the destructor, so the main window forgets its reference.
  std::function<void()> OnDestroyed;
  // A recording downloaded for the workstation, with the device's name as
  // its sensor identity; the main window hands it to the recording manager.
  std::function<void(const TDeviceLogArrays& log, const std::string& sensorId)> OnRecordingReceived;
  // A recording file chosen on the recordings page.
  std::function<void(const std::string& path)> OnOpenFile;

  QAction* ActionItem(int a) const { return FActionItems[static_cast<size_t>(a)]; }
  QLabel* ActionLabel(int a) const { return FLabels[static_cast<size_t>(a)]; }
  QAction* ExtraItem(int e) const { return FExtraItems[static_cast<size_t>(e)]; }
  QMenu* ActionMenu() const { return FActionMenu; }
  QMenu* ExtrasMenu() const { return FExtrasMenu; }
  TOvraSensorPage* CurrentPage() const { return FCurrentPage; }
  int CurrentPageKind() const { return FCurrentKind; }
  QTimer* PageTimer() const { return FPageTimer; }
  bool WasConnected() const { return FWasConnected; }

  // Menu handlers.
  void x0xV24SettingsItemClick();
  void x17xSensorStateItemClick() { OpenPage(kState); }
  void x1xSensorInfoItemClick() { OpenPage(kInfo); }
  void x2xCurrentValuesItemClick() { OpenPage(kValues); }
  void x3xRecordingsItemClick() { OpenPage(kRecordings); }
  void x4xDialogItemClick();
  void x5xActivConfigItemClick() { OpenPage(kActiveConfig); }
  void x6xBusAddressItemClick() { OpenPage(kBusAddress); }
  void x7xConfigFilesItemClick() { OpenPage(kConfigFiles); }
  void x9xSensorConstellationItemClick() { OpenPage(kConstellation); }
  void x14xTextMessageItemClick() { OpenPage(kTextMessages); }
  void x23xInputValuesItemClick() { OpenPage(kInputValues); }
  void x24xShowSetTimeItemClick() { OpenPage(kShowSetTime); }
  void x16xFwUpdateMenuItemClick();
  void x18xOvraPwSetPwFreeClick() { PasswordCommand(false); }
  void x19xOvraPwSetLockClick() { PasswordCommand(true); }
  void x20xOvraPwChangeClick() {}
  void x8xOvraPwConsoleClick() { OpenPage(kConsolePage); }

private:
  void BuildControls();
  // The left panel as wide as the longest caption needs, never narrower
  // than its standard width.
  void FitLeftPanel();
  void LayoutLabels();
  void ShowAction(int a, bool on);
  void DropPage();
  void PageTimerTimer();
  void RunPageRefresh();
  void PageFailed();
  void ErrorFlagTeardown();
  void OpenConnectionSettings();
  void PasswordCommand(bool lock);
  void MarkSelectedLabel();
  void StorePlacement();
  void RestorePlacement();
  TOvraSensorPage* MakePage(int kind, QWidget* parent);

  TOvraSensorNet& FNet;
  TApplicationConfig* FConfig;
  QMenuBar* FMenuBar = nullptr;
  QAction* FConnectionItem = nullptr;
  QMenu* FActionMenu = nullptr;
  QMenu* FExtrasMenu = nullptr;
  std::array<QAction*, kActionCount> FActionItems{};
  std::array<QLabel*, kActionCount> FLabels{};
  std::array<QAction*, kExtraCount> FExtraItems{};
  QLabel* FActionTitleLabel = nullptr;
  QWidget* FLeftPanel = nullptr;
  QWidget* FMainPanel = nullptr;
  QTimer* FPageTimer = nullptr;
  TOvraSensorPage* FCurrentPage = nullptr;
  int FCurrentKind = -1;
  bool FStarted = false;
  bool FWasConnected = false;
};

} // namespace plova
