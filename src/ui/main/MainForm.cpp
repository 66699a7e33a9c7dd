#include "ui/main/MainForm.h"

#include "base/ApplicationConfig.h"
#include "recording/DeviceLogArrays.h"
#include "base/DataUtils.h"
#include "base/DateTimeFormat.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/HtmlPage.h"
#include "base/SafeFile.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "connection/SensorNet.h"
#include "ovra/sensor/DeviceTexts.h"
#include "ovra/sensor/SensorLog.h"
#include "ui/common/ApplyTexts.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/MenuMnemonics.h"
#include "ui/common/MessageDialog.h"
#include "ui/common/UiLanguage.h"
#include "ui/common/WindowPlacement.h"
#include "ui/common/SystemFormat.h"
#include "ui/connection/ConnectionForm.h"
#include "ui/connection/IdleQuestionBox.h"
#include "ui/connection/V24LogForm.h"
#include "ui/device/HtmlViewForm.h"
#include "ui/device/SensorForm.h"
#include "ui/device/SensorNetWindows.h"
#include "ui/main/ExplorerFrame.h"
#include "ui/main/FirstRunForm.h"
#include "ui/main/MemoryMonitorForm.h"
#include "ui/main/OptionsSettingsForm.h"
#include "ui/graph/GraphCommands.h"
#include "view/GraphicView.h"
#include "ui/kp/KpCommands.h"
#include "ui/recording/EditCommands.h"
#include "ui/recording/ExportCommands.h"
#include "ui/recording/PrintCommands.h"
#include "ui/recording/RecordingCommands.h"
#include "ui/recording/RecordingManagerApi.h"
#include "ui/recording/TableCommands.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cctype>

namespace plova {

namespace fs = std::filesystem;

namespace {

constexpr int kMinWidth = 640;
constexpr int kMinHeight = 380;
constexpr int kExplorerWidth = 150;
// The splitter never leaves the views narrower than this.
constexpr int kMinViewWidth = 200;
constexpr int kRetriggerMs = 10000;
constexpr char kPlacementSection[] = "MainForm";
constexpr char kNotBuiltLabel[] = "NotBuiltLabel";

std::string FromQtPath(const QString& p) { return QFile::encodeName(p).toStdString(); }

// A recent file as the File menu shows it: relative to the current folder
// when it lies inside it, else in full.
std::string MenuPath(const std::string& file) {
  std::error_code ec;
  const std::string cwd = fs::current_path(ec).string() + "/";
  if (!ec && file.size() > cwd.size() && file.compare(0, cwd.size(), cwd) == 0) return file.substr(cwd.size());
  return file;
}

// The effect lines of the service word list, in the order it shows them.
struct TWordLine {
  TDiagnosticWord Word;
  const char* Effect;  // Latin-1
};
constexpr TWordLine kWordLines[] = {
    {TDiagnosticWord::TrafficLog, "Protokollfenster der seriellen Verbindung anzeigen"},
    {TDiagnosticWord::StoreWatch, "Speicher\xfc" "berwachung anzeigen"},
    {TDiagnosticWord::PlainListing, "KP-Editor: kompiliertes Programm als Klartext speichern"},
    {TDiagnosticWord::RawNetworkMode, "Netzwerkprotokoll \xfc" "ber die serielle Schnittstelle ein/aus"},
    {TDiagnosticWord::ProtocolTest, "Testschalter f\xfc" "r die Protokollbefehle 256 und 257"},
    {TDiagnosticWord::LinkReset, "Testschalter zum Zur\xfc" "cksetzen einer Busschnittstelle \xfc" "ber das Netz"},
    {TDiagnosticWord::PaneCapture, "Bildschirmfoto per Klick auf den Hintergrund des Sensordialogs"},
    {TDiagnosticWord::DropProgram, "L\xf6" "schen des \xdc" "berwachungsprogramms im Hauptfenster erlauben"},
};

} // namespace

TMainForm::TMainForm(TMainFormOptions options, QWidget* parent)
    : QMainWindow(parent), FRecordings(std::move(options.Recordings)), FFiles(std::move(options.Files)),
      FPortPath(std::move(options.PortPath)) {
  setObjectName("MainForm");
  // 1. The configuration exists from here on; it is read once the service
  // objects are there to take their sections.
  FConfig = std::make_unique<TApplicationConfig>(options.ConfigFile.empty() ? TApplicationConfig::DefaultFileName()
                                                                           : options.ConfigFile);
  FConfig->OnSaveError = [this](const std::string& text, const std::string& caption) {
    ShowMessageDialog(text, caption, TMsgIcon::Error, mb::Ok, {}, this);
  };
  // 2. The graph tools' cursors come with the graph frame.
  // 3. Panels.
  BuildMenus();
  BuildPanels();
  setMinimumSize(kMinWidth, kMinHeight);
  resize(960, 640);
  // 4. Until the configuration is read the tables are English.
  SelectLanguage("en");
  // 5. Recording manager and its notifications.
  if (!FRecordings)
    FRecordings = options.MakeRecordings ? options.MakeRecordings(FConfig->Settings(), this)
                                         : std::make_unique<TNoRecordingManager>();
  FRecordings->OnRecordingsChanged = [this] {
    RefreshViews();
    // A rename (save as) or a new current recording keeps the count: the
    // list lines and selection follow here.
    if (FExplorer) FExplorer->Refresh();
  };
  FRecordings->OnBeforeRecordingChange = [](int) {
    // The description frame stores its edits here once it exists.
  };
  // The areas' commands, which the menu handlers forward to.
  const TCommandContext context{this, FConfig.get(), FRecordings.get()};
  FRecordingCommands = std::make_unique<TRecordingCommands>(context);
  FGraphCommands = std::make_unique<TGraphCommands>(context);
  FGraphCommands->BuildFrame(FGraphicFrame);
  // The graph page replaces the frame's name label.
  if (auto* caption = FGraphicFrame->findChild<QLabel*>("x15xGraphicFrameCaption")) caption->hide();
  FTableCommands = std::make_unique<TTableCommands>(context);
  FTableCommands->BuildFrame(FTableFrame);
  if (auto* caption = FTableFrame->findChild<QLabel*>("x16xTableFrameCaption")) caption->hide();
  FExportCommands = std::make_unique<TExportCommands>(context);
  FEditCommands = std::make_unique<TEditCommands>(context);
  FPrintCommands = std::make_unique<TPrintCommands>(context);
  FKpCommands = std::make_unique<TKpCommands>(context);
  // 6. Explorer.
  FExplorer = new TExplorerFrame(*FRecordings, FLeftPanel);
  FLeftPanel->layout()->addWidget(FExplorer);
  FExplorer->SetSectionMenus(FFileMenu, FViewMenu, FGraphicMenu->menuAction());
  for (const char* name : {"x06xOpenMenuItem", "x07xSaveMenuItem", "x08xSaveAsMenuItem", "x09xSaveAllMenuItem",
                           "x10xExportMenuItem", "x24xPrintMenuItem", "x11xCloseMenuItem", "x12xCloseAllMenuItem"})
    FExplorer->AddCommand(true, findChild<QAction*>(name));
  for (QAction* item : {FViewGraphicItem, FViewTableItem, FViewPropertiesItem, FViewDescriptionItem})
    FExplorer->AddCommand(false, item);
  // 7./8. The view models and export settings join here as they are built;
  // the view frames are placeholders. The connection and the sensor bus
  // (which also holds the error flag) live for the whole run.
  FConnection = std::make_unique<TOvraConnection>();
  IgnoreFailure<EOvraError>("a damaged connection section leaves the default connection",
                            [&] { FConnection->LoadSettings(FConfig.get()); });
  if (!FPortPath.empty()) {
    // --port: a direct line for this run only.
    FConnection->SetConnectionMode(TOvraConnection::kModeDirect);
    FConnection->SetPortPath(FPortPath);
  }
  FSensorNetWindows = std::make_unique<TSensorNetWindows>(this);
  FSensorNet = std::make_unique<TOvraSensorNet>(*FConnection);
  FSensorNet->SetUser(FSensorNetWindows.get());
  FIdleQuestion = std::make_unique<TIdleQuestionBox>(this);
  FConnection->SetIdleQuestion(FIdleQuestion.get());
  FConnection->OnLinkEnded = [this] {
    if (FSensorNet) FSensorNet->ClearDevices();
  };
  // 9.
  FLastRecordingCount = -1;
  RefreshViews();
  // 10. The first idle pass is taken once the window is shown.
  // 11.
  setAcceptDrops(true);
  // 12.
  ApplyLanguage();
  // 13.
  LoadSettings();
}

TMainForm::~TMainForm() {
  RemoveIdleHandler();
  delete FDeviceWindow;
  // The traffic log window holds the serial connector: it goes first.
  if (FConnection) delete TOvraV24LogForm::Find(FConnection->Serial());
  FSensorNet.reset();
  if (FConnection) FConnection->SetIdleQuestion(nullptr);
  FConnection.reset();
  FIdleQuestion.reset();
  // Reverse order of creation: the frames go with the window; the
  // recording manager before the configuration it stored its settings in.
  delete FExplorer;
  FExplorer = nullptr;
  FKpCommands.reset();
  FPrintCommands.reset();
  FEditCommands.reset();
  FExportCommands.reset();
  FTableCommands.reset();
  FGraphCommands.reset();
  FRecordingCommands.reset();
  FRecordings.reset();
  FConfig.reset();
}

void TMainForm::BuildMenus() {
  using THandler = void (TMainForm::*)();
  auto menu = [this](QWidget* parent, const char* name) {
    auto* m = new QMenu(parent);
    m->setObjectName(name);
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
      bar->addMenu(m);
    else
      static_cast<QMenu*>(parent)->addMenu(m);
    return m;
  };
  // An item of an area's command (isBuilt given) stays disabled until the
  // area has built it.
  auto item = [this](QMenu* m, const char* name, THandler handler, TIsBuilt isBuilt = nullptr) {
    auto* a = new QAction(m);
    a->setObjectName(name);
    m->addAction(a);
    connect(a, &QAction::triggered, this, handler);
    if (isBuilt && !isBuilt(name)) FUnbuiltItems.push_back(a);
    if (isBuilt == &TGraphCommands::IsBuilt && isBuilt(name) && std::string_view(name) != "x15xViewGraphicMenuItem")
      FGraphItems.push_back(a);
    return a;
  };

  // Which commands each area has built.
  const TIsBuilt recording = &TRecordingCommands::IsBuilt, graph = &TGraphCommands::IsBuilt,
                 table = &TTableCommands::IsBuilt, exporting = &TExportCommands::IsBuilt,
                 edit = &TEditCommands::IsBuilt, printing = &TPrintCommands::IsBuilt, kp = &TKpCommands::IsBuilt;

  QMenuBar* bar = menuBar();
  FFileMenu = menu(bar, "x05xFileMenuItem");
  connect(FFileMenu, &QMenu::aboutToShow, this, &TMainForm::x05xFileMenuItemClick);
  item(FFileMenu, "x06xOpenMenuItem", &TMainForm::x06xOpenMenuItemClick)->setShortcut(QKeySequence::Open);
  item(FFileMenu, "x67xImportItem", &TMainForm::x67xImportItemClick, recording);
  FFileMenu->addSeparator();
  QAction* save = item(FFileMenu, "x07xSaveMenuItem", &TMainForm::x07xSaveMenuItemClick);
  save->setShortcut(QKeySequence::Save);
  QAction* saveAs = item(FFileMenu, "x08xSaveAsMenuItem", &TMainForm::x08xSaveAsMenuItemClick);
  QAction* saveAll = item(FFileMenu, "x09xSaveAllMenuItem", &TMainForm::x09xSaveAllMenuItemClick);
  FFileMenu->addSeparator();
  QAction* exportItem = item(FFileMenu, "x10xExportMenuItem", &TMainForm::x10xExportMenuItemClick, exporting);
  item(FFileMenu, "x68xExportAllMenuItem", &TMainForm::x68xExportAllMenuItemClick, exporting);
  item(FFileMenu, "x69xMergeRecordingsItem", &TMainForm::x69xMergeRecordingsItemClick, recording);
  FFileMenu->addSeparator();
  QAction* print = item(FFileMenu, "x24xPrintMenuItem", &TMainForm::x24xPrintMenuItemClick, printing);
  print->setShortcut(QKeySequence::Print);
  FFileMenu->addSeparator();
  QAction* close = item(FFileMenu, "x11xCloseMenuItem", &TMainForm::x11xCloseMenuItemClick);
  QAction* closeAll = item(FFileMenu, "x12xCloseAllMenuItem", &TMainForm::x12xCloseAllMenuItemClick);
  FFileMenu->addSeparator();
  for (int k = 1; k <= 8; ++k) {
    const std::string name = "RecentFile" + std::to_string(k) + "Item";
    FRecentItems[static_cast<size_t>(k - 1)] = item(FFileMenu, name.c_str(), &TMainForm::RecentFileItemClick);
    FRecentItems[static_cast<size_t>(k - 1)]->setVisible(false);
  }
  FFileMenu->addSeparator();
  item(FFileMenu, "x13xQuitMenuItem", &TMainForm::x13xQuitMenuItemClick)->setShortcut(QKeySequence::Quit);

  FViewMenu = menu(bar, "x14xViewMenuItem");
  FViewGraphicItem = item(FViewMenu, "x15xViewGraphicMenuItem", &TMainForm::x15xViewGraphicMenuItemClick, graph);
  FViewTableItem = item(FViewMenu, "x16xViewTableMenuItem", &TMainForm::x16xViewTableMenuItemClick, table);
  FViewPropertiesItem =
      item(FViewMenu, "x17xViewPropertiesMenuItem", &TMainForm::x17xViewPropertiesMenuItemClick, recording);
  FViewDescriptionItem =
      item(FViewMenu, "x18xViewDescriptionMenuItem", &TMainForm::x18xViewDescriptionMenuItemClick, recording);
  for (QAction* a : {FViewGraphicItem, FViewTableItem, FViewPropertiesItem, FViewDescriptionItem}) a->setCheckable(true);

  FGraphicMenu = menu(bar, "x32xGraphicMenuItem");
  QMenu* gView = menu(FGraphicMenu, "x1xGraphicViewItem");
  item(gView, "x42xFullScaleMenuItem", &TMainForm::x42xFullScaleMenuItemClick, graph);
  item(gView, "x41xScaleMenuItem", &TMainForm::x41xScaleMenuItemClick, graph);
  item(gView, "x50xScaleSettingsMenuItem", &TMainForm::x50xScaleSettingsMenuItemClick, graph);
  item(gView, "x43xSettingsMenuItem", &TMainForm::x43xSettingsMenuItemClick, graph);
  gView->addSeparator();
  item(gView, "x37xMagniffierMenuItem", &TMainForm::x37xMagniffierMenuItemClick, graph);
  item(gView, "x38xInversMagnifierMenuItem", &TMainForm::x38xInversMagnifierMenuItemClick, graph);
  item(gView, "x39xHandMenuItem", &TMainForm::x39xHandMenuItemClick, graph);
  item(gView, "x40xNavigationMenuItem", &TMainForm::x40xNavigationMenuItemClick, graph);
  gView->addSeparator();
  item(gView, "x44xBackMenuItem", &TMainForm::x44xBackMenuItemClick, graph);
  item(gView, "x45xForwardMenuItem", &TMainForm::x45xForwardMenuItemClick, graph);
  item(gView, "x25xSnapshotMenuItem", &TMainForm::x25xSnapshotMenuItemClick, graph);
  item(gView, "x26xSnapshotListMenuItem", &TMainForm::x26xSnapshotListMenuItemClick, graph);
  QMenu* gEval = menu(FGraphicMenu, "x2xGraphicEvaluateMenuItem");
  item(gEval, "x34xRulerMenuItem", &TMainForm::x34xRulerMenuItemClick, graph);
  item(gEval, "x35xCaliperMenuItem", &TMainForm::x35xCaliperMenuItemClick, graph);
  item(gEval, "x36xTrackerMenuItem", &TMainForm::x36xTrackerMenuItemClick, graph);
  item(gEval, "x66xDeltaTrackerItem", &TMainForm::x66xDeltaTrackerItemClick, graph);
  gEval->addSeparator();
  item(gEval, "x46xRemarkMenuItem", &TMainForm::x46xRemarkMenuItemClick, graph);
  item(gEval, "x47xRemarkListMenuItem", &TMainForm::x47xRemarkListMenuItemClick, graph);
  QMenu* gMisc = menu(FGraphicMenu, "x3xGraphicMiscMenuItem");
  item(gMisc, "x31xTakePictureMenuItem", &TMainForm::x31xTakePictureMenuItemClick, graph);
  item(gMisc, "x58xReferenceMenuItem", &TMainForm::x58xReferenceMenuItemClick);

  FEditMenu = menu(bar, "x49xEditMenuItem");
  item(FEditMenu, "x28xExtractRecordingMenuItem", &TMainForm::x28xExtractRecordingMenuItemClick, edit);
  item(FEditMenu, "x27xCurvesOverlayMenuItem", &TMainForm::x27xCurvesOverlayMenuItemClick, edit);
  item(FEditMenu, "x55xTimeShiftMenuItem", &TMainForm::x55xTimeShiftMenuItemClick, edit);
  FEditMenu->addSeparator();
  item(FEditMenu, "x51xCalcNewChannelFormelMenuItem", &TMainForm::x51xCalcNewChannelFormelMenuItemClick, edit);
  item(FEditMenu, "x52xCalcNewChannelFilterMenuItem", &TMainForm::x52xCalcNewChannelFilterMenuItemClick, edit);
  item(FEditMenu, "x53xDeleteChannelMenuItem", &TMainForm::x53xDeleteChannelMenuItemClick, edit);

  QMenu* device = menu(bar, "x60xDeviceMenuItem");
  item(device, "x59xConnectionMenuItem", &TMainForm::x59xConnectionMenuItemClick);
  item(device, "x56xKpDeviceMenuItem", &TMainForm::x56xKpDeviceMenuItemClick);
  item(device, "x57xKpEditorItem", &TMainForm::x57xKpEditorItemClick, kp);

  QMenu* extras = menu(bar, "x20xExtrasMenuItem");
  item(extras, "x21xOptionsMenuItem", &TMainForm::x21xOptionsMenuItemClick);
  item(extras, "x61xResetToStandart", &TMainForm::x61xResetToStandartClick);

  QMenu* help = menu(bar, "x22xHelpMenuItem");
  item(help, "x23xAboutMenuItem", &TMainForm::x23xAboutMenuItemClick);

  FRecordingItems = {save, saveAs, saveAll, exportItem, print, close, closeAll,
                     FViewGraphicItem, FViewTableItem, FViewPropertiesItem, FViewDescriptionItem};
}

QFrame* TMainForm::AddViewFrame(const char* name, const char* captionName, bool built) {
  auto* frame = new QFrame(FRightPanel);
  frame->setObjectName(name);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setAutoFillBackground(true);
  QPalette pal = frame->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  frame->setPalette(pal);
  auto* layout = new QVBoxLayout(frame);
  // The view's name stands in for the view until it is built.
  auto* caption = new QLabel(frame);
  caption->setObjectName(captionName);
  caption->setAlignment(Qt::AlignCenter);
  caption->setEnabled(false);
  layout->addWidget(caption);
  if (!built) {
    // Says plainly that this view is still to come, so nobody waits for it.
    auto* notBuilt = new QLabel(frame);
    notBuilt->setObjectName(kNotBuiltLabel);
    notBuilt->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    notBuilt->setWordWrap(true);
    layout->addWidget(notBuilt);
  }
  static_cast<QGridLayout*>(FRightPanel->layout())->addWidget(frame, 0, 0);
  frame->hide();
  return frame;
}

void TMainForm::BuildPanels() {
  auto* central = new QWidget(this);
  central->setObjectName("CentralPanel");
  setCentralWidget(central);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, 0);
  outer->setSpacing(kPanelSpacing);

  FMainPanel = new QWidget(central);
  FMainPanel->setObjectName("MainPanel");
  auto* mainLayout = new QHBoxLayout(FMainPanel);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  FSplitter = new QSplitter(Qt::Horizontal, FMainPanel);
  FSplitter->setObjectName("Splitter");
  FSplitter->setChildrenCollapsible(false);
  mainLayout->addWidget(FSplitter);

  FLeftPanel = new QWidget(FSplitter);
  FLeftPanel->setObjectName("LeftPanel");
  auto* leftLayout = new QVBoxLayout(FLeftPanel);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  FRightPanel = new QWidget(FSplitter);
  FRightPanel->setObjectName("RightPanel");
  FRightPanel->setMinimumWidth(kMinViewWidth);
  auto* grid = new QGridLayout(FRightPanel);
  grid->setContentsMargins(0, 0, 0, 0);
  FSplitter->addWidget(FLeftPanel);
  FSplitter->addWidget(FRightPanel);
  FSplitter->setStretchFactor(0, 0);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setSizes({kExplorerWidth, 4 * kExplorerWidth});

  // The grey placeholder sits inside the standard margin behind the views.
  auto* blankHolder = new QWidget(FRightPanel);
  blankHolder->setObjectName("BlankHolder");
  auto* holderLayout = new QVBoxLayout(blankHolder);
  holderLayout->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
  FBlankShape = new QFrame(blankHolder);
  FBlankShape->setObjectName("BlankShape");
  FBlankShape->setAutoFillBackground(true);
  QPalette grey = FBlankShape->palette();
  grey.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA0));
  FBlankShape->setPalette(grey);
  holderLayout->addWidget(FBlankShape);
  grid->addWidget(blankHolder, 0, 0);

  FTableFrame = AddViewFrame("TableFrame", "x16xTableFrameCaption", TTableCommands::IsBuilt("x16xViewTableMenuItem"));
  FGraphicFrame =
      AddViewFrame("GraphicFrame", "x15xGraphicFrameCaption", TGraphCommands::IsBuilt("x15xViewGraphicMenuItem"));
  FPropertiesFrame = AddViewFrame("PropertiesFrame", "x17xPropertiesFrameCaption",
                                  TRecordingCommands::IsBuilt("x17xViewPropertiesMenuItem"));
  FDescriptionFrame = AddViewFrame("DescriptionFrame", "x18xDescriptionFrameCaption",
                                   TRecordingCommands::IsBuilt("x18xViewDescriptionMenuItem"));
  outer->addWidget(FMainPanel, 1);

  FBottomPanel = new QWidget(central);
  FBottomPanel->setObjectName("BottomPanel");
  auto* bottom = new QHBoxLayout(FBottomPanel);
  bottom->setContentsMargins(4, 2, 4, 4);
  FConnectionStateLabel = new QLabel(FBottomPanel);
  FConnectionStateLabel->setObjectName("ConnectionStateLabel");
  StyleClickableLabel(FConnectionStateLabel);
  OnLabelClick(FConnectionStateLabel, [this] { ConnectionStateLabelClick(); });
  FRecordingChangedLabel = new QLabel(FBottomPanel);
  FRecordingChangedLabel->setObjectName("RecordingChangedLabel");
  FRecordingChangedLabel->setMinimumWidth(80);
  bottom->addWidget(FConnectionStateLabel);
  bottom->addStretch(1);
  bottom->addWidget(FRecordingChangedLabel);
  outer->addWidget(FBottomPanel);

  FConnectionRetriggerTimer = new QTimer(this);
  FConnectionRetriggerTimer->setObjectName("ConnectionRetriggerTimer");
  FConnectionRetriggerTimer->setInterval(kRetriggerMs);
  connect(FConnectionRetriggerTimer, &QTimer::timeout, this, &TMainForm::ConnectionRetriggerTimerTimer);
}

void TMainForm::LoadSettings() {
  FConfig->Load();
  FRecordings->LoadSettings(FConfig->Settings());
  FGraphCommands->LoadSettings(FConfig->Settings());
  FExportCommands->LoadSettings(FConfig->Settings());
}

void TMainForm::SaveSettings() {
  FRecordings->SaveSettings(FConfig->Settings());
  FGraphCommands->SaveSettings(FConfig->Settings());
  FExportCommands->SaveSettings(FConfig->Settings());
  FConfig->Save(true);
}

// ---------------------------------------------------------------- idle passes

void TMainForm::RemoveIdleHandler() {
  if (FIdleConnection) disconnect(FIdleConnection);
  FIdleConnection = {};
}

void TMainForm::InstallFirstIdle() {
  RemoveIdleHandler();
  // The start-up steps show modal windows: they run from a zero timer right
  // after the first idle pass, not inside the dispatcher's own signal.
  FIdleConnection = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
    RemoveIdleHandler();
    QTimer::singleShot(0, this, &TMainForm::FirstIdle);
  });
}

void TMainForm::InstallIdleRefresh() {
  RemoveIdleHandler();
  FIdleConnection = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                            &TMainForm::IdleRefresh);
}

void TMainForm::FirstIdle() {
  bool idleInstalled = false;
  try {
    if (!FirstRunCheck()) {
      FTerminated = true;
      close();
    } else {
      ApplyLanguage();
      // A port given on the command line is connected at once, as the
      // automatic connection of a stored port is.
      if (!FPortPath.empty()) FSensorNet->ConnectWithNotice();
      if (!FFiles.empty()) {
        InstallIdleRefresh();
        idleInstalled = true;
        OpenFile(FFiles.front());
      }
    }
    if (!FTerminated) ShowDownloadRecoveryInfo();
  } catch (const std::exception& e) {
    ShowMessageDialog(e.what(), "", TMsgIcon::Error, mb::Ok, {}, this);
  }
  if (!idleInstalled && !FTerminated) InstallIdleRefresh();
  FStarted = true;
}

bool TMainForm::FirstRunCheck() {
  bool go = true;
  if (FConfig->FirstRun()) {
    TFirstRunForm form(this);
    go = form.exec() == QDialog::Accepted && !form.Language().empty();
    if (go) FConfig->SetLanguage(form.Language());
  } else if (!FConfig->WasShutDown()) {
    // The message speaks the user's language over a window that does too.
    ApplyLanguage();
    // An automatic connection to a device that crashed the last run would
    // crash this one too.
    TIniList& s = FConfig->Settings();
    s.SelectSection("ConnectionSettings");
    s.SetInt("AutoConnect", 0);
    s.SetString("BusAddress", "+");
    Message(txt::UncleanShutdown, TMsgIcon::Warning, mb::Ok);
  }
  // From here on a crash leaves WasShutDown = 0 in the file.
  if (go) FConfig->Save(false);
  return go;
}

void TMainForm::ShowDownloadRecoveryInfo() {
  if (!FConfig->ShowDownloadRecoveryInfo() || !TOvraSensorLog::RecoveryExists()) return;
  TOvraRecoveryInfo info;
  try {
    TOvraSensorLog log;
    info = log.LoadRecovery();
  } catch (const EFileError&) {
    // A damaged recovery file cannot be resumed either: nothing to tell.
    return;
  }
  const std::string text = Format(GetText(txt::DownloadRecovery),
                                  {DateTimeToStr(info.WrittenAt, SystemFormatSettings()), info.RecordingName,
                                   info.SensorId});
  if (ShowMessageDialog(text, "", TMsgIcon::Information, mb::Yes | mb::No, {}, this) == mr::No)
    FConfig->SetShowDownloadRecoveryInfo(false);
}

void TMainForm::IdleRefresh() {
  ++FIdlePasses;
  // Nothing here may post an event when nothing changed, or the loop would
  // wake itself for ever: labels and items are only written on a change.
  StoreWindowPlacement();
  // The graph page after a view change (and a pending settings request);
  // the editor is refreshed here once it exists.
  FGraphCommands->Idle();
  RefreshGraphItems();
  if (FDeviceWindow && FDeviceWindow->isVisible()) FDeviceWindow->Refresh();
  const QString state = QString::fromLatin1(NormaliseLabelCaption(
      FSensorNet->HasLiveConnection() ? GetText(txt::ConnectedWith) + " " + FSensorNet->DevicesText()
                                      : GetText(txt::NoConnection)));
  if (FConnectionStateLabel->text() != state) FConnectionStateLabel->setText(state);
  const QString changed = FRecordings->CurrentIndex() >= 0 && FRecordings->CurrentModified()
                              ? QString::fromLatin1(GetText(txt::Changed))
                              : QString();
  if (FRecordingChangedLabel->text() != changed) FRecordingChangedLabel->setText(changed);
}

// ------------------------------------------------------------ views and menus

void TMainForm::ApplyLanguage() {
  SelectUiLanguage(FConfig->Language());
  ApplyTexts(this, txt::MainWindowFirst);
  for (QLabel* label : findChildren<QLabel*>(kNotBuiltLabel))
    label->setText(QString::fromLatin1(GetText(txt::ViewNotAvailable)));
  AssignMenuMnemonics(menuBar());
  FExplorer->ApplyLanguage();
  setWindowTitle(QString::fromLatin1(ApplicationTitle()));
  StyleClickableLabel(FConnectionStateLabel);
  FConnectionRetriggerTimer->start();
}

bool TMainForm::AnyViewVisible() const {
  for (const QFrame* f : {FGraphicFrame, FTableFrame, FPropertiesFrame, FDescriptionFrame})
    if (!f->isHidden()) return true;
  return false;
}

void TMainForm::UpdateBlankShape() { FBlankShape->setVisible(!AnyViewVisible()); }

void TMainForm::RefreshViews() {
  const bool hasRecording = FRecordings->CurrentIndex() >= 0;
  FGraphCommands->SetRecording(FRecordings->CurrentRecording());
  FTableCommands->SetRecording(FRecordings->CurrentRecording());
  if (FGraphicFrame->isHidden() && hasRecording && FTableFrame->isHidden() && FDescriptionFrame->isHidden() &&
      FPropertiesFrame->isHidden())
    FGraphicFrame->show();
  UpdateBlankShape();
  RefreshMenus();
}

void TMainForm::RefreshMenus() {
  FGraphCommands->EndToolAndFollowAxis();
  const bool hasRecording = FRecordings->CurrentIndex() >= 0;
  for (QAction* a : FRecordingItems) a->setEnabled(hasRecording);
  FViewMenu->menuAction()->setEnabled(hasRecording);
  FGraphicMenu->menuAction()->setEnabled(hasRecording && !FGraphicFrame->isHidden());
  FEditMenu->menuAction()->setEnabled(hasRecording && !FGraphicFrame->isHidden());
  FViewGraphicItem->setChecked(!FGraphicFrame->isHidden());
  FViewTableItem->setChecked(!FTableFrame->isHidden());
  FViewPropertiesItem->setChecked(!FPropertiesFrame->isHidden());
  FViewDescriptionItem->setChecked(!FDescriptionFrame->isHidden());
  for (QAction* a : FUnbuiltItems) a->setEnabled(false);
  RefreshGraphItems();
  if (FRecordings->Count() != FLastRecordingCount) {
    FLastRecordingCount = FRecordings->Count();
    FExplorer->Refresh();
  }
}

void TMainForm::RefreshGraphItems() {
  for (QAction* a : FGraphItems) {
    const bool can = FGraphCommands->CanRun(a->objectName().toStdString());
    if (a->isEnabled() != can) a->setEnabled(can);
  }
}

void TMainForm::ShowView(QFrame* frame) {
  for (QFrame* f : {FGraphicFrame, FTableFrame, FPropertiesFrame, FDescriptionFrame})
    if (f != frame) f->hide();
  frame->show();
  UpdateBlankShape();
  RefreshMenus();
  FExplorer->Refresh();
}

void TMainForm::StoreWindowPlacement() { plova::StoreWindowPlacement(*FConfig, kPlacementSection, *this); }

void TMainForm::RestoreWindowPlacement() { plova::RestoreWindowPlacement(*FConfig, kPlacementSection, *this); }

// -------------------------------------------------------------- window events

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FShownOnce) return;
  FShownOnce = true;
  RestoreWindowPlacement();
  // Key preview: every key typed into this window passes here before the
  // control with the focus sees it, exactly once.
  if (QWindow* w = windowHandle()) w->installEventFilter(this);
  InstallFirstIdle();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == windowHandle()) {
    auto* key = static_cast<QKeyEvent*>(event);
    FormKeyDown(key->key());
    // The active graph tool sees every key while the graph is shown, before
    // the control with the focus; a key it uses goes no further.
    if (!FGraphicFrame->isHidden() && FGraphCommands->HandleKey(key->key(), static_cast<int>(key->modifiers())))
      return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (FTerminated) {
    // The first start was cancelled: nothing is saved.
    RemoveIdleHandler();
    event->accept();
    return;
  }
  if (!FRecordings->ConfirmUnsaved(this)) {
    event->ignore();
    return;
  }
  // A modem link that is still up is offered to be ended here once the
  // connection object exists.
  // The idle passes keep the placement; a window closed before the first of
  // them must still leave its size behind.
  StoreWindowPlacement();
  SaveSettings();
  // The editor closes here once it exists.
  RemoveIdleHandler();
  if (FDeviceWindow) FDeviceWindow->close();
  FConnectionRetriggerTimer->stop();
  if (FMemoryMonitor) FMemoryMonitor->close();
  event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  std::vector<std::string> files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files.push_back(FromQtPath(url.toLocalFile()));
  event->acceptProposedAction();
  // The drag source is released first; the files are then handled in drop
  // order, each after the messages of the one before are answered.
  QTimer::singleShot(0, this, [this, files = std::move(files)] {
    for (const std::string& f : files) OpenFile(f);
  });
}

// ------------------------------------------------------------- file dispatch

void TMainForm::OpenFile(const std::string& path) {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // A file that arrives while a dialog waits for an answer would pull the
    // ground from under it: the dialog comes to the front and the file is
    // dropped. The program editor, the one modal window that takes files,
    // joins here once it exists.
    modal->raise();
    modal->activateWindow();
    return;
  }
  const std::string ext = LowerAscii(fs::path(path).extension().string());
  try {
    if (ext == ".cvdcf") {
      ShowConfigurationFile(path);
    } else if (ext == ".cvscf") {
      ShowConstellationFile(path);
    } else if (ext == ".cvfwf") {
      // Firmware is installed from the device window only.
      Message(txt::FirmwareFile, TMsgIcon::Information, mb::Ok, txt::Note);
    } else if (ext == ".cvkpp") {
      FPendingProgramFile = path;
      x57xKpEditorItemClick();
    } else if (ext == ".cvrf" || ext == ".qrf") {
      FRecordings->OpenFile(path);
    } else {
      Message(txt::CannotOpen, TMsgIcon::Error, mb::Ok);
    }
  } catch (const std::exception& e) {
    ShowMessageDialog(e.what(), "", TMsgIcon::Error, mb::Ok, {}, this);
  }
}

void TMainForm::ShowConfigurationFile(const std::string& path) {
  // The file is its own printable view: an HTML document with its data
  // block in the head.
  if (!FHtmlViewWindow || !FHtmlViewWindow->IsOpen(path)) {
    const std::vector<std::string> lines = HtmlSplitLines(ReadWholeFile(path));
    if (!FHtmlViewWindow) FHtmlViewWindow = new THtmlViewForm(ApplicationTitle(), true, this);
    FHtmlViewWindow->AddDocument(path, lines);
  }
  FHtmlViewWindow->show();
  FHtmlViewWindow->raise();
  FHtmlViewWindow->activateWindow();
}

void TMainForm::ShowConstellationFile(const std::string&) {
  // As above, for sensor constellation files.
}

int TMainForm::Message(int textId, TMsgIcon icon, unsigned buttons, int captionId) {
  return ShowMessageDialog(GetText(textId), captionId >= 0 ? GetText(captionId) : std::string(), icon, buttons, {},
                           this);
}

// --------------------------------------------------------------- key words

void TMainForm::FormKeyDown(int key) {
  const char c = key > 0 && key < 0x80 ? static_cast<char>(key) : '\0';
  for (TDiagnosticWord w : FWords.Feed(c)) {
    ShowDiagnosticWordList();
    ApplyDiagnosticWord(w);
  }
}

void TMainForm::ShowDiagnosticWordList() {
  std::string text = "Es gibt noch andere Befehle f\xfc" "r verschiedene Diagnosefunktionen:";
  for (const TWordLine& line : kWordLines) {
    std::string word(TDiagnosticWords::Word(line.Word));
    word.resize(11, ' ');
    text += "\n" + word + ": " + line.Effect;
  }
  ShowMessageDialog(text, "", TMsgIcon::Information, mb::Ok, {}, this);
}

void TMainForm::ApplyDiagnosticWord(TDiagnosticWord word) {
  switch (word) {
  case TDiagnosticWord::StoreWatch: ShowMemoryMonitor(); break;
  case TDiagnosticWord::LinkReset: FLinkResetEnabled = true; break;
  case TDiagnosticWord::PaneCapture: FScreenshotEnabled = true; break;
  case TDiagnosticWord::DropProgram: FProgramDeleteEnabled = true; break;
  case TDiagnosticWord::ProtocolTest: FProtocolTestEnabled = true; break;
  case TDiagnosticWord::TrafficLog: ShowTrafficLog(); break;
  case TDiagnosticWord::RawNetworkMode:
    FRawNetworkMode = !FRawNetworkMode;
    if (FRawNetworkMode)
      ShowMessageDialog("Kommunikation \xfc" "ber eine RS232-Schnittstelle mit Ovra-Tp-Protokoll:\r\n"
                        "Zum Verbinden Modemverbindung ausw\xe4" "hlen!!!",
                        "", TMsgIcon::Information, mb::Ok, {}, this);
    break;
  case TDiagnosticWord::PlainListing: FKpPlainListingEnabled = true; break;
  }
}

void TMainForm::ShowTrafficLog() {
  // One log window per connector; asking again brings it to the front.
  TOvraV24LogForm::Open(FConnection->Serial(), this);
}

void TMainForm::ShowMemoryMonitor() {
  if (!FMemoryMonitor) FMemoryMonitor = new TMemoryMonitorForm(this);
  FMemoryMonitor->show();
  FMemoryMonitor->raise();
}

// ------------------------------------------------------------ menu handlers

void TMainForm::x05xFileMenuItemClick() {
  const auto& recent = FRecordings->RecentFiles().Items();
  for (size_t k = 0; k < FRecentItems.size(); ++k) {
    QAction* a = FRecentItems[k];
    const bool exists = k < recent.size();
    a->setVisible(exists);
    if (exists) a->setText(QString::number(k + 1) + ".  " + QFile::decodeName(QByteArray::fromStdString(MenuPath(recent[k]))));
  }
}

void TMainForm::x06xOpenMenuItemClick() { FRecordings->OpenDialog(this); }

void TMainForm::x07xSaveMenuItemClick() { FRecordings->SaveCurrent(); }

void TMainForm::x08xSaveAsMenuItemClick() {
  FRecordings->SaveCurrentAs();
  FExplorer->Refresh();
}

void TMainForm::x09xSaveAllMenuItemClick() { FRecordings->SaveAll(); }

// The graph ends its running tool and holds its drawing around these once
// it exists.
void TMainForm::x11xCloseMenuItemClick() {
  // Nothing may draw from the recording while it is being closed (the save
  // question lets paint events through).
  FGraphCommands->EndToolAndFollowAxis();
  TGraphicView& view = FGraphCommands->View();
  view.SuspendPainting();
  struct TResume {
    TGraphicView& View;
    ~TResume() { View.ResumePainting(); }
  } resume{view};
  FRecordings->CloseCurrent();
}
void TMainForm::x12xCloseAllMenuItemClick() { FRecordings->CloseAll(); }

void TMainForm::x58xReferenceMenuItemClick() { FRecordings->ReferenceDialog(this); }

void TMainForm::RecentFileItemClick() {
  auto* item = qobject_cast<QAction*>(sender());
  if (!item) return;
  // "RecentFile1Item": the digit names the entry.
  const QString name = item->objectName();
  if (name.size() < 11 || !name[10].isDigit()) return;
  const size_t k = static_cast<size_t>(name[10].digitValue());
  const auto& recent = FRecordings->RecentFiles().Items();
  if (k < 1 || k > recent.size()) return;
  const std::string file = recent[k - 1];
  OpenFile(file);
  FRecordings->ApplyReferenceIfWanted();
}

void TMainForm::x13xQuitMenuItemClick() { close(); }

void TMainForm::x15xViewGraphicMenuItemClick() {
  FGraphCommands->ShowGraph();
  ShowView(FGraphicFrame);
}
void TMainForm::x16xViewTableMenuItemClick() {
  FTableCommands->ShowTable();
  ShowView(FTableFrame);
}
void TMainForm::x17xViewPropertiesMenuItemClick() {
  FRecordingCommands->ShowRecordedData();
  ShowView(FPropertiesFrame);
}
void TMainForm::x18xViewDescriptionMenuItemClick() {
  FRecordingCommands->ShowDescription();
  ShowView(FDescriptionFrame);
}

void TMainForm::x61xResetToStandartClick() {
  if (Message(txt::ResetOptionsAsk, TMsgIcon::Warning, mb::Yes | mb::No) != mr::Yes) return;
  FConfig->SetResetPending(true);
  Message(txt::ResetOptionsDone, TMsgIcon::Information, mb::Ok);
}

void TMainForm::x21xOptionsMenuItemClick() {
  TOptionsSettingsForm form(*FConfig, this);
  // The new language shows at once, in this window and in the editor.
  form.OnLanguageChanged = [this] { ApplyLanguage(); };
  form.exec();
}

void TMainForm::x23xAboutMenuItemClick() {
  ShowMessageDialog(ApplicationTitle() + " " + PLOVA_VERSION_TEXT + "\n\n" + GetText(txt::AboutProduct),
                    "", TMsgIcon::Information, mb::Ok, {}, this);
}

void TMainForm::ConnectionStateLabelClick() { x59xConnectionMenuItemClick(); }

void TMainForm::ConnectionRetriggerTimerTimer() {
  FConnectionRetriggerTimer->stop();
  // Keep-alive and the idle-link question while devices are connected; a
  // link failure raises the error flag (the device window tears down), and
  // never stops the timer.
  if (FConnection && FSensorNet && FSensorNet->DeviceCount() > 0) {
    try {
      FConnection->Tick();
    } catch (const std::exception&) {
      FSensorNet->RaiseErrorFlag();
    }
  }
  FConnectionRetriggerTimer->start();
}

void TMainForm::ClearKpEditorReference() {}
void TMainForm::ClearDeviceWindowReference() { FDeviceWindow = nullptr; }

// Commands whose windows and models come with later parts of the program:
// each keeps its place in the menu and its name, and does nothing yet.
void TMainForm::x67xImportItemClick() { FRecordingCommands->Import(); }
void TMainForm::x10xExportMenuItemClick() { FExportCommands->Export(); }
void TMainForm::x68xExportAllMenuItemClick() { FExportCommands->ExportAll(); }
void TMainForm::x69xMergeRecordingsItemClick() { FRecordingCommands->MergeRecordings(); }
void TMainForm::x24xPrintMenuItemClick() { FPrintCommands->Print(); }
void TMainForm::x42xFullScaleMenuItemClick() { FGraphCommands->FullScale(); }
void TMainForm::x41xScaleMenuItemClick() { FGraphCommands->Scale(); }
void TMainForm::x50xScaleSettingsMenuItemClick() { FGraphCommands->ScaleSettings(); }
void TMainForm::x43xSettingsMenuItemClick() { FGraphCommands->Settings(); }
void TMainForm::x37xMagniffierMenuItemClick() { FGraphCommands->Magnifier(); }
void TMainForm::x38xInversMagnifierMenuItemClick() { FGraphCommands->InverseMagnifier(); }
void TMainForm::x39xHandMenuItemClick() { FGraphCommands->Hand(); }
void TMainForm::x40xNavigationMenuItemClick() { FGraphCommands->Navigation(); }
void TMainForm::x44xBackMenuItemClick() { FGraphCommands->Back(); }
void TMainForm::x45xForwardMenuItemClick() { FGraphCommands->Forward(); }
void TMainForm::x25xSnapshotMenuItemClick() { FGraphCommands->Snapshot(); }
void TMainForm::x26xSnapshotListMenuItemClick() { FGraphCommands->SnapshotList(); }
void TMainForm::x34xRulerMenuItemClick() { FGraphCommands->Ruler(); }
void TMainForm::x35xCaliperMenuItemClick() { FGraphCommands->Caliper(); }
void TMainForm::x36xTrackerMenuItemClick() { FGraphCommands->Tracker(); }
void TMainForm::x66xDeltaTrackerItemClick() { FGraphCommands->DeltaTracker(); }
void TMainForm::x46xRemarkMenuItemClick() { FGraphCommands->Remark(); }
void TMainForm::x47xRemarkListMenuItemClick() { FGraphCommands->RemarkList(); }
void TMainForm::x31xTakePictureMenuItemClick() { FGraphCommands->TakePicture(); }
void TMainForm::x28xExtractRecordingMenuItemClick() { FEditCommands->ExtractRecording(); }
void TMainForm::x27xCurvesOverlayMenuItemClick() { FEditCommands->CurvesOverlay(); }
void TMainForm::x55xTimeShiftMenuItemClick() { FEditCommands->TimeShift(); }
void TMainForm::x51xCalcNewChannelFormelMenuItemClick() { FEditCommands->CalculatedChannel(); }
void TMainForm::x52xCalcNewChannelFilterMenuItemClick() { FEditCommands->FilteredChannel(); }
void TMainForm::x53xDeleteChannelMenuItemClick() { FEditCommands->DeleteChannel(); }
void TMainForm::x59xConnectionMenuItemClick() {
  TOvraConnectionForm form(*FConnection, FDeviceWindow ? static_cast<QWidget*>(FDeviceWindow) : this);
  form.OnConnectDevices = [this] {
    FSensorNet->ConnectDevices();
    if (!FSensorNet->HasLiveConnection()) return false;
    FSensorNet->LogonDevice();
    return true;
  };
  form.OnForgetDevices = [this] { FSensorNet->ForgetDevices(true); };
  form.DevicesText = [this] { return FSensorNet->DevicesText(); };
  form.exec();
}

void TMainForm::x56xKpDeviceMenuItemClick() {
  if (!FDeviceWindow) {
    FDeviceWindow = new TOvraSensorForm(*FSensorNet, FConfig.get(), this);
    FDeviceWindow->OnConnectionSettings = [this] { x59xConnectionMenuItemClick(); };
    FDeviceWindow->OnDestroyed = [this] { ClearDeviceWindowReference(); };
    FDeviceWindow->OnRecordingReceived = [this](const TDeviceLogArrays& log, const std::string& sensorId) {
      FRecordings->AddDeviceRecording(log, sensorId, FDeviceWindow);
    };
    FDeviceWindow->OnOpenFile = [this](const std::string& path) { OpenFile(path); };
  }
  if (QAction* item = findChild<QAction*>("x56xKpDeviceMenuItem"))
    FDeviceWindow->setWindowTitle(QString::fromLatin1(OvraTrim(NormaliseLabelCaption(item->text().toLatin1().toStdString()))));
  FDeviceWindow->Initialise();
  // Modeless beside the traffic log, so the log keeps following and its
  // commands stay usable; modal otherwise.
  if (TOvraV24LogForm::Find(FConnection->Serial())) {
    FDeviceWindow->show();
    FDeviceWindow->raise();
    FDeviceWindow->activateWindow();
  } else {
    FDeviceWindow->open();
  }
}
void TMainForm::x57xKpEditorItemClick() { FKpCommands->OpenEditor(); }

} // namespace plova
