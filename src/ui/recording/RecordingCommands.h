#pragma once
// Recording commands beyond open, save and close: importing older recordings
// and text files, merging recordings, the recorded-data and description views.
// The main window's menu handlers forward here; see TAreaCommands.

#include "ui/common/AreaCommands.h"

namespace plova {

class TRecordingCommands : public TAreaCommands {
public:
  using TAreaCommands::TAreaCommands;
  // Whether the command of the menu item with this object name works yet.
  static bool IsBuilt(std::string_view objectName);

  void Import();  // x67xImportItem
  void MergeRecordings();  // x69xMergeRecordingsItem
  void ShowRecordedData();  // x17xViewPropertiesMenuItem
  void ShowDescription();  // x18xViewDescriptionMenuItem
};

} // namespace plova
