/*
 * Builds the device window from a menu bar and two panels. Each entry of the action menu is paired
 * with a clickable label on the left panel, and the extras menu holds the firmware and password
 * commands. One page at a time lives in the main panel: OpenPage builds it after the bus's
 * pre-action check, and a single-shot timer polls it. Refresh, run on each idle pass, rebuilds the
 * action list when the link comes or goes and tears the link down when the error flag is up. The
 * constructor builds the controls with empty captions, and Initialise fills in the texts, sizes
 * the left panel and opens the first page.
 */
#include "ui/device/SensorForm.h"

#include "base/ApplicationConfig.h"
#include "base/Errors.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "connection/DeviceRoute.h"
#include "connection/SensorNet.h"
#include "ovra/sensor/SensorInfo.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/MenuMnemonics.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/PromptBox.h"
#include "ui/common/WindowPlacement.h"
#include "ui/device/InputValuesFrame.h"
#include "ui/device/RecordFileManagerFrame.h"
#include "ui/device/SensorInfoFrame.h"
#include "ui/device/SensorStateFrame.h"
#include "ui/device/SensorValuesFrame.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>

namespace plova {

namespace {

// Section under which the window's geometry is stored in and restored from the configuration.
constexpr char kPlacementSection[] = "SensorForm";
constexpr int kMargin = 8;
constexpr int kLeftPanelWidth = 220;

// One action's object names: its menu item, its left-panel label and its page; a null page name
// gets the placeholder name in MakePage.
struct TActionRow {
  const char* Item;
  const char* Label;
  const char* PageClass;
};

// The left panel's order; the labels are paired with the menu items.
constexpr std::array<TActionRow, TOvraSensorForm::kActionCount> kActions{{
    {"x17xSensorStateItem", "SensorStateLabel", "TOvraSensorStateFrame"},
    {"x1xSensorInfoItem", "SensorInfoLabel", "TOvraSensorInfoFrame"},
    {"x2xCurrentValuesItem", "CurrentValuesLabel", "TOvraSensorValuesFrame"},
    {"x3xRecordingsItem", "RecordingLabel", "TOvraRecordFileManagerFrame"},
    {"x4xDialogItem", "DialogLabel", nullptr},
    {"x5xActivConfigItem", "ConfigDataSetLabel", "TOvraActiveConfigFrame"},
    {"x6xBusAddressItem", "SetBusAdressLabel", "TOvraBusAddressFrame"},
    {"x7xConfigFilesItem", "ConfigFileLabel", "TOvraConfigFileManagerFrame"},
    {"x9xSensorConstellationItem", "OvraSensorConstellationLabel", "TOvraSensorConstellationFrame"},
    {"x14xTextMessageItem", "TextMessageLabel", "TOvraTextMessageFrame"},
    {"x23xInputValuesItem", "InputValuesLabel", "TOvraInputValuesFrame"},
    {"x24xShowSetTimeItem", "ShowSetTimeLabel", "TOvraShowSetTimeFrame"},
}};

// Must follow the order of the TExtra enum and of extraHandlers in BuildControls, because the
// three are paired by index.
constexpr std::array<const char*, TOvraSensorForm::kExtraCount> kExtras{
    {"x16xFwUpdateMenuItem", "x18xOvraPwSetPwFree", "x19xOvraPwSetLock", "x20xOvraPwChange", "x8xOvraPwConsole"}};

} // namespace

TOvraSensorForm::TOvraSensorForm(TOvraSensorNet& net, TApplicationConfig* config, QWidget* parent)
    : QDialog(parent), FNet(net), FConfig(config) {
  setObjectName("SensorForm");
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  // Recorded here as well so that an idle pass before Initialise compares against the current link
  // state rather than false.
  FWasConnected = FNet.HasLiveConnection();
}

// The timer is stopped before the page goes, so no timeout can reach a deleted page; OnDestroyed
// runs last, once the page is gone.
TOvraSensorForm::~TOvraSensorForm() {
  FPageTimer->stop();
  DropPage();
  if (OnDestroyed) OnDestroyed();
}

void TOvraSensorForm::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  FMenuBar = new QMenuBar(this);
  outer->setMenuBar(FMenuBar);
  FConnectionItem = FMenuBar->addAction(QString());
  FConnectionItem->setObjectName("x0xV24SettingsItem");
  connect(FConnectionItem, &QAction::triggered, this, [this] { x0xV24SettingsItemClick(); });
  FActionMenu = FMenuBar->addMenu(QString());
  FActionMenu->setObjectName("x13xActionMenuItem");
  FExtrasMenu = FMenuBar->addMenu(QString());
  FExtrasMenu->setObjectName("x15xExtrasMenuItem");

  auto* body = new QHBoxLayout;
  outer->addLayout(body, 1);
  FLeftPanel = new QWidget(this);
  FLeftPanel->setObjectName("LeftPanel");
  FLeftPanel->setAutoFillBackground(true);
  FLeftPanel->setFixedWidth(kLeftPanelWidth);
  body->addWidget(FLeftPanel);
  FMainPanel = new QWidget(this);
  FMainPanel->setObjectName("MainPanel");
  auto* mainLayout = new QVBoxLayout(FMainPanel);
  mainLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  body->addWidget(FMainPanel, 1);

  auto* left = new QVBoxLayout(FLeftPanel);
  left->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  FActionTitleLabel = new QLabel(FLeftPanel);
  FActionTitleLabel->setObjectName("ActionTitleLabel");
  QFont bold = FActionTitleLabel->font();
  bold.setBold(true);
  FActionTitleLabel->setFont(bold);
  left->addWidget(FActionTitleLabel);

  using THandler = void (TOvraSensorForm::*)();
  // Paired by index with kActions and the TAction enum: entry i gives the menu item, the label and
  // the handler of action i.
  const std::array<THandler, kActionCount> handlers{
      &TOvraSensorForm::x17xSensorStateItemClick,  &TOvraSensorForm::x1xSensorInfoItemClick,
      &TOvraSensorForm::x2xCurrentValuesItemClick, &TOvraSensorForm::x3xRecordingsItemClick,
      &TOvraSensorForm::x4xDialogItemClick,        &TOvraSensorForm::x5xActivConfigItemClick,
      &TOvraSensorForm::x6xBusAddressItemClick,    &TOvraSensorForm::x7xConfigFilesItemClick,
      &TOvraSensorForm::x9xSensorConstellationItemClick, &TOvraSensorForm::x14xTextMessageItemClick,
      &TOvraSensorForm::x23xInputValuesItemClick,  &TOvraSensorForm::x24xShowSetTimeItemClick};
  for (size_t i = 0; i < kActions.size(); ++i) {
    QAction* item = FActionMenu->addAction(QString());
    item->setObjectName(kActions[i].Item);
    const THandler h = handlers[i];
    // The member pointer is captured by value, so each item calls its own handler.
    connect(item, &QAction::triggered, this, [this, h] { (this->*h)(); });
    FActionItems[i] = item;
    auto* label = new QLabel(FLeftPanel);
    label->setObjectName(kActions[i].Label);
    label->setTextFormat(Qt::PlainText);
    StyleClickableLabel(label);
    // A label click triggers its menu item, so both routes run the same handler.
    OnLabelClick(label, [item] { item->trigger(); });
    left->addWidget(label);
    FLabels[i] = label;
  }
  left->addStretch(1);

  const std::array<THandler, kExtraCount> extraHandlers{
      &TOvraSensorForm::x16xFwUpdateMenuItemClick, &TOvraSensorForm::x18xOvraPwSetPwFreeClick,
      &TOvraSensorForm::x19xOvraPwSetLockClick, &TOvraSensorForm::x20xOvraPwChangeClick,
      &TOvraSensorForm::x8xOvraPwConsoleClick};
  for (size_t i = 0; i < kExtras.size(); ++i) {
    QAction* item = FExtrasMenu->addAction(QString());
    item->setObjectName(kExtras[i]);
    const THandler h = extraHandlers[i];
    connect(item, &QAction::triggered, this, [this, h] { (this->*h)(); });
    FExtraItems[i] = item;
    // Separators after the firmware item and after "Change password".
    if (i == 0 || i == 3) FExtrasMenu->addSeparator();
  }

  // Single-shot: the page code restarts it only after a good refresh, so refreshes never overlap
  // and a failure ends the polling.
  FPageTimer = new QTimer(this);
  FPageTimer->setObjectName("PageTimer");
  FPageTimer->setSingleShot(true);
  connect(FPageTimer, &QTimer::timeout, this, &TOvraSensorForm::PageTimerTimer);
  resize(760, 480);
}

// Order matters: texts first, then the label captions are copied from the menu items, then the
// panel is measured and the actions rebuilt, which lays the labels out at that width.
void TOvraSensorForm::Initialise() {
  ApplyTexts(this, txt::DeviceWindowFirst);
  AssignMenuMnemonics(FMenuBar);
  for (size_t i = 0; i < kActions.size(); ++i)
    FLabels[i]->setText(QString::fromLatin1(NormaliseLabelCaption(FActionItems[i]->text().toLatin1().toStdString())));
  FitLeftPanel();
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xF8));
  setPalette(pal);
  QPalette leftPal = FLeftPanel->palette();
  leftPal.setColor(QPalette::Window, QColor(0xDD, 0xE4, 0xEC));
  FLeftPanel->setPalette(leftPal);
  for (QLabel* l : FLabels) StyleClickableLabel(l);
  RestorePlacement();
  // The device is checked before the rebuild, so the feature flags used there are current.
  FNet.VerifyDevice();
  RebuildActionList();
  FWasConnected = FNet.HasLiveConnection();
  if (FWasConnected) OpenPage(kState);
}

// ------------------------------------------------------------------ action list

void TOvraSensorForm::ShowAction(int a, bool on) {
  FActionItems[static_cast<size_t>(a)]->setVisible(on);
  FLabels[static_cast<size_t>(a)]->setVisible(on);
}

// Hides everything and then shows by state. With no link, both menus are disabled and the page is
// dropped. With one device, the state and info actions show, plus the password items if the device
// answers, plus the feature actions when logged on, or only values and input values when not. With
// several devices, the state and info actions show, plus values if any device is smart; the extras
// menu stays hidden.
void TOvraSensorForm::RebuildActionList() {
  for (int a = 0; a < kActionCount; ++a) ShowAction(a, false);
  for (QAction* e : FExtraItems) e->setVisible(false);
  const bool live = FNet.HasLiveConnection();
  FActionMenu->setEnabled(live);
  FExtrasMenu->setEnabled(live);
  FExtrasMenu->menuAction()->setVisible(false);
  if (live) {
    ShowAction(kState, true);
    ShowAction(kInfo, true);
    // Also covers zero devices; DeviceInfo(0) may then be null, which the info checks below guard.
    if (FNet.DeviceCount() < 2) {
      const TOvraSensorInfo* info = FNet.DeviceInfo(0);
      const bool loggedOn = FNet.LoggedOn();
      const bool modem = FNet.Connection().ConnectionMode() == TOvraConnection::kModeModem;
      // Defaults used when the protection query is not made or fails.
      FExtraItems[kPwFree]->setEnabled(false);
      FExtraItems[kPwLock]->setEnabled(true);
      bool passwordItems = false;
      if (info && info->HasPasswords()) {
        try {
          // If the device is free, only locking is offered; if it is locked, only freeing is.
          const bool free = FNet.PasswordIsFree();
          FExtraItems[kPwFree]->setEnabled(!free);
          FExtraItems[kPwLock]->setEnabled(free);
          passwordItems = true;
        } catch (const std::exception&) {
          // A device that cannot say whether it is protected offers no
          // password items this time.
        }
      }
      for (int e : {kPwFree, kPwLock, kPwChange}) FExtraItems[static_cast<size_t>(e)]->setVisible(passwordItems);
      if (info && loggedOn) {
        ShowAction(kValues, info->IsSmartDevice());
        ShowAction(kRecordings, info->HasRecordings());
        ShowAction(kDialog, info->HasDialogs());
        ShowAction(kActiveConfig, info->HasConfigSets());
        ShowAction(kBusAddress, info->IsSmartDevice());
        ShowAction(kConfigFiles, info->HasConfigFiles());
        ShowAction(kConstellation, info->HasConstellation());
        ShowAction(kTextMessages, info->HasTextMessages() && !modem);
        ShowAction(kInputValues, info->HasInputValues());
        ShowAction(kShowSetTime, info->CanSetTime());
        FExtraItems[kPwConsole]->setVisible(info->HasPasswords());
        // The console and firmware items are shown only in this branch; elsewhere they stay hidden
        // from the reset above.
        FExtraItems[kFwUpdate]->setVisible(info->CanUpdateFirmware());
      } else if (info) {
        ShowAction(kValues, info->IsSmartDevice());
        ShowAction(kInputValues, info->HasInputValues());
      }
      bool anyExtra = false;
      for (QAction* e : FExtraItems) anyExtra = anyExtra || e->isVisible();
      // The extras menu appears only when logged on and at least one of its items is visible.
      FExtrasMenu->menuAction()->setVisible(loggedOn && anyExtra);
    } else {
      bool anySmart = false;
      for (int i = 0; i < FNet.DeviceCount(); ++i) {
        const TOvraSensorInfo* info = FNet.DeviceInfo(i);
        anySmart = anySmart || (info && info->IsSmartDevice());
      }
      ShowAction(kValues, anySmart);
    }
  } else {
    DropPage();
  }
  FActionTitleLabel->setText(
      QString::fromLatin1("  " + NormaliseLabelCaption(FActionMenu->title().toLatin1().toStdString())));
  // The title follows the action menu: shown with two leading spaces and hidden while the menu is
  // disabled.
  FActionTitleLabel->setVisible(FActionMenu->isEnabled());
  LayoutLabels();
}

// Example: a widest bold caption of 230 px plus margins gives 230 + 16 = 246, so the panel becomes
// 246 px; a caption needing 190 px gives 206, so the panel stays at 220.
void TOvraSensorForm::FitLeftPanel() {
  // The selected label is bold: the panel is measured in bold.
  int widest = 0;
  for (QLabel* l : FLabels) {
    QFont bold = l->font();
    bold.setBold(true);
    widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(l->text()) + 2 * (l->margin() + l->frameWidth()));
  }
  FLeftPanel->setFixedWidth(std::max(kLeftPanelWidth, widest + 2 * kMargin));
}

void TOvraSensorForm::LayoutLabels() {
  // setFixedWidth sets the minimum width, so this is the panel's width less its margins, e.g. 246
  // - 16 = 230 px per label.
  const int width = FLeftPanel->minimumWidth() - 2 * kMargin;
  for (QLabel* l : FLabels) l->setFixedWidth(width);
}

// ------------------------------------------------------------------ pages

TOvraSensorPage* TOvraSensorForm::MakePage(int kind, QWidget* parent) {
  // An installed factory builds every kind, including the recordings page, without the forwarding
  // below.
  if (PageFactory) return PageFactory(kind, parent);
  switch (kind) {
    case kState:
      return new TOvraSensorStateFrame(FNet, parent);
    case kInfo:
      return new TOvraSensorInfoFrame(FNet, parent);
    case kValues:
      return new TOvraSensorValuesFrame(FNet, FConfig, parent);
    case kRecordings: {
      auto* page = new TOvraRecordFileManagerFrame(FNet, FConfig, parent);
      // The form's callbacks are read when the page calls, so callbacks assigned after the page
      // exists still receive the result.
      page->OnRecordingReceived = [this](const TDeviceLogArrays& log, const std::string& sensorId) {
        if (OnRecordingReceived) OnRecordingReceived(log, sensorId);
      };
      page->OnOpenFile = [this](const std::string& path) {
        if (OnOpenFile) OnOpenFile(path);
      };
      return page;
    }
    case kInputValues:
      return new TOvraInputValuesFrame(FNet, parent);
    // Placeholder page. kDialog has no page name, and kConsolePage lies past the action table, so
    // both are named "TOvraPasswordFrame".
    default: {
      // Pages not built yet show nothing.
      auto* page = new TOvraSensorPage(FNet, parent);
      if (kind < kActionCount && kActions[static_cast<size_t>(kind)].PageClass)
        page->setObjectName(kActions[static_cast<size_t>(kind)].PageClass);
      else
        page->setObjectName("TOvraPasswordFrame");
      return page;
    }
  }
}

// The timer stops first so no refresh fires between deletion and reset; kind -1 leaves no label
// marked. Deleting a null page does nothing.
void TOvraSensorForm::DropPage() {
  FPageTimer->stop();
  delete FCurrentPage;
  FCurrentPage = nullptr;
  FCurrentKind = -1;
}

void TOvraSensorForm::OpenPage(int kind) {
  // At most one page talks to the device: the old one goes before the new
  // one exists.
  DropPage();
  // Built hidden before the check, so it is never seen if the check fails.
  FCurrentPage = MakePage(kind, FMainPanel);
  FCurrentKind = kind;
  FCurrentPage->hide();
  const int check = FNet.CheckBeforeAction();
  // On a failed link no page remains and the user goes to the connection settings.
  if (check == TOvraSensorNet::kLinkFailed) {
    DropPage();
    RebuildActionList();
    OpenConnectionSettings();
    return;
  }
  // A different device answered: the requested page is replaced by the state page whatever kind
  // was asked for.
  if (check == TOvraSensorNet::kDeviceChanged) {
    DropPage();
    RebuildActionList();
    FCurrentPage = MakePage(kState, FMainPanel);
    FCurrentKind = kState;
  }
  // Refreshes the page asks for go through the same link checks as timed ones.
  FCurrentPage->RequestRefresh = [this] { RunPageRefresh(); };
  FMainPanel->layout()->addWidget(FCurrentPage);
  FCurrentPage->show();
  try {
    FCurrentPage->Load();
  } catch (const std::exception&) {
    // The page stays shown, but its timer is not started.
    PageFailed();
    return;
  }
  // An interval of 0 means the page is loaded once and never polled.
  if (FCurrentPage->RefreshIntervalMs() > 0) FPageTimer->start(FCurrentPage->RefreshIntervalMs());
  MarkSelectedLabel();
}

void TOvraSensorForm::PageTimerTimer() { RunPageRefresh(); }

void TOvraSensorForm::RunPageRefresh() {
  if (!FCurrentPage) return;
  // A page never talks to a link that is gone or taken by another exchange.
  if (!FNet.HasLiveConnection() || FNet.ErrorFlag() || FNet.Connection().IsLinkBusy()) {
    // A busy link only postpones the refresh; a lost link or a raised error flag ends the polling
    // until the teardown on the next idle pass.
    if (FNet.HasLiveConnection() && !FNet.ErrorFlag()) FPageTimer->start(FCurrentPage->RefreshIntervalMs());
    return;
  }
  try {
    FCurrentPage->RefreshContent();
  } catch (const std::exception&) {
    PageFailed();
    return;
  }
  // Restarted after a good refresh only: a failing device is not asked again.
  if (FCurrentPage && FCurrentPage->RefreshIntervalMs() > 0) FPageTimer->start(FCurrentPage->RefreshIntervalMs());
}

// The timer is stopped in every case, so a page whose refresh failed is not polled again; on a
// modem link answering No leaves the page standing without polling.
void TOvraSensorForm::PageFailed() {
  FPageTimer->stop();
  if (FNet.Connection().ConnectionMode() == TOvraConnection::kModeModem) {
    // The modem link is expensive to set up again: the user decides.
    if (ShowMessageDialog(GetText(txt::DeviceErrorAsk), GetText(txt::DeviceError), TMsgIcon::Error,
                          mb::Yes | mb::No, {}, this) == mr::Yes)
      FNet.RaiseErrorFlag();
    return;
  }
  // The flag goes up once the message is answered: the idle passes inside
  // the message's own loop must not start the teardown under it.
  ShowMessageDialog(GetText(txt::DeviceErrorClosed), GetText(txt::DeviceError), TMsgIcon::Error, mb::Ok, {}, this);
  FNet.RaiseErrorFlag();
}

void TOvraSensorForm::x4xDialogItemClick() {
  const int check = FNet.CheckBeforeAction();
  if (check == TOvraSensorNet::kLinkFailed) {
    OpenConnectionSettings();
    return;
  }
  if (check == TOvraSensorNet::kDeviceChanged) {
    OpenPage(kState);
    return;
  }
  // The sensor dialog window joins here once it is built.
}

// The current page is dropped first, so no page talks to the device while the update runs.
void TOvraSensorForm::x16xFwUpdateMenuItemClick() {
  DropPage();
  // The firmware update window joins here once it is built.
}

// A cancelled prompt does nothing. The command goes to the first device. A command that throws
// EOvraError counts as refused and shows the wrong-password message; on success the two items
// swap, so after locking only freeing is offered.
void TOvraSensorForm::PasswordCommand(bool lock) {
  std::string password;
  if (!ShowPromptBox(GetText(txt::DeviceWindowFirst + (lock ? 19 : 18)), "", GetText(txt::EnterPassword), true, password, this))
    return;
  bool accepted = false;
  IgnoreFailure<EOvraError>("a failed command is a refused password to the user", [&] {
    IOvraDeviceRoute& route = FNet.Connection().Route();
    const char address = FNet.DeviceAddress(0);
    accepted = lock ? route.LockPassword(address, password, FNet.DeviceTexts(0))
                    : route.FreePassword(address, password, FNet.DeviceTexts(0));
  });
  if (!accepted) {
    ShowMessageDialog(GetText(txt::WrongPassword), "", TMsgIcon::Error, mb::Ok, {}, this);
    return;
  }
  FExtraItems[kPwFree]->setEnabled(lock);
  FExtraItems[kPwLock]->setEnabled(!lock);
}

// ------------------------------------------------------------------ idle refresh

void TOvraSensorForm::OpenConnectionSettings() {
  // The settings may change the link, so the actions are rebuilt afterwards.
  if (OnConnectionSettings) OnConnectionSettings();
  RebuildActionList();
}

void TOvraSensorForm::x0xV24SettingsItemClick() { OpenConnectionSettings(); }

// The flag is cleared first so a later idle pass does not start a second teardown. A network link
// is closed; any other mode closes the port.
void TOvraSensorForm::ErrorFlagTeardown() {
  FNet.ClearErrorFlag();
  TOvraConnection& c = FNet.Connection();
  FNet.ForgetDevices(false);
  try {
    if (c.ConnectionMode() == TOvraConnection::kModeNetwork)
      c.CloseLink();
    else
      c.ClosePort();
  } catch (const EOvraError&) {
    // A modem line refuses a plain close while the call stands: end the call.
    IgnoreFailure<EOvraError>("the link is given up; a line that will not close is closed on the next connect",
                              [&] { c.CloseLink(); });
  }
  // Pops one override cursor, if one was set, so a wait cursor from the failed exchange does not
  // outlive it.
  QApplication::restoreOverrideCursor();
  DropPage();
  // Taken after the close, so the next idle pass sees no change and does not open the state page
  // again.
  FWasConnected = FNet.HasLiveConnection();
  RebuildActionList();
  activateWindow();
  OpenConnectionSettings();
}

// The first pass sends the user to the connection settings if the link is down. The window then
// follows the link: when it comes up, the state page opens; when it goes, the rebuild drops the
// page.
void TOvraSensorForm::Refresh() {
  if (!FStarted) {
    FStarted = true;
    const TOvraConnection& c = FNet.Connection();
    if (!c.IsLinkUp()) OpenConnectionSettings();
  }
  // A running download keeps the link busy: the window must not mistake
  // that for a lost connection and drop the page under it.
  if (FCurrentPage && FCurrentPage->HoldsWindow()) return;
  const bool live = FNet.HasLiveConnection();
  if (live != FWasConnected) {
    FWasConnected = live;
    RebuildActionList();
    if (live) OpenPage(kState);
  }
  if (FNet.ErrorFlag()) ErrorFlagTeardown();
  StorePlacement();
  MarkSelectedLabel();
}

// The "selected" property remembers each label's state, so the font is set only when that state
// changes. Kind -1 and kConsolePage mark no label.
void TOvraSensorForm::MarkSelectedLabel() {
  for (int a = 0; a < kActionCount; ++a) {
    QLabel* l = FLabels[static_cast<size_t>(a)];
    const bool selected = a == FCurrentKind;
    if (l->property("selected").toBool() == selected) continue;
    l->setProperty("selected", selected);
    QFont f = l->font();
    f.setBold(selected);
    l->setFont(f);
  }
}

void TOvraSensorForm::StorePlacement() {
  if (FConfig) StoreWindowPlacement(*FConfig, kPlacementSection, *this);
}

void TOvraSensorForm::RestorePlacement() {
  if (FConfig) RestoreWindowPlacement(*FConfig, kPlacementSection, *this);
}

} // namespace plova
