#pragma once
// The printout of the current recording: print, preview and PDF.
// The main window's menu handlers forward here; see TAreaCommands.

#include "ui/common/AreaCommands.h"

namespace plova {

class TPrintCommands : public TAreaCommands {
public:
  using TAreaCommands::TAreaCommands;
  // Whether the command of the menu item with this object name works yet.
  static bool IsBuilt(std::string_view objectName);

  void Print();  // x24xPrintMenuItem
};

} // namespace plova
