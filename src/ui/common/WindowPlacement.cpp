#include "ui/common/WindowPlacement.h"

#include "base/ApplicationConfig.h"

#include <QScreen>
#include <QWidget>

namespace plova {

void StoreWindowPlacement(TApplicationConfig& config, const char* section, const QWidget& window) {
  TWindowPlacement p;
  p.Maximized = window.isMaximized();
  p.Minimized = window.isMinimized();
  p.Left = window.x();
  p.Top = window.y();
  p.Width = window.width();
  p.Height = window.height();
  config.StoreWindow(section, p);
}

void RestoreWindowPlacement(TApplicationConfig& config, const char* section, QWidget& window) {
  if (!window.screen()) return;
  const QRect area = window.screen()->availableGeometry();
  const auto p = config.RestoreWindow(section, window.minimumWidth(), window.minimumHeight(),
                                      TWorkArea{area.left(), area.top(), area.width(), area.height()});
  if (!p) return;
  window.move(p->Left, p->Top);
  window.resize(p->Width, p->Height);
  if (p->Maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

} // namespace plova
