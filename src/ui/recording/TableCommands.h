#pragma once
// The table view of the current recording.
// The main window's menu handlers forward here; see TAreaCommands.

#include "ui/common/AreaCommands.h"

namespace plova {

class TTableCommands : public TAreaCommands {
public:
  using TAreaCommands::TAreaCommands;
  // Whether the command of the menu item with this object name works yet.
  static bool IsBuilt(std::string_view objectName);

  void ShowTable();  // x16xViewTableMenuItem
};

} // namespace plova
