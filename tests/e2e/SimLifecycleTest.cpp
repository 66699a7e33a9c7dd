// Starting, steering and stopping the simulator.
#include "SimHarness.h"

#include "common/Process.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace plova::test {
namespace {

// The OVRA_SIM environment variable overrides the built-in simulator path.
std::string SimProgram() {
  if (const char* env = std::getenv("OVRA_SIM")) return env;
  return OVRA_SIM_PATH;
}

TEST(SimLifecycle, ControlSocketSwapsIdentityAndSetsFaults) {
  TSimProcess sim({}, true);
  TRawLine line(sim.Link());
  // An identity is padded with spaces to 14 characters and followed by CR LF; "SWAPPED 42"
  // therefore gains four spaces.
  EXPECT_EQ(sim.Control(R"({"cmd": "identity", "address": "+", "identity": "SWAPPED 42"})"), "ok");
  EXPECT_EQ(Text(line.Exchange('+', 0)->Data), "SWAPPED 42    \r\n");

  // Silences message 0 until a clear of kind "silent". The exchange after the clear proves the
  // fault was lifted.
  EXPECT_EQ(sim.Control(R"({"cmd": "fault", "fault": "silent:0"})"), "ok");
  line.Send(Frame('+', 0));
  EXPECT_TRUE(line.ReadQuiet(300).empty());
  EXPECT_EQ(sim.Control(R"({"cmd": "clear", "kind": "silent"})"), "ok");
  EXPECT_TRUE(line.Exchange('+', 0));

  // Each malformed command is rejected with a reply that begins with "error:", and the control
  // socket stays usable afterwards.
  for (const char* bad : {"not json", R"({"cmd": "explode"})", R"({"cmd": "fault", "fault": "odd"})",
                          R"({"cmd": "identity", "address": "q", "identity": "X"})"})
    EXPECT_EQ(sim.Control(bad).substr(0, 6), "error:") << bad;
}

// After a cut the open line reports a hangup, and a fresh open of the same link path is served
// again.
TEST(SimLifecycle, ControlCutDropsTheClientAndTheLinkComesBack) {
  TSimProcess sim({}, true);
  TRawLine line(sim.Link());
  ASSERT_TRUE(line.Exchange('+', 0));
  EXPECT_EQ(sim.Control(R"({"cmd": "cut"})"), "ok");
  EXPECT_TRUE(line.Hung());
  TRawLine again(sim.Link());
  EXPECT_TRUE(again.Exchange('+', 0));
}

// A second --pty adds another link to the same device. The identity command omits the address, and
// both links then see the new identity. A clean exit removes the extra link as well.
TEST(SimLifecycle, SeveralFrontEndsServeOneBus) {
  auto second = (TempDir("second") / "tty").string();
  TSimProcess sim({"--pty", second}, true);
  TRawLine a(sim.Link()), b(second);
  EXPECT_EQ(sim.Control(R"({"cmd": "identity", "identity": "SHARED"})"), "ok");
  EXPECT_EQ(Text(a.Exchange('+', 0)->Data), "SHARED        \r\n");
  EXPECT_EQ(Text(b.Exchange('+', 0)->Data), "SHARED        \r\n");
  EXPECT_EQ(sim.Terminate(), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(second)));
}

// Exit code 0 shows SIGTERM is handled as a normal shutdown, even while a client holds the line
// open.
TEST(SimLifecycle, SigtermRemovesLinkAndSocket) {
  TSimProcess sim({}, true);
  ASSERT_TRUE(std::filesystem::is_symlink(sim.Link()));
  ASSERT_TRUE(std::filesystem::exists(sim.ControlPath()));
  {
    TRawLine line(sim.Link());  // a connected client does not keep it alive
    EXPECT_EQ(sim.Terminate(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim.Link())));
  EXPECT_FALSE(std::filesystem::exists(sim.ControlPath()));
}

// Each case pairs a broken scenario with a piece of the error text, most of which name the line
// and member at fault.
TEST(SimLifecycle, MalformedScenarioNamesTheLine) {
  struct TCase {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"{\n  \"devices\": [\n    {\"address\": \"a\",}\n  ]\n}", "line 3"},
      {"{\"devices\": [\n{\"address\": \"A\"}]}", "line 2: devices[0].address"},
      {"{\"devices\": [\n{\"identity\": \"FIFTEEN CHARS!!\"}]}", "longer than 14"},
      {"{\"devices\": [{\n\"colour\": 1}]}", "line 2: unknown member \"colour\""},
      {"{\"devices\": [{\"files\": [\n{\"number\": 1, \"size\": 5, \"data\": \"00\"}]}]}",
       "line 2: devices[0].files[0] needs exactly one"},
      {"{\"devices\": [{\"address\": \"a\"},\n {\"address\": \"a\"}]}", "line 2: devices[1].address is used twice"},
      {"{\"devices\": [\"unterminated]}", "line 1: unterminated string"},
  };
  // Fresh directories per case ensure the link check does not see a link left by an earlier case.
  for (const auto& c : cases) {
    auto path = TempDir("bad") / "scenario.json";
    WriteFile(path, c.Text);
    auto dir = TempDir("badlink");
    auto r = RunProcess(SimProgram(), {"--scenario", path.string(), "--pty", (dir / "tty").string()});
    // A rejected scenario must exit with 2, write nothing to stdout and never create the link.
    EXPECT_EQ(r.ExitCode, 2) << c.Text;
    EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "tty")));
  }
}

// The argument sets are: no arguments at all, an unknown port type, an unknown fault, and an I2C
// address of 200. Each must fail with exit code 2 and a message on stderr.
TEST(SimLifecycle, CommandLineErrorsAndHelp) {
  for (std::vector<std::string> args : {std::vector<std::string>{},
                                        {"--pty", "x", "--port-type", "usb"},
                                        {"--pty", "x", "--fault", "gremlin"},
                                        {"--pty", "x", "--i2c-address", "200"}}) {
    auto r = RunProcess(SimProgram(), args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_FALSE(r.Err.empty());
  }
  // --help-scenario needs no --pty and prints a description that mentions the "devices" member.
  auto help = RunProcess(SimProgram(), {"--help-scenario"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("\"devices\""), std::string::npos);
}

} // namespace
} // namespace plova::test
