#pragma once
// The table view of the current recording. The main window's menu handlers
// forward here; see TAreaCommands. The commands own the application's one
// table model and put the table page into the main window's table frame;
// the main window hands them the current recording whenever it or its view
// changes.
// The UI thread.

#include "ui/common/AreaCommands.h"

#include <QPointer>

#include <memory>

namespace plova {

class TRecording;
class TTableFrame;
class TTableView;

class TTableCommands : public TAreaCommands {
public:
  explicit TTableCommands(const TCommandContext& context);
  ~TTableCommands() override;
  // Whether the command of the menu item with this object name works yet.
  static bool IsBuilt(std::string_view objectName);

  // Puts the table page into host (the main window's table frame).
  void BuildFrame(QWidget* host);
  TTableView& Table() { return *FTable; }
  TTableFrame* Frame() const;
  // Shows the current recording (or none) at once, so the model never holds
  // a recording that was closed; a shown table takes the new state.
  void SetRecording(TRecording* recording);

  void ShowTable();  // x16xViewTableMenuItem

private:
  bool FrameShown() const;

  std::unique_ptr<TTableView> FTable;
  QPointer<TTableFrame> FFrame;
};

} // namespace plova
