#pragma once
// Where windows appear: a window's position, size and state kept in the
// configuration under its own section and brought back, and every window
// kept inside the available area of its screen, frame included.
//
// The stored rectangle is the client area (what the window's geometry()
// answers, and what setGeometry takes): storing and restoring the same
// rectangle keeps a window exactly where it was over any number of restarts,
// whatever title bar the window manager puts around it.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace plova {

class TApplicationConfig;

void StoreWindowPlacement(TApplicationConfig& config, const char* section, const QWidget& window);
// Brings back the stored placement, fitted inside the screen; without one
// the window only gets placed inside the screen (PlaceInsideScreen).
// Nothing happens without a screen.
void RestoreWindowPlacement(TApplicationConfig& config, const char* section, QWidget& window);

// What the window manager puts around the client area: the window's own
// frame once it has one, else the frame of another framed window of the
// program, else the style's title bar on platforms that decorate windows.
QMargins FrameMargins(const QWidget& window);

// The client rectangle whose frame lies inside area: moved in, and shrunk
// (never below minimum) where it is larger than the area.
QRect FitInside(const QRect& client, const QMargins& frame, const QRect& area, const QSize& minimum);

// A window nobody placed is centred on its parent window (else on its
// screen); then its frame is kept inside the screen's available area.
void PlaceInsideScreen(QWidget& window);

} // namespace plova
