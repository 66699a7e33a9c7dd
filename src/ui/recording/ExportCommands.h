#pragma once
// Text and DIAdem export of the current recording, and of whole folders.
// The main window's menu handlers forward here; see TAreaCommands.

#include "ui/common/AreaCommands.h"

namespace plova {

class TExportCommands : public TAreaCommands {
public:
  using TAreaCommands::TAreaCommands;
  // Whether the command of the menu item with this object name works yet.
  static bool IsBuilt(std::string_view objectName);

  void Export();  // x10xExportMenuItem
  void ExportAll();  // x68xExportAllMenuItem
};

} // namespace plova
