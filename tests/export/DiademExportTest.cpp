// The DIAdem pair: the descriptor byte for byte against a fixture, read back
// by a small reader that follows the published TDM layout on its own (it
// shares no code with the writer), and the pair written as a set.

#include "export/DiademFileExporter.h"

#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/Texts.h"
#include "base/Vdr3Utils.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plova {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::FolderEntries;
using test::LittleEndianDouble;
using test::WriteFile;

// Two channels of three records, record based with one pre-trigger record
// and a 0.5 s step; texts that need escaping in the names.
std::unique_ptr<TRecording> SmallRecording() {
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = kSourceDevice;
  r->SetShape({.ChannelCount = 2, .RecordCount = 3});
  r->FileName = "/data/run <1> & \"2\".cvrf";
  r->Description = "Line 1\r\nLine 2";
  r->StartTime = EncodeDateTime(2024, 3, 7, 8, 5, 9);
  r->PreTriggerCount = 1;
  auto& tb = *r->TimeBase;
  tb.TimeUnit = "s";
  tb.TimeFactor = 5;
  tb.TimeDecimals = 1;
  tb.FirstVisibleIndex = 1;
  tb.LastVisibleIndex = 2;
  auto& a = r->Channel(0);
  a.DeviceName = "Temp";
  a.CustomName = "Oven 'A'";
  a.MeasureUnit = "\xB0" "C";
  a.Comment = "a < b";
  a.Decimals = 1;
  a.FullLoRange = -500;
  a.FullHiRange = 1500;
  a.Values = {215, -12, kVdr3NoValue};
  auto& b = r->Channel(1);
  b.DeviceName = "Flow";
  b.MeasureUnit = "l/h";
  b.FullLoRange = 0;
  b.FullHiRange = 20;
  b.Values = {7, 8, 9};
  return r;
}

// A record-based recording of `channels` channels and `records` records;
// sample i of channel c is 100 * c + i.
std::unique_ptr<TRecording> CountingRecording(int channels, int records) {
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = kSourceDevice;
  r->SetShape({.ChannelCount = channels, .RecordCount = records});
  r->TimeBase->TimeUnit = "s";
  for (int c = 0; c < channels; ++c) {
    r->Channel(c).DeviceName = "Ch" + std::to_string(c);
    for (int i = 0; i < records; ++i) r->Channel(c).Values[static_cast<size_t>(i)] = 100 * c + i;
  }
  r->TimeBase->LastVisibleIndex = records - 1;
  return r;
}

// ---------------------------------------------------------------------------
// The reader: descriptor text and data file in, channels and values out.

struct TTdmChannel {
  std::string Name, Unit;
  std::vector<double> Values;
};

struct TTdmBlock {
  int64_t Offset = 0, Length = 0;
  std::string ValueType;
};

std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> refs[] = {
      {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&#10;", "\r\n"}, {"&amp;", "&"}};
  for (const auto& [ref, text] : refs)
    for (size_t at = s.find(ref); at != std::string::npos; at = s.find(ref, at + std::strlen(text)))
      s.replace(at, std::strlen(ref), text);
  return s;
}

// The text between `open` and the next `close` at or after from; empty when
// either is missing.
std::string Between(const std::string& text, const std::string& open, const std::string& close, size_t from = 0) {
  size_t b = text.find(open, from);
  if (b == std::string::npos) return "";
  b += open.size();
  size_t e = text.find(close, b);
  return e == std::string::npos ? "" : text.substr(b, e - b);
}

std::string Attr(const std::string& tag, const std::string& name) {
  return Unescape(Between(tag, " " + name + "=\"", "\""));
}

// The body of the element with that id ("usi7").
std::string ElementById(const std::string& xml, const std::string& id) {
  size_t at = xml.find(" id=\"" + id + "\">");
  if (at == std::string::npos) return "";
  size_t open = xml.rfind('<', at);
  const std::string name = xml.substr(open + 1, at - open - 1);
  return Between(xml, ">", "</" + name + ">", at);
}

std::string Child(const std::string& body, const std::string& name) {
  return Unescape(Between(body, "<" + name + ">", "</" + name + ">"));
}

// Every tag that starts with `start` ("<block "), without its brackets.
std::vector<std::string> Tags(const std::string& xml, const std::string& start) {
  std::vector<std::string> tags;
  for (size_t at = xml.find(start); at != std::string::npos; at = xml.find(start, at + 1))
    tags.push_back(Between(xml, "<", ">", at));
  return tags;
}

// The usi ids an xpointer text names, in order.
std::vector<std::string> Pointers(const std::string& text) {
  std::vector<std::string> ids;
  for (size_t at = text.find("id(\""); at != std::string::npos; at = text.find("id(\"", at + 1))
    ids.push_back(Between(text, "id(\"", "\")", at));
  return ids;
}

// Follows group → channel → local column → sequence → block → bytes.
std::vector<TTdmChannel> ReadTdm(const fs::path& descriptor) {
  const std::string xml = ReadFile(descriptor);
  const std::string file = Tags(xml, "<file ").at(0);
  EXPECT_EQ(Attr(file, "byteOrder"), "littleEndian");
  const std::string data = ReadFile(descriptor.parent_path() / Attr(file, "url"));
  std::map<std::string, TTdmBlock> blocks;
  for (const std::string& tag : Tags(xml, "<block "))
    blocks[Attr(tag, "id")] = {std::stoll(Attr(tag, "byteOffset")), std::stoll(Attr(tag, "length")),
                               Attr(tag, "valueType")};
  const std::string group = Attr(Tags(xml, "<tdm_channelgroup ").at(0), "id");
  std::vector<TTdmChannel> out;
  for (const std::string& id : Pointers(Child(ElementById(xml, group), "channels"))) {
    const std::string channel = ElementById(xml, id);
    const std::string column = ElementById(xml, Pointers(Child(channel, "local_columns")).at(0));
    const std::string sequence = ElementById(xml, Pointers(Child(column, "values")).at(0));
    const TTdmBlock& block = blocks.at(Attr(Tags(sequence, "<values ").at(0), "external"));
    EXPECT_EQ(block.ValueType, "eFloat64Usi");
    TTdmChannel ch{Child(channel, "name"), Child(channel, "unit_string"), {}};
    for (int64_t i = 0; i < block.Length; ++i)
      ch.Values.push_back(LittleEndianDouble(data, static_cast<size_t>(block.Offset + 8 * i)));
    out.push_back(std::move(ch));
  }
  return out;
}

// ---------------------------------------------------------------------------

TEST(DiademExport, DescriptorMatchesFixtureByteForByte) {
  SelectLanguage("en");
  auto r = SmallRecording();
  fs::path dir = TempDir("fixture");
  TDiademFileExporter exporter(*r);
  ASSERT_TRUE(exporter.Export(dir / "small.txt"));
  EXPECT_EQ(exporter.DescriptorPath(), dir / "small.tdm");
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"small.tdm", "small.tdx"}));
  const std::string expected = ReadFile(test::SourceDir() / "tests/export/fixtures/diadem/small.tdm");
  EXPECT_EQ(ReadFile(dir / "small.tdm"), expected);
  EXPECT_EQ(exporter.DescriptorText(dir / "small.txt"), expected);
}

TEST(DiademExport, DescriptorIsWellFormedXml) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint missing (libxml2-utils)";
  auto r = SmallRecording();
  fs::path dir = TempDir("xmllint");
  TDiademFileExporter(*r).Export(dir / "small.tdm");
  EXPECT_EQ(std::system(("xmllint --noout '" + (dir / "small.tdm").string() + "'").c_str()), 0);
}

TEST(DiademExport, ReaderGetsChannelsAndValuesBack) {
  SelectLanguage("de");
  auto r = SmallRecording();
  fs::path dir = TempDir("reader");
  TDiademFileExporter(*r).Export(dir / "small");
  auto channels = ReadTdm(dir / "small.tdm");
  SelectLanguage("en");
  ASSERT_EQ(channels.size(), 3u);
  EXPECT_EQ(channels[0].Name, "Zeit");
  EXPECT_EQ(channels[0].Unit, "s");
  // Record-based times start below zero by the pre-trigger records.
  EXPECT_EQ(channels[0].Values, (std::vector<double>{-0.5, 0.0, 0.5}));
  EXPECT_EQ(channels[1].Name, "Oven 'A'");
  EXPECT_EQ(channels[1].Unit, "\xB0" "C");
  // The missing value is written as 0.0.
  EXPECT_EQ(channels[1].Values, (std::vector<double>{21.5, -1.2, 0.0}));
  EXPECT_EQ(channels[2].Name, "Flow");
  EXPECT_EQ(channels[2].Values, (std::vector<double>{7, 8, 9}));
}

TEST(DiademExport, BlocksFollowOneAnotherInTheDataFile) {
  auto r = CountingRecording(2, 100);
  r->PreTriggerCount = 10;
  fs::path dir = TempDir("blocks");
  TDiademFileExporter(*r).Export(dir / "test.txt");
  const std::string xml = ReadFile(dir / "test.tdm");
  for (const char* block : {"byteOffset=\"0\" id=\"inc0\"", "byteOffset=\"800\" id=\"inc1\"",
                            "byteOffset=\"1600\" id=\"inc2\""})
    EXPECT_NE(xml.find(block), std::string::npos) << block;
  EXPECT_EQ(fs::file_size(dir / "test.tdx"), 2400u);
  auto channels = ReadTdm(dir / "test.tdm");
  ASSERT_EQ(channels.size(), 3u);
  EXPECT_EQ(channels[0].Values.front(), -10.0);
  EXPECT_EQ(channels[0].Values.back(), 89.0);
  EXPECT_EQ(channels[2].Values[42], 142.0);
  for (const char* id : {"<tdm_channel id=\"usi4\">", "<tdm_channel id=\"usi5\">", "<submatrix id=\"usi6\">",
                         "<submatrix id=\"usi8\">", "<localcolumn id=\"usi10\">", "<localcolumn id=\"usi12\">",
                         "<localcolumn id=\"usi14\">"})
    EXPECT_NE(xml.find(id), std::string::npos) << id;
}

TEST(DiademExport, TimeStampsAreCalendarValuesAndTheRangeStaysIndexes) {
  auto r = std::make_unique<TRecording>();
  r->SetShape({.ChannelCount = 1, .RecordCount = 4, .HasTimeStamps = true});
  r->TimeBase->TimeStamps = {86400, 86401, 86460, 90000};
  r->TimeBase->FirstVisibleIndex = 1;
  r->TimeBase->LastVisibleIndex = 3;
  r->Channel(0).Values = {1, 2, 3, 4};
  fs::path dir = TempDir("stamps");
  TDiademFileExporter(*r).Export(dir / "s.tdm");
  auto channels = ReadTdm(dir / "s.tdm");
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].Unit, "s");
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(channels[0].Values[static_cast<size_t>(i)], r->RecordDateTime(i));
  EXPECT_DOUBLE_EQ(channels[0].Values[0], EncodeDateTime(2000, 1, 2));
  const std::string xml = ReadFile(dir / "s.tdm");
  const std::string timeChannel = ElementById(xml, "usi3");
  EXPECT_EQ(Child(timeChannel, "minimum"), "1");
  EXPECT_EQ(Child(timeChannel, "maximum"), "3");
}

// The values a channel exports follow only whether the X axis is time, not
// which view painted last (the table clears ApplyTimeShift, the graph sets
// it); the recording's flag is the same afterwards.
TEST(DiademExport, TimeShiftFollowsTheXAxisNotTheLastView) {
  struct TCase {
    int XAxisIndex;
    bool ApplyBefore;
    std::vector<double> Values;
  };
  const TCase cases[] = {
      {-1, false, {0, 0, 100, 101, 102}},
      {-1, true, {0, 0, 100, 101, 102}},
      {0, false, {100, 101, 102, 103, 104}},
      {0, true, {100, 101, 102, 103, 104}},
  };
  for (const TCase& c : cases) {
    auto r = CountingRecording(2, 5);
    r->Channel(1).SetTimeShiftRaw(2);
    r->XAxisIndex = c.XAxisIndex;
    r->ApplyTimeShift = c.ApplyBefore;
    fs::path dir = TempDir("shift");
    TDiademFileExporter(*r).Export(dir / "shift.tdm");
    EXPECT_EQ(ReadTdm(dir / "shift.tdm").at(2).Values, c.Values) << c.XAxisIndex << " " << c.ApplyBefore;
    EXPECT_EQ(r->ApplyTimeShift, c.ApplyBefore);
  }
}

TEST(DiademExport, RecordingWithoutChannelsCreatesNothing) {
  auto r = CountingRecording(0, 10);
  fs::path dir = TempDir("refused");
  WriteFile(dir / "old.tdm", "old descriptor");
  try {
    TDiademFileExporter(*r).Export(dir / "old.txt");
    FAIL() << "no error";
  } catch (const EFileError&) {
    FAIL() << "a refusal is no file error";
  } catch (const EOvraError& e) {
    EXPECT_STREQ(e.what(), "No Channel available! Saving as \".tdm\" cancelled.");
  }
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"old.tdm"}));
  EXPECT_EQ(ReadFile(dir / "old.tdm"), "old descriptor");
}

// A fault while the pair is written: the old pair stays exactly as it was
// and no temporary file is left. Root writes into read-only folders, so
// that case runs for other users only; the file-size limit (a full disk in
// the middle of the data file) runs for everyone.
TEST(DiademExport, WriteFaultLeavesTheOldPair) {
  struct TFault {
    const char* Name;
    std::function<bool(const fs::path& dir)> Set;  // false: not possible here
    std::function<void(const fs::path& dir)> Clear;
  };
  rlimit oldLimit{};
  ::getrlimit(RLIMIT_FSIZE, &oldLimit);
  const TFault faults[] = {
      {"read-only folder", [](const fs::path& dir) { return geteuid() != 0 && ::chmod(dir.c_str(), 0555) == 0; },
       [](const fs::path& dir) { ::chmod(dir.c_str(), 0755); }},
      {"disk full",
       [&](const fs::path&) {
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit small = oldLimit;
         small.rlim_cur = 32 * 1024;
         return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
       },
       [&](const fs::path&) { ::setrlimit(RLIMIT_FSIZE, &oldLimit); }},
  };
  auto r = CountingRecording(1, 10000);
  for (const TFault& fault : faults) {
    fs::path dir = TempDir("fault");
    WriteFile(dir / "p.tdm", "old descriptor");
    WriteFile(dir / "p.tdx", "old data");
    if (!fault.Set(dir)) continue;
    EXPECT_THROW(TDiademFileExporter(*r).Export(dir / "p.tdm"), EFileError) << fault.Name;
    fault.Clear(dir);
    EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"p.tdm", "p.tdx"})) << fault.Name;
    EXPECT_EQ(ReadFile(dir / "p.tdm"), "old descriptor") << fault.Name;
    EXPECT_EQ(ReadFile(dir / "p.tdx"), "old data") << fault.Name;
  }
}

// Both files are complete, the data file has replaced the old one, and then
// the descriptor cannot take its place (a folder stands there): the old data
// file comes back, so the pair never mixes old and new, and no temporary
// file is left.
TEST(DiademExport, FailedRenameKeepsThePairTogether) {
  auto r = CountingRecording(1, 10);
  fs::path dir = TempDir("blocked");
  fs::create_directory(dir / "p.tdm");
  WriteFile(dir / "p.tdm" / "inside", "x");
  WriteFile(dir / "p.tdx", "old data");
  EXPECT_THROW(TDiademFileExporter(*r).Export(dir / "p.tdm"), EFileError);
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"p.tdm", "p.tdx"}));
  EXPECT_EQ(ReadFile(dir / "p.tdx"), "old data");
}

TEST(DiademExport, AbortReplacesNothing) {
  auto r = CountingRecording(3, 20000);
  fs::path dir = TempDir("abort");
  WriteFile(dir / "a.tdm", "old descriptor");
  TDiademFileExporter exporter(*r);
  int calls = 0;
  exporter.OnProgress = [&](int64_t done, int64_t total) {
    EXPECT_LE(done, total);
    return ++calls < 3;
  };
  EXPECT_FALSE(exporter.Export(dir / "a.tdm"));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"a.tdm"}));
  EXPECT_EQ(ReadFile(dir / "a.tdm"), "old descriptor");
}

} // namespace
} // namespace plova
