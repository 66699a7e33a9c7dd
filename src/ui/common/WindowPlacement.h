#pragma once
// A window's position, size and state kept in the configuration under its
// own section, and brought back inside the screen's available area.

class QWidget;

namespace plova {

class TApplicationConfig;

void StoreWindowPlacement(TApplicationConfig& config, const char* section, const QWidget& window);
// Nothing happens without a stored placement or a screen.
void RestoreWindowPlacement(TApplicationConfig& config, const char* section, QWidget& window);

} // namespace plova
