#pragma once
// The monitoring program editor.
// The main window's menu handlers forward here; see TAreaCommands.

#include "ui/common/AreaCommands.h"

namespace plova {

class TKpCommands : public TAreaCommands {
public:
  using TAreaCommands::TAreaCommands;
  // Whether the command of the menu item with this object name works yet.
  static bool IsBuilt(std::string_view objectName);

  void OpenEditor();  // x57xKpEditorItem
};

} // namespace plova
