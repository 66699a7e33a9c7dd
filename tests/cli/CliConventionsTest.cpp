/*
 * Runs the built plova-cli binary as a child process and checks its command-line conventions.
 * --help and --version exit 0, and usage mistakes exit 2 with a message on stderr. --language
 * works before or after the command, in both the spaced and the = form. Running a command does not
 * create a configuration folder.
 */
#include "common/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using plova::test::RunProcess;

namespace {
// PLOVA_CLI_PATH is a macro naming the binary under test.
std::string Cli() { return PLOVA_CLI_PATH; }
} // namespace

TEST(CliConventions, HelpVersionAndUsageErrors) {
  auto help = RunProcess(Cli(), {"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("usage: plova-cli"), std::string::npos);

  auto version = RunProcess(Cli(), {"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out.rfind("plova-cli ", 0), 0u);

  struct Case {
    std::vector<std::string> args;
    const char* errPart;
  } usage[] = {
      {{}, nullptr},
      {{"nosuchcommand"}, "unknown command"},
      {{"--language"}, "needs a value"},
      {{"--language", "es", "text", "main", "1"}, "unknown language"},
      {{"text", "main"}, "expected a table and an id"},
      {{"text", "main", "x1"}, "bad id"},
  };
  for (const auto& c : usage) {
    auto r = RunProcess(Cli(), c.args);
    EXPECT_EQ(r.ExitCode, 2) << r.Err;
    if (c.errPart) {
      EXPECT_NE(r.Err.find(c.errPart), std::string::npos) << r.Err;
    }
    // Only the empty command line may print to stdout; for it the error text is not checked.
    EXPECT_TRUE(r.Out.empty() || c.args.empty());
  }
}

TEST(CliConventions, LanguageAnywhereAndUtf8Output) {
  auto before = RunProcess(Cli(), {"--language", "de", "text", "main", "72"});
  auto after = RunProcess(Cli(), {"text", "main", "72", "--language=de"});
  EXPECT_EQ(before.ExitCode, 0);
  EXPECT_EQ(before.Out, "\xC3\x96" "ffnen...\n");  // Latin-1 text printed as UTF-8
  EXPECT_EQ(after.Out, before.Out);
  auto en = RunProcess(Cli(), {"text", "main", "72"});
  EXPECT_EQ(en.Out, "Open...\n");
}

TEST(CliConventions, NeverTouchesTheConfiguration) {
  RunProcess(Cli(), {"--language", "fr", "text", "main", "71"});
  // XDG_CONFIG_HOME must be set for this test, and the plova folder under it must still be absent
  // after a language option was used.
  std::string cfg = std::string(std::getenv("XDG_CONFIG_HOME")) + "/plova";
  EXPECT_NE(access(cfg.c_str(), F_OK), 0);
}
