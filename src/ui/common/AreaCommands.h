#pragma once
// The commands of one area of the main window — recording, graph, table,
// export, edit, print, program editor — live beside that area's windows. The
// main window's menu handlers forward to them in one line, so each area grows
// in its own files.
//
// Each area also says which of its commands do their work in this version
// (a static IsBuilt over a short list of menu item names). Until a command
// is built the main window keeps its menu item and command label disabled,
// and the view of an area that is not built says so, so that nothing looks
// usable and then does nothing. A command joins its area's list once it
// works.
//
// Everything here runs on the UI thread.

#include <span>
#include <string_view>

class QWidget;

namespace plova {

class TApplicationConfig;
class TRecordingManagerApi;

// What the main window hands every area: the window that parents its
// dialogs, the configuration and the open recordings. All outlive the
// area's commands.
struct TCommandContext {
  QWidget* Window = nullptr;
  TApplicationConfig* Config = nullptr;
  TRecordingManagerApi* Recordings = nullptr;
};

class TAreaCommands {
public:
  explicit TAreaCommands(const TCommandContext& context) : FContext(context) {}
  virtual ~TAreaCommands() = default;
  TAreaCommands(const TAreaCommands&) = delete;
  TAreaCommands& operator=(const TAreaCommands&) = delete;

protected:
  const TCommandContext& Context() const { return FContext; }
  // Whether name is one of the built menu item names.
  static bool ListedIn(std::span<const std::string_view> built, std::string_view name);

private:
  TCommandContext FContext;
};

// How the main window asks an area whether a menu item's command works.
using TIsBuilt = bool (*)(std::string_view objectName);

} // namespace plova
