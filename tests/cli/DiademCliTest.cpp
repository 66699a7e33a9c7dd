// plova-cli recording export --format tdm as a process: the DIAdem pair
// beside the target, and an output that cannot be written leaving the old
// pair exactly as it was.
#include "common/Process.h"
#include "common/TestHelpers.h"

#include "recording/Recording.h"
#include "recording/RecordingFileWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace plova;
using namespace plova::test;

namespace {
namespace fs = std::filesystem;

std::string Cli() { return PLOVA_CLI_PATH; }

// Two channels of 50 records; sample i of channel c is 10 * c + i.
fs::path WriteRecording(const fs::path& dir) {
  TRecording r;
  r.RecordingSource = kSourceDevice;
  r.SetShape({.ChannelCount = 2, .RecordCount = 50});
  for (int c = 0; c < 2; ++c) {
    r.Channel(c).DeviceName = "Ch" + std::to_string(c);
    for (size_t i = 0; i < 50; ++i) r.Channel(c).Values.Set(i, static_cast<int32_t>(10 * c + i));
  }
  r.ResetView();
  const auto path = dir / "in.cvrf";
  TRecordingFileWriter::Save(r, path);
  return path;
}

} // namespace

TEST(DiademCli, WritesThePairBesideTheTarget) {
  const auto dir = TempDir("tdm");
  const auto in = WriteRecording(dir);
  fs::create_directory(dir / "out");
  auto r = RunProcess(Cli(), {"recording", "export", in.string(), "--out", (dir / "out/t.txt").string(),
                              "--format", "tdm"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(FolderEntries(dir / "out"), (std::vector<std::string>{"t.tdm", "t.tdx"}));
  const std::string xml = ReadFile(dir / "out/t.tdm");
  // The group is named by the recording file as given on the command line.
  EXPECT_NE(xml.find("<name>" + in.string() + "</name>"), std::string::npos);
  EXPECT_NE(xml.find("<description>PLOVA TDMExport von t</description>"), std::string::npos);
  EXPECT_NE(xml.find("<block byteOffset=\"800\" id=\"inc2\" length=\"50\" valueType=\"eFloat64Usi\" />"),
            std::string::npos);
  const std::string data = ReadFile(dir / "out/t.tdx");
  ASSERT_EQ(data.size(), 3u * 50 * 8);
  EXPECT_EQ(LittleEndianDouble(data, 8 * 49), 49.0);         // time of the last record
  EXPECT_EQ(LittleEndianDouble(data, 400 + 8 * 3), 3.0);     // channel 0, record 3
  EXPECT_EQ(LittleEndianDouble(data, 800 + 8 * 3), 13.0);    // channel 1, record 3
}

// Exit 3 and the old pair untouched: a read-only folder (not for root, who
// writes there anyway) and a folder standing where the descriptor goes, so
// the data file is complete and renamed before the descriptor fails.
TEST(DiademCli, UnwritableTargetKeepsTheOldPair) {
  struct TCase {
    const char* Name;
    std::function<bool(const fs::path&)> Block;
    std::function<void(const fs::path&)> Unblock;
  };
  const TCase cases[] = {
      {"read-only folder", [](const fs::path& d) { return geteuid() != 0 && ::chmod(d.c_str(), 0555) == 0; },
       [](const fs::path& d) { ::chmod(d.c_str(), 0755); }},
      {"folder in place of the descriptor",
       [](const fs::path& d) {
         fs::remove(d / "t.tdm");
         fs::create_directory(d / "t.tdm");
         WriteFile(d / "t.tdm" / "inside", "x");
         return true;
       },
       [](const fs::path&) {}},
  };
  for (const TCase& c : cases) {
    const auto dir = TempDir("tdm-blocked");
    const auto in = WriteRecording(dir);
    const auto out = dir / "out";
    fs::create_directory(out);
    WriteFile(out / "t.tdm", "old descriptor");
    WriteFile(out / "t.tdx", "old data");
    if (!c.Block(out)) continue;
    auto r = RunProcess(Cli(), {"recording", "export", in.string(), "--out", (out / "t.tdm").string(),
                                "--format", "tdm"});
    c.Unblock(out);
    EXPECT_EQ(r.ExitCode, 3) << c.Name << ": " << r.Err;
    EXPECT_FALSE(r.Err.empty()) << c.Name;
    EXPECT_EQ(FolderEntries(out), (std::vector<std::string>{"t.tdm", "t.tdx"})) << c.Name;
    EXPECT_EQ(ReadFile(out / "t.tdx"), "old data") << c.Name;
    if (fs::is_regular_file(out / "t.tdm")) {
      EXPECT_EQ(ReadFile(out / "t.tdm"), "old descriptor") << c.Name;
    }
  }
}
