#pragma once
// The graph view and its menu: scaling, zoom history, snapshots, the measuring tools, remarks and the picture export.
// The main window's menu handlers forward here; see TAreaCommands.

#include "ui/common/AreaCommands.h"

namespace plova {

class TGraphCommands : public TAreaCommands {
public:
  using TAreaCommands::TAreaCommands;
  // Whether the command of the menu item with this object name works yet.
  static bool IsBuilt(std::string_view objectName);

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
};

} // namespace plova
