/*
 * Serves the graph's menu items and command labels. Each request arrives through Run or a named
 * method, is checked by CanRun or by the presence of a recording, and then acts on the owned
 * TGraphicView, which the TGraphicFrame draws. The view and the min/max cache are created with the
 * commands and outlive the frame, which the destructor frees first. SetRecording, called from Idle
 * and ShowGraph, keeps the view on the recording manager's current recording, ending any tool and
 * clearing the cache on every switch. Idle turns the view's change flag and settings request into
 * a frame refresh or a settings dialog.
 */
#include "ui/graph/GraphCommands.h"

#include "base/ApplicationConfig.h"
#include "recording/Recording.h"
#include "ui/common/SystemFormat.h"
#include "ui/graph/Graph.h"
#include "ui/graph/GraphDialogs.h"
#include "ui/graph/GraphicFrame.h"
#include "ui/recording/RecordingManagerApi.h"
#include "view/GraphPicture.h"
#include "view/GraphicView.h"
#include "view/MinMaxPyramid.h"

#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QResizeEvent>

#include <array>
#include <functional>

namespace plova {

namespace {
// Menu items whose commands work; each joins the list when it is built.
constexpr std::array<std::string_view, 20> kBuiltItems{
    "x15xViewGraphicMenuItem",  "x42xFullScaleMenuItem",     "x41xScaleMenuItem",        "x50xScaleSettingsMenuItem",
    "x43xSettingsMenuItem",     "x37xMagniffierMenuItem",    "x38xInversMagnifierMenuItem", "x39xHandMenuItem",
    "x40xNavigationMenuItem",   "x44xBackMenuItem",          "x45xForwardMenuItem",      "x25xSnapshotMenuItem",
    "x26xSnapshotListMenuItem", "x34xRulerMenuItem",         "x35xCaliperMenuItem",      "x36xTrackerMenuItem",
    "x66xDeltaTrackerItem",     "x46xRemarkMenuItem",        "x47xRemarkListMenuItem",   "x31xTakePictureMenuItem"};
// IsBuilt searches this view of the array, so CanRun answers false for any item name not listed
// above.
constexpr std::span<const std::string_view> kBuilt{kBuiltItems};

// The command of each menu item, for the frame's command labels.
struct TCommandEntry {
  std::string_view Item;
  // The member Run calls for this item; names not found in this table are ignored by Run.
  void (TGraphCommands::*Run)();
};
// Run searches this table from the top, and the first entry whose Item equals the name wins.
const TCommandEntry kCommandTable[] = {
    {"x42xFullScaleMenuItem", &TGraphCommands::FullScale},
    {"x41xScaleMenuItem", &TGraphCommands::Scale},
    {"x50xScaleSettingsMenuItem", &TGraphCommands::ScaleSettings},
    {"x43xSettingsMenuItem", &TGraphCommands::Settings},
    {"x37xMagniffierMenuItem", &TGraphCommands::Magnifier},
    {"x38xInversMagnifierMenuItem", &TGraphCommands::InverseMagnifier},
    {"x39xHandMenuItem", &TGraphCommands::Hand},
    {"x40xNavigationMenuItem", &TGraphCommands::Navigation},
    {"x44xBackMenuItem", &TGraphCommands::Back},
    {"x45xForwardMenuItem", &TGraphCommands::Forward},
    {"x25xSnapshotMenuItem", &TGraphCommands::Snapshot},
    {"x26xSnapshotListMenuItem", &TGraphCommands::SnapshotList},
    {"x34xRulerMenuItem", &TGraphCommands::Ruler},
    {"x35xCaliperMenuItem", &TGraphCommands::Caliper},
    {"x36xTrackerMenuItem", &TGraphCommands::Tracker},
    {"x66xDeltaTrackerItem", &TGraphCommands::DeltaTracker},
    {"x46xRemarkMenuItem", &TGraphCommands::Remark},
    {"x47xRemarkListMenuItem", &TGraphCommands::RemarkList},
    {"x31xTakePictureMenuItem", &TGraphCommands::TakePicture},
};
} // namespace

bool TGraphCommands::IsBuilt(std::string_view objectName) { return ListedIn(kBuilt, objectName); }

TGraphCommands::TGraphCommands(const TCommandContext& context)
    : TAreaCommands(context), FView(std::make_unique<TGraphicView>()), FCache(std::make_unique<TMinMaxCache>()) {
  // The view formats numbers with the system's settings from the start. EditSettings lets the view
  // open the graph settings dialog over the main window for a channel, answering whether it closed
  // with OK.
  FView->SetFormat(SystemFormatSettings());
  FView->EditSettings = [this](TRecording& recording, int channel) {
    return EditGraphSettings(Context().Window, recording, channel);
  };
}

TGraphCommands::~TGraphCommands() {
  // The frame (a child of the main window) would outlive these commands by a
  // moment; it must not draw from a view that is gone.
  delete FFrame.data();
}

TGraphicFrame* TGraphCommands::Frame() const { return FFrame.data(); }

void TGraphCommands::BuildFrame(QWidget* host) {
  // The frame holds the view and cache owned here by reference, so it must not outlive them; see
  // the destructor.
  FFrame = new TGraphicFrame(*FView, *FCache, host);
  if (host->layout()) host->layout()->addWidget(FFrame);
  // Clicks on the frame's command labels go through Run, so they obey the same CanRun checks as
  // the menu.
  FFrame->OnCommand = [this](const char* item) { Run(item); };
  // Stays hidden until a Refresh finds a recording to show.
  FFrame->hide();
}

void TGraphCommands::SetRecording(TRecording* recording) {
  // With the same pointer nothing happens, so the idle polling costs nothing while the recording
  // stays.
  if (recording == FView->Recording()) return;
  // The recording shown until now may be gone already (closed): it is let go
  // before the tool ends, so nothing reads it any more.
  FView->SetRecording(nullptr);
  if (FView->ToolMode() != tmNone) FView->SetToolMode(tmNone);
  // The cache's pyramids belong to the previous recording and are dropped before the new one is
  // shown.
  FCache->Clear();
  FView->SetRecording(recording);
  // Forces a full redraw and, once the page exists, a refresh of title, legend, axes and tool.
  FView->MarkRedraw();
  if (FFrame) FFrame->Refresh();
}

void TGraphCommands::EndToolAndFollowAxis() {
  TRecording* r = FView->Recording();
  if (!r) return;
  // A running tool ends first. Then, for example, XAxisIndex -1 sets ApplyTimeShift, while
  // XAxisIndex 2 (a channel as X axis) clears it.
  if (FView->ToolMode() != tmNone) FView->SetToolMode(tmNone);
  r->ApplyTimeShift = r->XAxisIndex < 0;
}

void TGraphCommands::Idle() {
  // Polled on each idle step, so a recording switched or closed in the manager is let go at once.
  if (Context().Recordings) SetRecording(Context().Recordings->CurrentRecording());
  if (FView->ViewChanged()) {
    // Cleared before the refresh, so a change raised while refreshing stays flagged for the next
    // idle step.
    FView->ClearViewChanged();
    if (FFrame) FFrame->Refresh();
  }
  const int request = FView->SettingsRequest();
  if (request != kNoSettingsRequest) {
    // Cleared before it is served, so each request opens settings at most once; without a
    // recording the request is dropped.
    FView->SetSettingsRequest(kNoSettingsRequest);
    if (HasRecording()) FView->OpenSettings(request);
  }
}

bool TGraphCommands::CanRun(std::string_view name) const {
  const TRecording* r = FView->Recording();
  // Without a recording every item is refused, built or not.
  if (!r) return false;
  if (name == "x44xBackMenuItem") return FView->CanGoBack();
  if (name == "x45xForwardMenuItem") return FView->CanGoForward();
  if (name == "x26xSnapshotListMenuItem") return r->SnapshotCamera().Count() > 0;
  if (name == "x47xRemarkListMenuItem") return !r->Remarks.empty();
  // Any other item only needs to be built.
  return IsBuilt(name);
}

bool TGraphCommands::HandleKey(int key, int modifiers) {
  // Keys reach the tool only while the page is visible and has a recording; otherwise the main
  // window keeps them.
  if (!FFrame || !FFrame->isVisible() || !HasRecording()) return false;
  return FFrame->Graph()->HandleKey(key, Qt::KeyboardModifiers(modifiers));
}

void TGraphCommands::LoadSettings(TIniList& settings) { FView->LoadSettings(settings); }

void TGraphCommands::SaveSettings(TIniList& settings) { FView->SaveSettings(settings); }

bool TGraphCommands::HasRecording() const { return FView->Recording() != nullptr; }

void TGraphCommands::Run(std::string_view objectName) {
  // A linear search. A name found whose CanRun is false is consumed without running anything.
  for (const TCommandEntry& c : kCommandTable)
    if (c.Item == objectName) {
      if (CanRun(objectName)) (this->*c.Run)();
      return;
    }
}

void TGraphCommands::ShowGraph() {
  // Brings the view to the current recording before refreshing, as Idle does.
  if (Context().Recordings) SetRecording(Context().Recordings->CurrentRecording());
  if (FFrame) FFrame->Refresh();
}

void TGraphCommands::FullScale() {
  if (HasRecording()) FView->FullScale();
}

void TGraphCommands::Scale() {
  if (HasRecording()) FView->Scale();
}

void TGraphCommands::ScaleSettings() {
  // The dialog edits copies, so the view changes only on OK. The settings then go to the
  // configuration at once. This method needs no recording, but Run still demands one through
  // CanRun.
  int raster = FView->ScaleRaster();
  bool together = FView->ScaleTogether();
  if (!EditScaleSettings(Context().Window, raster, together)) return;
  FView->SetScaleRaster(raster);
  FView->SetScaleTogether(together);
  if (Context().Config) SaveSettings(Context().Config->Settings());
}

void TGraphCommands::Settings() {
  if (HasRecording()) FView->OpenSettings(kSettingsAxis);
}

void TGraphCommands::Tool(int mode) {
  // The frame refreshes even without a recording, so its labels follow; the tool mode itself
  // changes only with one.
  if (HasRecording()) FView->SetToolMode(mode);
  if (FFrame) FFrame->Refresh();
}

void TGraphCommands::Magnifier() { Tool(tmMagnifier); }
void TGraphCommands::InverseMagnifier() { Tool(tmInversMagnifier); }
void TGraphCommands::Hand() { Tool(tmHand); }
void TGraphCommands::Navigation() { Tool(tmNavigator); }
void TGraphCommands::Ruler() { Tool(tmRuler); }
void TGraphCommands::Caliper() { Tool(tmCaliper); }
void TGraphCommands::Tracker() { Tool(tmTracker); }
void TGraphCommands::DeltaTracker() { Tool(tmDeltaTracker); }
void TGraphCommands::Remark() { Tool(tmRemark); }

void TGraphCommands::Back() {
  if (HasRecording()) FView->Back();
}

void TGraphCommands::Forward() {
  if (HasRecording()) FView->Forward();
}

void TGraphCommands::Snapshot() {
  if (HasRecording()) SaveViewDialog(Context().Window, *FView->Recording());
}

void TGraphCommands::SnapshotList() {
  if (!HasRecording()) return;
  // The list applies a saved view by handing its text to the graph view through this callback.
  ViewListDialog(Context().Window, *FView->Recording(), [this](const std::string& text) { FView->ApplyView(text); });
}

void TGraphCommands::RemarkList() {
  // Only an OK marks the view changed, so the next idle step refreshes the page.
  if (HasRecording() && RemarkListDialog(Context().Window, *FView)) FView->MarkViewChanged();
}

void TGraphCommands::TakePicture() {
  if (!HasRecording() || !FFrame) return;
  // A running tool ends before the picture is composed.
  if (FView->ToolMode() != tmNone) FView->SetToolMode(tmNone);
  const QRect area = FFrame->GraphAreaOnScreen();
  // Composed at the size of the graph container on screen and at the frame's device pixel ratio.
  const QImage picture = ComposeGraphPicture(*FView, *FCache, area.size(), FFrame->devicePixelRatioF());
  // Composing set the plot size of the picture's layout: the graph on the
  // screen takes its own again.
  TGraph* graph = FFrame->Graph();
  // A resize event with equal old and new sizes makes the graph run its resize handling again
  // without changing its geometry.
  QResizeEvent resize(graph->size(), graph->size());
  QCoreApplication::sendEvent(graph, &resize);
  std::filesystem::path file = FView->Recording()->FileName;
  // For a recording file "run.dat" the picture window proposes "run.jpg" in the same folder.
  file.replace_extension(".jpg");
  ShowPicture(Context().Window, picture, area, file);
}

} // namespace plova
