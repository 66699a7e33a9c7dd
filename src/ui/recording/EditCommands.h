#pragma once
// The Edit menu: extracting a recording, curve overlay, time-shift, calculated
// and filtered channels, removing channels.
// The main window's menu handlers forward here; see TAreaCommands.

#include "ui/common/AreaCommands.h"

namespace plova {

class TEditCommands : public TAreaCommands {
public:
  using TAreaCommands::TAreaCommands;
  // Whether the command of the menu item with this object name works yet.
  static bool IsBuilt(std::string_view objectName);

  void ExtractRecording();  // x28xExtractRecordingMenuItem
  void CurvesOverlay();  // x27xCurvesOverlayMenuItem
  void TimeShift();  // x55xTimeShiftMenuItem
  void CalculatedChannel();  // x51xCalcNewChannelFormelMenuItem
  void FilteredChannel();  // x52xCalcNewChannelFilterMenuItem
  void DeleteChannel();  // x53xDeleteChannelMenuItem
};

} // namespace plova
