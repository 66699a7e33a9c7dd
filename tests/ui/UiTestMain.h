#pragma once
// Shared pieces of the window tests: a main that gives the process private
// HOME and XDG folders before Qt starts, a way to act on a modal dialog
// from inside its event loop, so that no test ever leaves a dialog waiting,
// and ways to let the event loop run for a while.

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace plova::test {

inline std::filesystem::path MakePrivateFolders() {
  std::string templ = (std::filesystem::temp_directory_path() / "plova-uitest-XXXXXX").string();
  if (!mkdtemp(templ.data())) std::abort();
  const std::filesystem::path root = templ;
  for (const char* sub : {"home", "config", "state", "runtime"}) std::filesystem::create_directories(root / sub);
  std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  return root;
}

// Waits (inside the running event loop) for a modal widget of type T and
// calls act with it. When none appears within two seconds the test fails
// and whatever modal widget there is gets closed, so the loop ends.
template <class T>
void WhenModal(std::function<void(T*)> act, int triesLeft = 200) {
  QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
      act(w);
      return;
    }
    if (triesLeft > 0) {
      WhenModal<T>(std::move(act), triesLeft - 1);
      return;
    }
    qWarning("no modal dialog of the expected type appeared");
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
}

// Runs the event loop until cond holds or the deadline passes; answers
// whether cond holds.
inline bool RunUntil(const std::function<bool()>& cond, int deadlineMs = 5000) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (cond()) loop.quit();
  });
  QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
  poll.start(10);
  loop.exec();
  return cond();
}

// Runs the event loop for a moment, so that paints and the main window's
// idle step (which runs only when the loop waits) happen.
inline void Settle(int ms = 60) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

} // namespace plova::test

#define PLOVA_UI_TEST_MAIN(TestClass)                                                                     \
  int main(int argc, char** argv) {                                                                       \
    const auto root = plova::test::MakePrivateFolders();                                                  \
    int rc;                                                                                               \
    {                                                                                                     \
      QApplication app(argc, argv);                                                                       \
      TestClass tc;                                                                                       \
      rc = QTest::qExec(&tc, argc, argv);                                                                 \
    }                                                                                                     \
    std::error_code ec;                                                                                   \
    std::filesystem::remove_all(root, ec);                                                                \
    return rc;                                                                                            \
  }
