// Test main shared by every GoogleTest binary: each test process gets its own
// HOME, XDG folders and temporary folder, so tests never share a
// configuration, a marker, a socket or a recovery file and can run in
// parallel.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class TPrivateFolders : public ::testing::Environment {
public:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "plova-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    FRoot = templ;
    for (const char* sub : {"home", "config", "state", "runtime", "tmp"})
      std::filesystem::create_directories(FRoot / sub);
    std::filesystem::permissions(FRoot / "runtime", std::filesystem::perms::owner_all);
    setenv("HOME", (FRoot / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (FRoot / "state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (FRoot / "runtime").c_str(), 1);
    setenv("PLOVA_TEST_TMP", (FRoot / "tmp").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(FRoot, ec);
  }

private:
  std::filesystem::path FRoot;
};

} // namespace

int main(int argc, char** argv) {
  // A peer that goes away must show up as a write error, never kill the
  // test process.
  std::signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TPrivateFolders);
  return RUN_ALL_TESTS();
}
