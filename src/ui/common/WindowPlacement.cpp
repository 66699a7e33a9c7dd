/*
 * Keeps top-level windows inside the available area of their screen, and stores and restores their
 * client rectangle and state in the configuration. FrameMargins estimates the frame around a
 * window. FitInside moves and shrinks a client rectangle so the framed window fits.
 * RestoreWindowPlacement and PlaceInsideScreen both end in FitInside.
 */
#include "ui/common/WindowPlacement.h"

#include "base/ApplicationConfig.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace plova {

namespace {

QMargins FrameOf(const QWidget& w) {
  // A window not yet framed by the window manager gives null margins here, which FrameMargins
  // tests for.
  const QRect client = w.geometry();
  const QRect frame = w.frameGeometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

// Platforms without a window manager draw no frames.
bool PlatformDecorates() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

QRect AvailableArea(const QWidget& window) {
  const QScreen* screen = window.screen();
  return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QMargins FrameMargins(const QWidget& window) {
  if (window.isVisible() && !FrameOf(window).isNull()) return FrameOf(window);
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != &window && other->isVisible() && !FrameOf(*other).isNull()) return FrameOf(*other);
  if (!PlatformDecorates()) return {};
  const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  // Guessed frame: one pixel on three sides, and the title bar on top at no less than 20 pixels; a
  // style title bar of 18 gives a top margin of 21.
  return {1, std::max(title, 20) + 1, 1, 1};
}

QRect FitInside(const QRect& client, const QMargins& frame, const QRect& area, const QSize& minimum) {
  const QRect room = area.marginsRemoved(frame);
  const QSize size = client.size().boundedTo(room.size()).expandedTo(minimum);
  // The upper bound is kept at no less than room.left(), so clamp stays valid when the size,
  // raised to minimum, is wider than the room. Example: a 1920×1040 area at 0,0 with frame
  // 1,31,1,1 gives room 1,31 to 1918,1038; a 2000×900 client at -50,500 becomes 1918×900 at 1,139.
  const int left = std::clamp(client.left(), room.left(), std::max(room.left(), room.right() + 1 - size.width()));
  const int top = std::clamp(client.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
  return {QPoint(left, top), size};
}

void StoreWindowPlacement(TApplicationConfig& config, const char* section, const QWidget& window) {
  TWindowPlacement p;
  p.Maximized = window.isMaximized();
  p.Minimized = window.isMinimized();
  const QRect client = window.geometry();
  p.Left = client.left();
  p.Top = client.top();
  p.Width = client.width();
  p.Height = client.height();
  config.StoreWindow(section, p);
}

void RestoreWindowPlacement(TApplicationConfig& config, const char* section, QWidget& window) {
  const QRect area = AvailableArea(window);
  if (area.isEmpty()) return;
  const QMargins frame = FrameMargins(window);
  const QRect room = area.marginsRemoved(frame);
  // The configuration judges the stored placement against the room inside the frame and the
  // window's minimum size.
  const auto p = config.RestoreWindow(section, window.minimumWidth(), window.minimumHeight(),
                                      TWorkArea{room.left(), room.top(), room.width(), room.height()});
  if (!p) {
    PlaceInsideScreen(window);
    return;
  }
  window.setGeometry(FitInside(QRect(p->Left, p->Top, p->Width, p->Height), frame, area, window.minimumSize()));
  if (p->Maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void PlaceInsideScreen(QWidget& window) {
  const QRect area = AvailableArea(window);
  if (area.isEmpty()) return;
  // A window not sized yet takes the size showing it would give it.
  if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
  QRect client = window.geometry();
  if (!window.testAttribute(Qt::WA_Moved)) {
    const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    // The parent's top-level window is used, so a window opened from a child widget centres on the
    // whole parent window.
    const QPoint centre = parent && parent->isVisible() ? parent->geometry().center() : area.center();
    client.moveCenter(centre);
  }
  const QRect fitted = FitInside(client, FrameMargins(window), area, window.minimumSize());
  // setGeometry marks the window as moved, so later calls leave its position alone and only fit it
  // inside.
  if (fitted != window.geometry() || !window.testAttribute(Qt::WA_Moved)) window.setGeometry(fitted);
}

} // namespace plova
