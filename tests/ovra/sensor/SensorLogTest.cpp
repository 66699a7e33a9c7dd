// The recording header's checks and texts, the record layouts, the recovery
// file's layout and the resume decision, on headers built byte by byte.
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorLog.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/SafeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace plova {
namespace {

// Aggregate order is Low, High, Decimals, DataSize, then Name and Unit. So TChan{5, 4} has Low
// above High, and TChan{0, 1, 1, 3} has a data size of 3.
struct TChan {
  int32_t Low = -1000, High = 1000;
  uint8_t Decimals = 1, DataSize = 2;
  std::string Name = "Temp", Unit = "degC";
};

// The 20-byte head holds the channel count, time-stamp mode, state flag, min/max flag, the record
// count and the integers 7, 55 and -3 at offsets 8, 12 and 16. Each channel then takes 32 bytes
// with low, high, name at 12, unit at 22, decimals at 30 and data size at 31. Any text follows the
// channels directly.
std::vector<uint8_t> Header(const std::vector<TChan>& channels, int tsMode, bool state, bool minMax, int32_t records,
                            const std::string& text = "") {
  std::vector<uint8_t> h(20 + 32 * channels.size(), 0);
  TPayloadBuffer b(h);
  SetByte(uint8_t(channels.size()), b, 0);
  SetByte(uint8_t(tsMode), b, 1);
  SetByte(state, b, 2);
  SetByte(minMax, b, 3);
  SetInteger(records, b, 4);
  SetInteger(7, b, 8);
  SetInteger(55, b, 12);
  SetInteger(-3, b, 16);
  for (size_t i = 0; i < channels.size(); ++i) {
    size_t o = 20 + 32 * i;
    SetInteger(channels[i].Low, b, o);
    SetInteger(channels[i].High, b, o + 4);
    SetText(channels[i].Name, b, o + 12, 10);
    SetText(channels[i].Unit, b, o + 22, 8);
    SetByte(channels[i].Decimals, b, o + 30);
    SetByte(channels[i].DataSize, b, o + 31);
  }
  h.insert(h.end(), text.begin(), text.end());
  return h;
}

// Decodes only the first length bytes, or the whole header when length is negative. It returns the
// EOvraError message, or an empty text on success.
std::string DecodeError(const std::vector<uint8_t>& h, int length = -1) {
  TOvraSensorLog log;
  try {
    log.DecodeHeader(TPayloadView(h.data(), size_t(length < 0 ? int(h.size()) : length)), 0, "R", 1, 0);
  } catch (const EOvraError& e) {
    return e.what();
  }
  return "";
}

TEST(SensorLogHeader, ChecksNameTheFault) {
  TChan bad;
  struct {
    std::vector<uint8_t> H;
    int Length;
    std::string Text;
  } cases[] = {
      {Header({TChan{}}, 1, false, false, 10), 19, "Illegal Headersize 19 Received: Expected size 3044 "},
      {Header({}, 1, false, false, 10), -1, "Illegal Channelcount, 0 or >32"},
      {Header({TChan{}, TChan{}, TChan{}}, 1, false, false, 10), 100, "Illegal Headersize Received"},
      {Header({TChan{}}, 1, false, false, 0), -1, "Illegal Record, 0 or >1 Mio"},
      {Header({TChan{}}, 1, false, false, 1000001), -1, "Illegal Record, 0 or >1 Mio"},
      {Header({TChan{}, TChan{5, 4}}, 1, false, false, 10), -1, "Sensor 1: LoRange greater HiRange"},
      {Header({TChan{0, 1, 9}}, 1, false, false, 10), -1, "Sensor 0: Illegal Decimals 9"},
      {Header({TChan{0, 1, 1, 3}}, 1, false, false, 10), -1, "Sensor 0: Illegal Datasize 3"},
      {Header({TChan{0, 1, 1, 5}}, 1, false, false, 10), -1, "Sensor 0: Illegal Datasize 5"},
      {Header({TChan{}}, 1, false, false, 1000000), -1, ""},
  };
  std::vector<uint8_t> many = Header({TChan{}}, 1, false, false, 10);
  many[0] = 33;
  // A count of 33 gets the same message as 0.
  EXPECT_EQ(DecodeError(many), "Illegal Channelcount, 0 or >32");
  for (auto& c : cases) EXPECT_EQ(DecodeError(c.H, c.Length), c.Text);
}

TEST(SensorLogHeader, TextMovesToItsPlaceAndIsCut) {
  TOvraSensorLog log;
  std::vector<uint8_t> h = Header({TChan{}, TChan{}}, 0, false, false, 3, std::string(2500, 'x'));
  // The text always starts at 1044, after room for 32 channels, even with two. It is cut to 2000
  // bytes, and the unused channel space before it stays zero.
  log.DecodeHeader(h, 4, "Rec", 12, 99);
  EXPECT_EQ(log.HeaderTextLength(), 2000);
  EXPECT_EQ(log.HeaderImage()[1044], 'x');
  EXPECT_EQ(log.HeaderImage()[1043], 0);

  std::vector<uint8_t> shortText = Header({TChan{}}, 0, false, false, 3, "hello");
  log.DecodeHeader(shortText, 4, "Rec", 12, 99);
  EXPECT_EQ(log.HeaderText(), "hello");
  EXPECT_EQ(log.FileName(), "Rec");
  // HeaderWord(12) reads back the 55 that Header wrote at offset 12.
  EXPECT_EQ(log.HeaderWord(12), 55);
}

// Builds the data of a layout, decodes it and compares every array.
TEST(SensorLogData, EveryLayoutDecodes) {
  struct TLayout {
    int TsMode;
    bool State, MinMax;
    std::vector<uint8_t> Sizes;
    // A record is 4 bytes of time stamp when TsMode is non-zero, plus 2 of state, plus the data
    // sizes, tripled for min/max. For example {2, false, true, {4, 1, 2}} gives 4 + 3 × 7 = 25.
    int RecordSize;
  } layouts[] = {
      {1, true, false, {2, 2}, 10},  {1, true, true, {2, 2}, 18}, {0, false, false, {1}, 1},
      {2, false, true, {4, 1, 2}, 25}, {0, true, false, {4, 4}, 10}, {1, false, false, {1, 2, 4}, 11},
  };
  for (const TLayout& l : layouts) {
    std::vector<TChan> ch;
    for (uint8_t s : l.Sizes) ch.push_back(TChan{-100000, 100000, 1, s});
    const int records = 7;
    std::vector<uint8_t> h = Header(ch, l.TsMode, l.State, l.MinMax, records);
    TOvraSensorLog log;
    log.DecodeHeader(h, 0, "R", 1, 0);
    ASSERT_EQ(log.RecordSize(), l.RecordSize);
    ASSERT_EQ(log.TotalDataSize(), l.RecordSize * records);
    std::vector<uint8_t> data(size_t(log.TotalDataSize()));
    TPayloadBuffer b(data);
    // The values stay within ±119, so they fit a signed byte. Their sign alternates with r + c, so
    // negative values are decoded as well.
    auto value = [](int r, int c, int k) { return ((r * 37 + c * 11 + k) % 120) * ((r + c) % 2 ? -1 : 1); };
    size_t o = 0;
    for (int r = 0; r < records; ++r) {
      // Each setter returns the next offset. A record is written as time stamp, state, then value,
      // min and max for each channel.
      if (l.TsMode) o = SetInteger(-5 + 1000 * r, b, o);
      if (l.State) o = SetWord(uint16_t(0xF000 + r), b, o);
      for (size_t c = 0; c < ch.size(); ++c)
        for (int k = 0; k < (l.MinMax ? 3 : 1); ++k) {
          int v = value(r, int(c), k);
          if (ch[c].DataSize == 1) o = SetShortInt(int8_t(v), b, o);
          else if (ch[c].DataSize == 2) o = SetSmallInt(int16_t(v), b, o);
          else o = SetInteger(v * 1000, b, o);
        }
    }
    ASSERT_EQ(o, data.size());
    bool finished = false;
    log.OnFinished = [&] { finished = true; };
    log.DecodeData(data);
    ASSERT_TRUE(finished);
    for (int r = 0; r < records; ++r) {
      if (l.TsMode) {
        EXPECT_EQ(log.TimeStamps()[size_t(r)], -5 + 1000 * r);
      }
      if (l.State) {
        EXPECT_EQ(log.States()[size_t(r)], 0xF000 + r);
      }
      for (size_t c = 0; c < ch.size(); ++c) {
        int scale = ch[c].DataSize == 4 ? 1000 : 1;
        EXPECT_EQ(log.Values(int(c))[size_t(r)], value(r, int(c), 0) * scale);
        if (l.MinMax) {
          EXPECT_EQ(log.MinValues(int(c))[size_t(r)], value(r, int(c), 1) * scale);
          EXPECT_EQ(log.MaxValues(int(c))[size_t(r)], value(r, int(c), 2) * scale);
        }
      }
    }
    // Arrays for features a layout does not have stay empty.
    EXPECT_EQ(log.TimeStamps().empty(), l.TsMode == 0);
    EXPECT_EQ(log.States().empty(), !l.State);
  }
}

TEST(SensorLogData, ShortDataIsAnInterruptionAndSizeZeroDoesNotDecode) {
  // With four records of 4 + 2 bytes, 24 are expected. Ten bytes produce OnInterrupted with 10
  // received and no OnFinished.
  std::vector<uint8_t> h = Header({TChan{}}, 1, false, false, 4);
  TOvraSensorLog log;
  log.DecodeHeader(h, 0, "R", 1, 0);
  int got = -1;
  bool finished = false;
  log.OnFinished = [&] { finished = true; };
  log.OnInterrupted = [&](int received, int) { got = received; };
  std::vector<uint8_t> data(10, 1);
  log.DecodeData(TPayloadView(data.data(), size_t(10)));
  EXPECT_FALSE(finished);
  EXPECT_EQ(got, 10);

  // The header accepts a data size of 0; the data decode is where it is refused.
  std::vector<uint8_t> zero = Header({TChan{0, 1, 1, 0}}, 1, false, false, 2);
  TOvraSensorLog z;
  z.DecodeHeader(zero, 0, "R", 1, 0);
  std::vector<uint8_t> d(size_t(z.TotalDataSize()));
  try {
    z.DecodeData(d);
    FAIL();
  } catch (const EOvraError& e) {
    EXPECT_STREQ(e.what(), "Invalid Datasize 0");
  }
}

class SensorLogRecovery : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test gets its own state directory, named from the process id and the test name.
    // XDG_STATE_HOME points the recovery file at that directory.
    dir = std::filesystem::temp_directory_path() /
          ("plova-recovery-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A log with 'received' of its bytes in and the interruption reported.
  void Interrupted(TOvraSensorLog& log, int records, int received) {
    // Two 2-byte channels with time stamps and states make 10-byte records, so 20 records are 200
    // bytes. The data bytes are i × 7 taken modulo 256.
    std::vector<uint8_t> h = Header({TChan{}, TChan{}}, 1, true, false, records, "note");
    log.DecodeHeader(h, 2, "Rec", 12, 99);
    std::vector<uint8_t> data(static_cast<size_t>(received));
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    log.DecodeData(TPayloadView(data.data(), size_t(received)));
  }

  std::filesystem::path dir;
};

TEST_F(SensorLogRecovery, FileLayout) {
  TOvraSensorLog log;
  Interrupted(log, 20, 55);
  // The last argument is stored as ReceiveForOpen. The "&" in the file name has to be escaped in
  // the XML.
  log.WriteRecovery("OVRA-TH 000815", "Rec-12", "/tmp/out & co.cvrf", true);
  ASSERT_TRUE(TOvraSensorLog::RecoveryExists());
  EXPECT_EQ(TOvraSensorLog::RecoveryPath(), dir / "plova" / "interrupted_recording.tmp");
  std::string bytes = ReadWholeFile(TOvraSensorLog::RecoveryPath());
  size_t close = bytes.find("</CorvaneRecoveryRecording>");
  ASSERT_NE(close, std::string::npos);
  std::string xml = bytes.substr(0, close);
  for (const char* item : {"<SensorId>OVRA-TH 000815</SensorId>", "<RecordingName>Rec-12</RecordingName>",
                           "<Index>2</Index>", "<RecordingSize>200</RecordingSize>",
                           "<ReceivedRecordingSize>55</ReceivedRecordingSize>", "<FileName>/tmp/out &amp; co.cvrf</FileName>",
                           "<Informations>", "<Uhrzeit>"})
    EXPECT_NE(xml.find(item), std::string::npos) << item;
  size_t mark = bytes.find('\x1a', close);
  ASSERT_NE(mark, std::string::npos);
  // The file is the XML part, a 0x1A marker, the 3044-byte header image, a second 0x1A and the 55
  // received bytes.
  ASSERT_EQ(bytes.size(), mark + 1 + 3044 + 1 + 55);
  EXPECT_EQ(bytes[mark + 1], 2);  // channel count: the header image follows the marker
  EXPECT_EQ(bytes.compare(mark + 1 + 1044, 4, "note"), 0);
  EXPECT_EQ(bytes[mark + 1 + 3044], '\x1a');
  EXPECT_EQ(uint8_t(bytes[mark + 2 + 3044 + 54]), uint8_t(54 * 7));

  TOvraSensorLog again;
  TOvraRecoveryInfo info = again.LoadRecovery();
  EXPECT_EQ(info.SensorId, "OVRA-TH 000815");
  EXPECT_EQ(info.RecordingName, "Rec-12");
  EXPECT_EQ(info.Index, 2);
  EXPECT_EQ(info.RecordingSize, 200);
  EXPECT_EQ(info.ReceivedRecordingSize, 55);
  EXPECT_TRUE(info.ReceiveForOpen);
  EXPECT_EQ(info.FileName, "/tmp/out & co.cvrf");
  TOvraSensorLog::DeleteRecovery();
  EXPECT_FALSE(TOvraSensorLog::RecoveryExists());
}

TEST_F(SensorLogRecovery, UnwritableFileIsReported) {
  // A directory in place of the recovery file makes the write fail.
  std::filesystem::create_directories(dir / "plova" / "interrupted_recording.tmp" / "x");
  TOvraSensorLog log;
  Interrupted(log, 20, 5);
  EXPECT_THROW(log.WriteRecovery("id", "r", "f", false), EFileError);
}

TEST_F(SensorLogRecovery, ResumesOnlyTheSameRecording) {
  TOvraSensorLog first;
  Interrupted(first, 20, 55);
  first.WriteRecovery("id", "Rec-12", "f", false);

  struct {
    const char* Case;
    std::vector<uint8_t> H;
    bool Same;
  } cases[] = {
      {"same", Header({TChan{}, TChan{}}, 1, true, false, 20), true},
      {"more records", Header({TChan{}, TChan{}}, 1, true, false, 25), true},
      {"fewer records", Header({TChan{}, TChan{}}, 1, true, false, 19), false},
      {"no states", Header({TChan{}, TChan{}}, 1, false, false, 20), false},
      {"min/max", Header({TChan{}, TChan{}}, 1, true, true, 20), false},
      {"other data size", Header({TChan{}, TChan{0, 1, 1, 4}}, 1, true, false, 20), false},
      {"one channel", Header({TChan{}}, 1, true, false, 20), false},
  };
  auto other = Header({TChan{}, TChan{}}, 1, true, false, 20);
  // Changes only the integer at offset 8 from 7 to 8.
  SetInteger(8, TPayloadBuffer(other), 8);
  for (auto& c : cases) {
    TOvraSensorLog log;
    log.LoadRecovery();
    log.DecodeHeader(c.H, 2, "Rec", 12, 99);
    EXPECT_EQ(log.SameRecording(), c.Same) << c.Case;
  }
  TOvraSensorLog log;
  log.LoadRecovery();
  log.DecodeHeader(other, 2, "Rec", 12, 99);
  EXPECT_FALSE(log.SameRecording()) << "sample-rate code";

  // A recovery file whose data bytes were cut short cannot continue.
  std::string bytes = ReadWholeFile(TOvraSensorLog::RecoveryPath());
  // Dropping the last data byte leaves 54 bytes where 55 were recorded. The file still loads, but
  // the recording cannot continue.
  SafeWriteFile(TOvraSensorLog::RecoveryPath(), bytes.substr(0, bytes.size() - 1));
  TOvraSensorLog cut;
  cut.LoadRecovery();
  auto h = Header({TChan{}, TChan{}}, 1, true, false, 20);
  cut.DecodeHeader(h, 2, "Rec", 12, 99);
  EXPECT_FALSE(cut.SameRecording());
}

TEST_F(SensorLogRecovery, DamagedFileIsAFileError) {
  TOvraSensorLog first;
  Interrupted(first, 20, 55);
  first.WriteRecovery("id", "Rec-12", "f", false);
  std::string good = ReadWholeFile(TOvraSensorLog::RecoveryPath());
  size_t close = good.find("</CorvaneRecoveryRecording>");
  size_t mark = good.find('\x1a', close);
  std::string noSecondMarker = good;
  noSecondMarker[mark + 1 + 3044] = 'x';
  // Each damaged file makes LoadRecovery throw EFileError and leaves SameRecording false.
  const std::string damaged[] = {
      "",
      good.substr(0, close),                 // the XML part cut short
      good.substr(0, mark + 1 + 3000),       // the header image cut short
      noSecondMarker,
      good.substr(0, mark) + "x" + good.substr(mark + 1),  // no marker after the XML part
  };
  for (const std::string& bytes : damaged) {
    SafeWriteFile(TOvraSensorLog::RecoveryPath(), bytes);
    TOvraSensorLog log;
    EXPECT_THROW(log.LoadRecovery(), EFileError) << bytes.size();
    EXPECT_FALSE(log.SameRecording());
  }
}

TEST_F(SensorLogRecovery, ResumedDataIsTheSameAsWhole) {
  TOvraSensorLog first;
  Interrupted(first, 20, 55);
  first.WriteRecovery("id", "Rec-12", "f", false);
  TOvraSensorLog log;
  log.LoadRecovery();
  auto h = Header({TChan{}, TChan{}}, 1, true, false, 20, "note");
  log.DecodeHeader(h, 2, "Rec", 12, 99);
  ASSERT_TRUE(log.SameRecording());
  std::vector<uint8_t> whole(200);
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = uint8_t(i * 7);
  // The remaining 145 bytes go in at offset 55, after the 55 taken from the recovery file, and
  // together they make the whole 200.
  log.DecodeData(TPayloadView(whole.data() + 55, size_t(200 - 55)), 55);
  ASSERT_TRUE(log.IsComplete());
  EXPECT_EQ(log.Data(), whole);
}

TEST(SensorDirectory, DecodesCountsAndEntries) {
  // The answer is a count word followed by 44-byte entries. Each entry has the file number at its
  // start, the 32-character name 4 bytes in and a long value 36 bytes in, so entry 1 starts at 46.
  std::vector<uint8_t> answer(2 + 2 * 44, 0);
  TPayloadBuffer b(answer);
  SetWord(2, b, 0);
  SetWord(5, b, 2);
  SetWord(1, b, 4);
  SetText("Run A", b, 6, 32);
  SetLongWord(17, b, 38);
  SetWord(6, b, 46);
  SetText("Run A", b, 50, 32);
  SetLongWord(18, b, 82);
  TOvraSensorDirectory dir('+', nullptr);
  dir.DecodeDirectory(answer, 1);
  ASSERT_EQ(dir.EntryCount(), 2);
  EXPECT_EQ(dir.FileNumber(1), 6);
  // FindEntry needs both name and value to match. Both entries are named "Run A", and only the
  // value 18 selects entry 1.
  EXPECT_TRUE(dir.FindEntry("Run A", 18));
  EXPECT_FALSE(dir.FindEntry("Run A", 19));
  EXPECT_FALSE(dir.FindEntry("Run B", 17));
  // An answer one byte short throws and keeps the earlier two entries.
  EXPECT_THROW(dir.DecodeDirectory(TPayloadView(answer.data(), size_t(int(answer.size()) - 1)), 1), EOvraError);
  EXPECT_EQ(dir.EntryCount(), 2);  // a bad answer changes nothing
  auto message = [&](auto fn) {
    try {
      fn();
    } catch (const EOvraError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(message([&] { dir.FileNumber(2); }), "Index 2 out of range");
  EXPECT_EQ(message([&] { dir.DecodeDirectory(TPayloadView(answer.data(), size_t(0)), 1); }), "Illegal Buffer Size 0");
  // The buffer holds room for 32001 entries, so the second call shows that a count of 32000 is
  // accepted.
  std::vector<uint8_t> big(2 + 32001 * 44, 0);
  SetWord(32001, TPayloadBuffer(big), 0);
  EXPECT_EQ(message([&] { dir.DecodeDirectory(big, 1); }),
            "Illegal FileCount 32001 received, >32000");
  SetWord(32000, TPayloadBuffer(big), 0);
  EXPECT_EQ(message([&] { dir.DecodeDirectory(big, 1); }), "");
  EXPECT_EQ(dir.EntryCount(), 32000);
}

} // namespace
} // namespace plova
