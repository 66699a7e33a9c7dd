/*
 * Writes recordings from MakeRecording to temporary files and reads them back. It also feeds the
 * reader files put together by MakeRecordingFile from parameter XML and a binary block. A saved
 * file holds an 80-byte header, a notice ending in 0x1A CR LF, an XML block closed by
 * </CorvaneRecording>, another 0x1A and the binary samples. The cases cover that layout, the round
 * trip of model fields and the reader's mapping, limits and defaults. They also cover the reader's
 * messages for damaged files, the writer's choice of version and what a failed save leaves behind.
 */
#include "RecordingFixtures.h"

#include "base/Errors.h"
#include "base/Texts.h"
#include "base/XmlStream.h"
#include "recording/RecordingFileReader.h"
#include "recording/RecordingFileWriter.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

using namespace plova;
using namespace plova::test;

namespace {

// Size of header and notice before the XML block.
constexpr size_t kPreamble = 80 + 135;

// The search for 0x1A starts at the closing tag because the notice before the XML holds one too.
// Everything after that separator is the binary block.
std::string BinaryBlock(const std::string& file) {
  size_t end = file.find("</CorvaneRecording>");
  size_t sep = file.find('\x1A', end);
  return file.substr(sep + 1);
}

// The same a.cvrf path is used each time. When bytes is given it receives the file as written, and
// the result comes from reading that file back, so both writer and reader are in play.
std::unique_ptr<TRecording> SaveAndLoad(TRecording& r, std::string* bytes = nullptr) {
  auto path = TempDir("rec") / "a.cvrf";
  TRecordingFileWriter::Save(r, path);
  if (bytes) *bytes = ReadFile(path);
  return TRecordingFileReader::ReadFile(path);
}

} // namespace

TEST(RecordingFile, LayoutHeaderNoticeAndBinaryBlockSize) {
  auto r = MakeRecording(2, 10, true);
  std::string bytes;
  SaveAndLoad(*r, &bytes);
  EXPECT_EQ(bytes.substr(0, 29), "Corvane binary recording file");
  // The 80-byte header ends with CR LF at bytes 78 and 79.
  EXPECT_EQ(bytes.substr(78, 2), "\r\n");
  EXPECT_EQ(bytes.substr(kPreamble - 3, 3), "\x1A\r\n");
  EXPECT_EQ(bytes.substr(kPreamble, 17), "<CorvaneRecording");
  // 10 stamps of 4 bytes, 2 channels × 10 samples of 2 bytes.
  std::string bin = BinaryBlock(bytes);
  ASSERT_EQ(bin.size(), 80u);
  // Offset 40 is the first sample after the 10 stamps, and 60 is 40 + 10 × 2.
  EXPECT_EQ(bin.substr(0, 4), U32(1000));
  EXPECT_EQ(bin.substr(40, 2), I16(0));
  EXPECT_EQ(bin.substr(60, 2), I16(100));
}

// Covers decimals 0, 3 and 8, one 32-bit channel, XML special characters in names, a non-ASCII
// unit byte and CR LF in the comment. It also covers an empty info string between others and state
// values up to 0xFFFF.
TEST(RecordingFile, RoundTripKeepsModel) {
  auto r = MakeRecording(3, 20, true);
  auto shape = r->Shape();
  shape.HasStates = shape.HasMinMaxValues = true;
  r->SetShape(shape);
  r->States->StateCodeId = 0x0F0F;
  for (int c = 0; c < 3; ++c) {
    auto& ch = r->Channel(c);
    ch.Decimals = c == 2 ? 8 : c * 3;  // 0, 3, 8 all come back
    ch.Has32BitSize = c == 1;
    ch.CustomName = "C<&>\"'" + std::to_string(c);
    ch.MeasureUnit = "\xB5m";
    ch.Comment = "";
    for (int i = 0; i < 20; ++i) {
      // Channel 1 gets 70000 × i − 5, up to 1329995 at i = 19, which needs its 32 bits; the others
      // run from −5 to 185.
      ch.Values[static_cast<size_t>(i)] = (c == 1 ? 70000 : 10) * i - 5;
      ch.MinValues[static_cast<size_t>(i)] = -i;
      ch.MaxValues[static_cast<size_t>(i)] = i;
    }
  }
  for (int i = 0; i < 20; ++i) {
    r->TimeBase->TimeStamps[static_cast<size_t>(i)] = 5000 + static_cast<uint32_t>(i);
    r->States->StateValues[static_cast<size_t>(i)] = static_cast<uint16_t>(0xFFFF - i);
  }
  r->Comment = "line 1\r\nline 2";
  r->InfoStrings = {"a", "", "c"};
  r->Remarks.push_back({});
  r->Remarks[0].RemarkId = 7;
  r->Remarks[0].IsAnchored = true;
  r->Remarks[0].AnchorIndex = 3;
  r->Remarks[0].AnchorChannel = 2;
  r->SnapshotCamera().AddSnapshot("1|2|3", "view");
  r->ResetView();
  auto back = SaveAndLoad(*r);
  ASSERT_EQ(back->ChannelCount(), 3);
  EXPECT_EQ(back->RecordCount(), 20);
  EXPECT_EQ(back->FileVersion, "VDRWIN_V02_E02");
  EXPECT_EQ(back->Comment, r->Comment);
  EXPECT_EQ(back->InfoStrings, r->InfoStrings);
  EXPECT_EQ(back->States->StateCodeId, 0x0F0F);
  EXPECT_EQ(back->States->StateValues, r->States->StateValues);
  EXPECT_EQ(back->TimeBase->TimeStamps, r->TimeBase->TimeStamps);
  ASSERT_EQ(back->Remarks.size(), 1u);
  EXPECT_TRUE(back->Remarks[0].IsAnchored);
  // LastRemarkId comes back as the highest remark id read, here 7.
  EXPECT_EQ(back->LastRemarkId, 7);
  ASSERT_EQ(back->SnapshotCamera().Count(), 1);
  EXPECT_EQ(back->SnapshotCamera().Item(0).Name, "view");
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const auto& a = r->Channel(c);
    const auto& b = back->Channel(c);
    EXPECT_EQ(b.Decimals, a.Decimals);
    EXPECT_EQ(b.CustomName, a.CustomName);
    EXPECT_EQ(b.MeasureUnit, a.MeasureUnit);
    EXPECT_EQ(b.Has32BitSize, a.Has32BitSize);
    EXPECT_EQ(b.Values, a.Values);
    EXPECT_EQ(b.MinValues, a.MinValues);
    EXPECT_EQ(b.MaxValues, a.MaxValues);
  }
  // A recording just read from a file counts as saved and named.
  EXPECT_TRUE(back->IsSaved);
  EXPECT_TRUE(back->HasFileName);
}

// Both channels get the same three samples; only their width differs.
TEST(RecordingFile, NoValueMarkerIn16And32BitChannels) {
  auto r = MakeRecording(2, 3, false);
  r->Channel(1).Has32BitSize = true;
  for (int c = 0; c < 2; ++c) {
    r->Channel(c).Values = {-32768, kVdr3NoValue, 70000};
  }
  auto back = SaveAndLoad(*r);
  // 16 bit: -32768 is the marker's pattern, and only the low 16 bits survive.
  EXPECT_EQ(back->Channel(0).Values, (std::vector<int32_t>{kVdr3NoValue, kVdr3NoValue, 70000 - 65536}));
  // The 32-bit channel keeps −32768 as a value and 70000 whole.
  EXPECT_EQ(back->Channel(1).Values, (std::vector<int32_t>{-32768, kVdr3NoValue, 70000}));
}

// The sensors are listed out of order, and SensorNumber, not file order, decides. Sensor 0 becomes
// the sub-time channel and leaves the channel list, so three file channels give two.
TEST(RecordingFile, SubTimeChannelTakesSensorZero) {
  std::string params =
      "    <GeneralParameters ChannelCount=\"3\" HasTimeStamps=\"1\" HasSubTimes=\"1\" RecordCount=\"2\" />\r\n"
      "    <Sensor SensorNumber=\"2\" DeviceName=\"second\" />\r\n"
      "    <Sensor SensorNumber=\"0\" DeviceName=\"sub\" />\r\n"
      "    <Sensor SensorNumber=\"1\" DeviceName=\"first\" Has32BitSize=\"1\" />\r\n";
  // After the two stamps each sensor follows in SensorNumber order with both of its records: two
  // sub-times, two 32-bit samples of sensor 1 and two 16-bit samples of sensor 2.
  std::string bin = U32(10) + U32(11) + I16(9999) + I16(-1) + U32(5) + U32(6) + I16(7) + I16(-32768);
  auto path = TempDir("sub") / "s.cvrf";
  WriteFile(path, MakeRecordingFile(params, bin));
  auto loaded = TRecordingFileReader::ReadFile(path);
  TRecording& r = *loaded;
  ASSERT_EQ(r.ChannelCount(), 2);
  EXPECT_EQ(r.TimeBase->SubTimes->DeviceName, "sub");
  EXPECT_EQ(r.Channel(0).DeviceName, "first");
  EXPECT_EQ(r.Channel(1).DeviceName, "second");
  EXPECT_EQ(r.TimeBase->SubTimes->Values, (std::vector<int32_t>{9999, 65535}));  // read unsigned
  EXPECT_EQ(r.Channel(0).Values, (std::vector<int32_t>{5, 6}));
  // −32768 in the 16-bit sensor becomes the no-value marker.
  EXPECT_EQ(r.Channel(1).Values, (std::vector<int32_t>{7, kVdr3NoValue}));
}

// Source 5 gives the PLOVA version at either width. Sources 4 and 0 give VDRWIN_V02_E02, and a
// narrow source 2 gives VDRWIN_V02_E01.
TEST(RecordingFile, SaveVersionRule) {
  struct Case {
    int source;
    bool wide;
    const char* version;
  } cases[] = {
      {5, false, "PLOVA_V03_E01"}, {5, true, "PLOVA_V03_E01"},   {4, false, "VDRWIN_V02_E02"},
      {0, true, "VDRWIN_V02_E02"}, {2, false, "VDRWIN_V02_E01"},
  };
  for (const auto& c : cases) {
    auto r = MakeRecording(1, 2, false);
    r->RecordingSource = c.source;
    r->Channel(0).Has32BitSize = c.wide;
    std::string bytes;
    SaveAndLoad(*r, &bytes);
    // The version is found as attribute text in the saved bytes, not through the reader.
    EXPECT_NE(bytes.find(std::string("RecordingVersion=\"") + c.version + "\""), std::string::npos) << c.version;
  }
}

// Out-of-range values are replaced: colour index −13 reads as 7, style 7 as 0 and 12 decimals as
// 8. A sensor without a name reads as "Unknown".
TEST(RecordingFile, ReaderLimitsAndDefaults) {
  std::string params =
      "    <GeneralParameters ChannelCount=\"1\" RecordCount=\"1\" SampleRate=\"99\" />\r\n"
      "    <Sensor SensorNumber=\"0\" ColorIndex=\"-13\" Style=\"7\" Decimals=\"12\" />\r\n"
      "    <RemarkDataCount RemarkCount=\"2\" />\r\n"
      "    <RemarkData RemarkId=\"4\" IsAnchored=\"1\" AnchorIndex=\"5\" />\r\n"
      "    <RemarkData RemarkId=\"9\" IsAnchored=\"1\" AnchorIndex=\"0\" AnchorChannel=\"0\" />\r\n"
      "    <InfoString InfoStringCount=\"1000000000\" InfoString0=\"x\" />\r\n"
      "    <SnapshotCamera Version=\"1\">\r\n    </SnapshotCamera>\r\n"
      "    <State StateCodeId=\"5\" />\r\n";
  auto path = TempDir("lim") / "l.cvrf";
  // One record with one 16-bit sample.
  WriteFile(path, MakeRecordingFile(params, I16(1)));
  auto loaded = TRecordingFileReader::ReadFile(path);
  TRecording& r = *loaded;
  const auto& ch = r.Channel(0);
  EXPECT_EQ(ch.ColorIndex, 7);
  EXPECT_EQ(ch.Style, 0);
  EXPECT_EQ(ch.Decimals, 8);
  EXPECT_EQ(ch.DeviceName, "Unknown");
  EXPECT_EQ(r.TimeBase->TimeUnit, GetText(155));
  // A count of 1000000000 with a single InfoString0 attribute yields just "x".
  EXPECT_EQ(r.InfoStrings, std::vector<std::string>{"x"});
  EXPECT_EQ(r.SnapshotCamera().Count(), 0);
  // The State element alone does not make states present when the parameters do not set HasStates.
  EXPECT_FALSE(r.HasStates());
  ASSERT_EQ(r.Remarks.size(), 2u);
  EXPECT_FALSE(r.Remarks[0].IsAnchored);  // record 5 of 1
  EXPECT_TRUE(r.Remarks[1].IsAnchored);
  // The highest id read, 9, becomes LastRemarkId even though remark 4 lost its anchor.
  EXPECT_EQ(r.LastRemarkId, 9);
}

// The [Channels] … [End] block leaves the comment and its trimmed lines name the channels. The
// loaded recording is marked unsaved.
TEST(RecordingFile, CommentChannelBlockMarksUnsaved) {
  auto r = MakeRecording(2, 3, false);
  r->Comment = "intro\r\n[Channels]\r\n  Pressure \r\nFlow\r\n[End]\r\nouter";
  auto back = SaveAndLoad(*r);
  EXPECT_FALSE(back->IsSaved);
  EXPECT_EQ(back->Comment, "intro\r\nouter");
  EXPECT_EQ(back->Channel(0).DeviceName, "Pressure");
  EXPECT_EQ(back->Channel(1).CustomName, "Flow");
}

TEST(RecordingFile, StartTimeMillisecondsAreDropped) {
  auto r = MakeRecording(1, 2, false);
  // The 750 ms are dropped; only whole seconds come back.
  r->StartTime = EncodeDateTime(2024, 3, 1, 12, 0, 0, 750);
  auto back = SaveAndLoad(*r);
  EXPECT_EQ(back->StartTime, EncodeDateTime(2024, 3, 1, 12, 0, 0));
}

// Each case checks only that its message text occurs somewhere in the error.
TEST(RecordingFile, DamagedFilesAreClearErrors) {
  const std::string good = "    <GeneralParameters ChannelCount=\"1\" RecordCount=\"2\" />\r\n";
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  } cases[] = {
      {"not a recording", std::string(100, 'x'), "Unknown File"},
      {"short", "Corvane", "Unknown File"},
      {"bad version", MakeRecordingFile(good, I16(1) + I16(2), "X"), "version"},
      {"first element", MakeRecordingFile("    <Time />\r\n" + good, ""), "Invalid first element"},
      {"no records", MakeRecordingFile("    <GeneralParameters ChannelCount=\"1\" RecordCount=\"0\" />\r\n", ""),
       "Illegal RecordSize 0"},
      {"negative records", MakeRecordingFile("    <GeneralParameters ChannelCount=\"1\" RecordCount=\"-4\" />\r\n", ""),
       "record count"},
      {"zero channels", MakeRecordingFile("    <GeneralParameters ChannelCount=\"0\" RecordCount=\"1\" />\r\n", ""),
       "channel count"},
      {"33 channels", MakeRecordingFile("    <GeneralParameters ChannelCount=\"33\" RecordCount=\"1\" />\r\n", ""),
       "channel count"},
      {"sub-times alone",
       MakeRecordingFile("    <GeneralParameters ChannelCount=\"2\" HasSubTimes=\"1\" RecordCount=\"1\" />\r\n", ""),
       "sub-times"},
      {"huge record count",
       MakeRecordingFile("    <GeneralParameters ChannelCount=\"32\" HasMinMaxValues=\"1\" RecordCount=\"2000000000\" />\r\n",
                         ""),
       "more samples"},
      {"32-bit beyond the end",
       MakeRecordingFile(good + "    <Sensor SensorNumber=\"0\" Has32BitSize=\"1\" />\r\n", I16(1) + I16(2)),
       "more samples"},
      {"truncated xml", MakeRecordingFile(good, "").substr(0, 300), "Stream"},
      {"no separator", MakeRecordingFile(good, "").substr(0, MakeRecordingFile(good, "").size() - 1), "Stream"},
  };
  // Reading must throw EOvraError; a read that returns is reported as a failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = TempDir("bad") / "b.cvrf";
    WriteFile(path, c.file);
    try {
      TRecordingFileReader::ReadFile(path);
      ADD_FAILURE() << "no error";
    } catch (const EOvraError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // 33 file channels are fine when one of them holds the sub-times.
  auto path = TempDir("ok33") / "o.cvrf";
  // One stamp and one sub-time, then one 16-bit sample for each of 32 channels, valued 0 to 31.
  std::string bin = U32(1) + I16(0);
  for (int c = 0; c < 32; ++c) bin += I16(static_cast<int16_t>(c));
  WriteFile(path, MakeRecordingFile("    <GeneralParameters ChannelCount=\"33\" HasTimeStamps=\"1\" HasSubTimes=\"1\" "
                                    "RecordCount=\"1\" />\r\n",
                                    bin));
  auto loaded = TRecordingFileReader::ReadFile(path);
  TRecording& r = *loaded;
  // The limit of 32 counts channels after the sub-time channel is taken out; 33 channels without
  // sub-times fail above.
  EXPECT_EQ(r.ChannelCount(), 32);
  EXPECT_EQ(r.Channel(31).Values[0], 31);
}

// Neither a target that is a folder nor one inside a missing folder can be written. IsSaved stays
// false and the folder's content is untouched.
TEST(RecordingFile, FailedSaveKeepsTargetAndUnsavedState) {
  auto dir = TempDir("keep");
  // The target is a folder holding a file: the final rename must fail.
  auto target = dir / "k.cvrf";
  std::filesystem::create_directory(target);
  WriteFile(target / "inside", "old");
  auto r = MakeRecording(1, 2, false);
  r->IsSaved = false;
  EXPECT_THROW(TRecordingFileWriter::Save(*r, target), EFileError);
  EXPECT_THROW(TRecordingFileWriter::Save(*r, dir / "missing" / "k.cvrf"), EFileError);
  EXPECT_FALSE(r->IsSaved);
  EXPECT_EQ(ReadFile(target / "inside"), "old");
  // No temporary file is left behind.
  int entries = 0;
  // One entry is expected: the k.cvrf folder itself.
  for (const auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
}
