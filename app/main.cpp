// plova: the desktop workstation.
//   plova [--port PATH] [FILE]
// A second "plova FILE" hands FILE to the instance already running for this
// user and ends; without a file, or when no instance answers, it starts a
// window of its own.

#include "ui/common/DialogStyle.h"
#include "ui/main/CommandLine.h"
#include "ui/main/FileHandover.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainThreadPoster.h"
#include "ui/main/ProcessMarker.h"
#include "ui/recording/QtRecordingManager.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>

using namespace plova;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt sets the C locale from the environment; number formatting in C code
  // must never depend on it (files and devices speak "." decimals).
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("plova");

  // QApplication has taken its own options out of argv.
  std::vector<std::string> args(argv + 1, argv + argc);
  const TCommandLine line = ParseCommandLine(args);
  if (!line.Error.empty()) {
    std::fprintf(stderr, "plova: %s\n%s", line.Error.c_str(), CommandLineUsage());
    return 2;
  }
  if (line.Help) {
    std::fputs(CommandLineUsage(), stdout);
    return 0;
  }
  if (!line.Files.empty() && HandFileToRunningInstance(line.Files.front())) return 0;

  // Held until the process ends, so outside tools see that PLOVA runs.
  std::optional<TProcessMarker> marker;
  try {
    marker.emplace();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plova: %s\n", e.what());
  }

  SetApplicationTitle("PLOVA");
  InstallQtMainThreadPoster();

  int rc;
  {
    TMainFormOptions options;
    options.Files = line.Files;
    options.PortPath = line.PortPath;
    options.MakeRecordings = [](TIniList& settings, QWidget* window) -> std::unique_ptr<TRecordingManagerApi> {
      return std::make_unique<TQtRecordingManager>(settings, window);
    };
    TMainForm form(std::move(options));
    TFileHandoverServer handover;
    handover.OnFile = [&form](const std::string& file) {
      form.raise();
      form.activateWindow();
      form.OpenFile(file);
    };
    handover.Listen();
    form.show();
    rc = QApplication::exec();
  }
  RemoveQtMainThreadPoster();
  return rc;
}
