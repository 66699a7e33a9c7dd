#include "GuiTestApp.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace plova::test {

namespace {

std::unique_ptr<QGuiApplication>& App() {
  static std::unique_ptr<QGuiApplication> app;
  return app;
}

// Ends the application before the process does: Qt's font and platform
// objects must go while Qt still runs.
class TGuiTeardown : public ::testing::Environment {
public:
  void TearDown() override { App().reset(); }
};

[[maybe_unused]] ::testing::Environment* const gTeardown = ::testing::AddGlobalTestEnvironment(new TGuiTeardown);

} // namespace

void EnsureGuiApplication() {
  if (App()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_view_paint";
  static char* argv[] = {name, nullptr};
  App() = std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace plova::test
