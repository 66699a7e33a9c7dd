// The recording file reader and writer against the files of fixtures/cvrf
// (made by fixtures/make_cvrf.py): every damaged file fails with its own
// message, every good file reads and is written again byte for byte.
#include "base/Errors.h"
#include "base/Texts.h"
#include "common/TestHelpers.h"
#include "recording/Recording.h"
#include "recording/RecordingFileReader.h"
#include "recording/RecordingFileWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace plova;
using namespace plova::test;

namespace {

// Taken from the source tree, so the fixtures are read where they are kept.
std::filesystem::path Fixtures() { return SourceDir() / "tests" / "recording" / "fixtures" / "cvrf"; }

// Binary mode keeps CR LF and every other byte as stored. A missing fixture throws
// std::runtime_error, which ErrorOf does not catch, so it stops the test instead of looking like a
// wrong message.
std::unique_ptr<TRecording> Read(const std::string& name) {
  std::ifstream in(Fixtures() / (name + ".cvrf"), std::ios::binary);
  if (!in) throw std::runtime_error("no fixture " + name);
  return TRecordingFileReader::Read(in);
}

// A file that reads without error gives "no error", which never equals an expected message.
std::string ErrorOf(const std::string& name) {
  try {
    Read(name);
  } catch (const EOvraError& e) {
    return e.what();
  }
  return "no error";
}

// Three different damages share this message.
const char kMoreSamples[] = "Corrupt recording file: more samples declared than the file holds";

struct TDamaged {
  std::string Name;
  std::string Message;
};

// The list is built once. Each name is a file stem in the fixtures folder, and the last test
// checks that no fixture lacks an entry.
const std::vector<TDamaged>& DamagedCases() {
  static const std::vector<TDamaged> cases = {
      {"truncated_header", "Unknown File: not a recording file (shorter than the 80-byte header)"},
      {"bad_magic", "Unknown File: not a recording file (unknown start bytes)"},
      {"bad_version", "Unsupported file version \"VDRWIN_V09_E01\""},
      {"first_element_not_general", "Invalid first element in RecordingParameters"},
      {"zero_records", "Illegal RecordSize 0"},
      {"negative_records", "Corrupt recording file: record count -4"},
      {"no_channels", "Corrupt recording file: channel count 0"},
      {"channel_count_too_large", "Corrupt recording file: channel count 33"},
      {"subtimes_without_stamps", "Corrupt recording file: sub-times without time stamps"},
      {"huge_record_count", kMoreSamples},
      {"data_block_shorter_than_announced", kMoreSamples},
      {"wide_channel_beyond_end", kMoreSamples},
      {"truncated_xml", "Stream-Lesefehler"},
      {"no_separator", "Stream-Lesefehler"},
  };
  return cases;
}

struct TGood {
  std::string Name;
  int Channels;
  int Records;
  const char* Version;
};

// Version is the FileVersion the reader reports for each file.
const std::vector<TGood>& GoodCases() {
  static const std::vector<TGood> cases = {
      {"two_channels_stamps", 2, 3, "VDRWIN_V02_E02"},
      {"subtimes_states_minmax", 1, 2, "VDRWIN_V02_E01"},
      {"text_import", 1, 5, "PLOVA_V03_E01"},
  };
  return cases;
}

} // namespace

TEST(RecordingFileFixtures, DamagedFileFailsWithItsMessage) {
  // The whole message is compared, not a part of it.
  for (const auto& c : DamagedCases()) EXPECT_EQ(ErrorOf(c.Name), c.Message) << c.Name;
}

// The writer's output must match the fixture bytes exactly, so each good fixture also pins down
// the written format.
TEST(RecordingFileFixtures, GoodFileIsWrittenBackByteForByte) {
  for (const auto& c : GoodCases()) {
    SCOPED_TRACE(c.Name);
    auto r = Read(c.Name);
    EXPECT_EQ(r->ChannelCount(), c.Channels);
    EXPECT_EQ(r->RecordCount(), c.Records);
    EXPECT_EQ(r->FileVersion, c.Version);
    std::ostringstream out;
    TRecordingFileWriter::Write(*r, out);
    EXPECT_EQ(out.str(), ReadFile(Fixtures() / (c.Name + ".cvrf")));
  }
}

TEST(RecordingFileFixtures, GoodFilesKeepTheirSamples) {
  auto r = Read("two_channels_stamps");
  // 16 bit: -32768 is the no-value marker; 32 bit keeps it as a value.
  EXPECT_EQ(r->Channel(0).Values, (std::vector<int32_t>{1, kVdr3NoValue, 3}));
  // The same bit pattern in a 32-bit channel stays an ordinary value.
  EXPECT_EQ(r->Channel(1).Values, (std::vector<int32_t>{-70000, -32768, 70000}));
  EXPECT_EQ(r->TimeBase->TimeStamps, (std::vector<uint32_t>{86400, 86401, 86402}));
  ASSERT_EQ(r->Remarks.size(), 1u);
  EXPECT_EQ(r->Remarks[0].Comment, "peak");

  auto s = Read("subtimes_states_minmax");
  EXPECT_EQ(s->TimeBase->SubTimes->DeviceName, "sub");
  // Item 1 of the sub-time channel.
  EXPECT_EQ(s->TimeBase->SubTime(1), 9999);
  EXPECT_EQ(s->States->StateValues, (std::vector<uint16_t>{7, 1}));
  EXPECT_EQ(s->Channel(0).MinValues, (std::vector<int32_t>{-1, -2}));
  EXPECT_EQ(s->Channel(0).MaxValues, (std::vector<int32_t>{20, 21}));
}

// A fixture without a case would never be looked at.
TEST(RecordingFileFixtures, EveryFixtureHasItsCase) {
  // Only stems are compared, so the .cvrf extension plays no part. A case without its file fails
  // in Read instead.
  std::set<std::string> named;
  for (const auto& c : DamagedCases()) named.insert(c.Name);
  for (const auto& c : GoodCases()) named.insert(c.Name);
  for (const auto& e : std::filesystem::directory_iterator(Fixtures()))
    EXPECT_TRUE(named.count(e.path().stem().string())) << e.path().filename();
}
