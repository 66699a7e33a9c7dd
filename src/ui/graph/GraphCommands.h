#pragma once
// The graph view and its menu: scaling, zoom history, snapshots, the measuring
// tools, remarks and the picture export. The main window's menu handlers
// forward here; see TAreaCommands. The commands own the application's one
// graph view and the min/max pyramids of the current recording, and put the
// graph page into the main window's graph frame.
// The UI thread.

#include "ui/common/AreaCommands.h"

#include <QPointer>

#include <memory>
#include <string_view>

namespace plova {

class TGraphicFrame;
class TGraphicView;
class TIniList;
class TMinMaxCache;
class TRecording;

class TGraphCommands : public TAreaCommands {
public:
  explicit TGraphCommands(const TCommandContext& context);
  ~TGraphCommands() override;
  // Whether the command of the menu item with this object name works yet.
  static bool IsBuilt(std::string_view objectName);

  // Puts the graph page into host (the main window's graph frame).
  void BuildFrame(QWidget* host);
  TGraphicView& View() { return *FView; }
  TGraphicFrame* Frame() const;
  // Shows the current recording (or none) at once, so the view never holds a
  // recording that was closed.
  void SetRecording(TRecording* recording);
  // Ends a running tool; shifted channels are shown shifted exactly while
  // the X axis is the time axis. The main window does this whenever its
  // menus follow a new state.
  void EndToolAndFollowAxis();
  // The main window's idle step: refreshes the page after a view change and
  // serves a pending settings request.
  void Idle();
  // Whether a menu item of this area can run now (history, saved views,
  // remarks present).
  bool CanRun(std::string_view objectName) const;
  // A key the main window received while the graph is shown; true when a
  // tool consumed it.
  bool HandleKey(int key, int modifiers);
  // The view's scale settings and remark presets.
  void LoadSettings(TIniList& settings);
  void SaveSettings(TIniList& settings);

  void ShowGraph();  // x15xViewGraphicMenuItem
  void FullScale();  // x42xFullScaleMenuItem
  void Scale();  // x41xScaleMenuItem
  void ScaleSettings();  // x50xScaleSettingsMenuItem
  void Settings();  // x43xSettingsMenuItem
  void Magnifier();  // x37xMagniffierMenuItem
  void InverseMagnifier();  // x38xInversMagnifierMenuItem
  void Hand();  // x39xHandMenuItem
  void Navigation();  // x40xNavigationMenuItem
  void Back();  // x44xBackMenuItem
  void Forward();  // x45xForwardMenuItem
  void Snapshot();  // x25xSnapshotMenuItem
  void SnapshotList();  // x26xSnapshotListMenuItem
  void Ruler();  // x34xRulerMenuItem
  void Caliper();  // x35xCaliperMenuItem
  void Tracker();  // x36xTrackerMenuItem
  void DeltaTracker();  // x66xDeltaTrackerItem
  void Remark();  // x46xRemarkMenuItem
  void RemarkList();  // x47xRemarkListMenuItem
  void TakePicture();  // x31xTakePictureMenuItem
  // Runs the command of a menu item by its object name (the frame's labels).
  void Run(std::string_view objectName);

private:
  bool HasRecording() const;
  void Tool(int mode);

  std::unique_ptr<TGraphicView> FView;
  std::unique_ptr<TMinMaxCache> FCache;
  QPointer<TGraphicFrame> FFrame;
};

} // namespace plova
