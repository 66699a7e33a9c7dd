// The simulator's frame protocol as the workstation sees it on a plain line.
#include "SimHarness.h"

#include "common/TestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace plova::test {
namespace {

const char* BusScenario = R"({
  "devices": [
    {"address": "a", "identity": "BUS DEVICE A"},
    {"address": "c", "identity": "BUS DEVICE C",
     "channels": [{"name": "T", "unit": "C", "decimals": 1, "size": 2, "low": 0, "high": 100}],
     "files": [
       {"number": 4, "kind": 1, "name": "Run", "value": 12, "date": 1000, "records": 3},
       {"number": 9, "kind": 2, "name": "big", "size": 2000000},
       {"number": 10, "kind": 2, "name": "tiny", "data": "01 02 03", "header": "aa"}
     ]}
  ]
})";

std::string WriteScenario(const std::string& text) {
  auto path = TempDir("scenario") / "bus.json";
  WriteFile(path, text);
  return path.string();
}

std::string Identity(const std::optional<TAnswer>& a) {
  return a ? Text(a->Data) : "<no answer>";
}

TEST(SimProtocol, IdentityOnPointToPointLine) {
  TSimProcess sim({});
  TRawLine line(sim.Link());
  auto a = line.Exchange('+', 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Address, '*');
  EXPECT_EQ(a->Number, 0);
  EXPECT_EQ(Text(a->Data), "OVRA-TH 000815\r\n");
  // The request byte "i" asks for the same identity.
  EXPECT_EQ(Identity(line.Exchange('+', 0, Bytes("i"))), "OVRA-TH 000815\r\n");
}

TEST(SimProtocol, BusDevicesAnswerOnlyTheirOwnAddress) {
  TSimProcess sim({"--scenario", WriteScenario(BusScenario)});
  TRawLine line(sim.Link());
  EXPECT_EQ(Identity(line.Exchange('a', 0)), "BUS DEVICE A  \r\n");
  EXPECT_EQ(Identity(line.Exchange('c', 0)), "BUS DEVICE C  \r\n");
  for (char absent : {'b', 'z', '+', '#'}) {
    line.Send(Frame(absent, 0));
    EXPECT_TRUE(line.ReadQuiet(300).empty()) << "address " << absent;
  }
  // The line is still usable after requests nobody answered.
  EXPECT_EQ(Identity(line.Exchange('a', 0)), "BUS DEVICE A  \r\n");
}

TEST(SimProtocol, CorruptRequestStaysUnanswered) {
  TSimProcess sim({});
  TRawLine line(sim.Link());
  TBytes bad = Frame('+', 0);
  bad[4] ^= 0x01;  // checksum
  line.Send(bad);
  EXPECT_TRUE(line.ReadQuiet(300).empty());
  // Noise before a frame is skipped.
  TBytes noisy{0x00, 0x55, 0x03};
  TBytes good = Frame('+', 0);
  noisy.insert(noisy.end(), good.begin(), good.end());
  line.Send(noisy);
  auto answer = Decode(line.Read(22));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Data.size(), 16u);
}

TEST(SimProtocol, SharedLineEchoesTheRequestFirst) {
  TSimProcess sim({"--echo"});
  TRawLine line(sim.Link());
  TBytes request = Frame('+', 0);
  line.Send(request);
  EXPECT_EQ(line.Read(request.size()), request);
  auto answer = Decode(line.Read(22));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Data.size(), 16u);
  // Even a request nobody answers comes back on a shared line.
  TBytes other = Frame('q', 0);
  line.Send(other);
  EXPECT_EQ(line.ReadQuiet(300), other);
}

TEST(SimProtocol, FramingModesAcknowledgeAndAnswerWithTheirAddress) {
  TSimProcess sim({});
  TRawLine line(sim.Link());
  for (auto [request, answer] : {std::pair{'S', 'C'}, std::pair{'R', 'S'}}) {
    line.Send(Frame(request, 4, Le32(1)));
    TBytes got = line.ReadQuiet(300);
    ASSERT_FALSE(got.empty()) << request;
    EXPECT_EQ(got[0], 0x06) << request;
    auto a = Decode(TBytes(got.begin() + 1, got.end()));
    ASSERT_TRUE(a) << request;
    EXPECT_EQ(a->Address, answer);
    EXPECT_EQ(a->Data, (TBytes{3, 0}));  // three recordings
  }
  // The identity exists only in bus-address mode: acknowledged, never answered.
  line.Send(Frame('S', 0));
  EXPECT_EQ(line.ReadQuiet(300), TBytes{0x06});
}

TEST(SimProtocol, HartLineNeedsThePreambleAndSendsOne) {
  TSimProcess sim({"--port-type", "hart"});
  TRawLine line(sim.Link());
  line.Send(Frame('+', 0));
  EXPECT_TRUE(line.ReadQuiet(300).empty()) << "answered a request without preamble";
  TBytes request(5, 0xFF);
  TBytes f = Frame('+', 0);
  request.insert(request.end(), f.begin(), f.end());
  line.Send(request);
  TBytes got = line.ReadQuiet(300);
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(TBytes(got.begin(), got.begin() + 5), TBytes(5, 0xFF));
  auto a = Decode(TBytes(got.begin() + 5, got.end()));
  ASSERT_TRUE(a);
  EXPECT_EQ(Text(a->Data), "OVRA-TH 000815\r\n");
}

// Reads a whole object with message `number` as the workstation does:
// offsets from 0, until the first empty packet.
TBytes ReadObject(TRawLine& line, char address, uint8_t number, size_t limit) {
  TBytes all;
  for (;;) {
    auto a = line.Exchange(address, number, Le32(static_cast<uint32_t>(all.size())));
    if (!a) ADD_FAILURE() << "no packet at offset " << all.size();
    if (!a || a->Data.empty()) return all;
    EXPECT_LE(a->Data.size(), 240u);
    all.insert(all.end(), a->Data.begin(), a->Data.end());
    if (all.size() > limit) return all;
  }
}

TEST(SimProtocol, MultiPacketReadServesDirectoryAndWholeFiles) {
  TSimProcess sim({"--scenario", WriteScenario(BusScenario)});
  TRawLine line(sim.Link());
  // Directory of kind 2: two entries of 44 bytes.
  EXPECT_EQ(line.Exchange('c', 4, Le32(2))->Data, (TBytes{2, 0}));
  TBytes dir = ReadObject(line, 'c', 5, 1000);
  ASSERT_EQ(dir.size(), 88u);
  EXPECT_EQ(dir[0] | (dir[1] << 8), 9);
  EXPECT_EQ(std::string(dir.begin() + 4, dir.begin() + 7), "big");

  // A 2 MB generated file arrives complete and in order (byte k = k mod 251).
  EXPECT_EQ(line.Exchange('c', 6, {9, 0, 1, 0})->Data, TBytes{0});
  TBytes big = ReadObject(line, 'c', 7, 3000000);
  ASSERT_EQ(big.size(), 2000000u);
  for (size_t k = 0; k < big.size(); ++k)
    if (big[k] != k % 251) FAIL() << "byte " << k;

  // Mode 0 serves the header, mode 1 the data; an unknown file is refused.
  EXPECT_EQ(line.Exchange('c', 6, {10, 0, 0, 0})->Data, TBytes{0});
  EXPECT_EQ(ReadObject(line, 'c', 7, 10), TBytes{0xaa});
  EXPECT_EQ(line.Exchange('c', 6, {10, 0, 1, 0})->Data, TBytes{0});
  EXPECT_EQ(ReadObject(line, 'c', 7, 10), (TBytes{1, 2, 3}));
  EXPECT_EQ(line.Exchange('c', 6, {77, 0, 1, 0})->Data, TBytes{1});
  // An offset beyond the end is an empty packet, not an error.
  EXPECT_TRUE(line.Exchange('c', 7, Le32(5000000))->Data.empty());
}

TEST(SimProtocol, RecordingHeaderAndRecordsFollowTheChannels) {
  TSimProcess sim({"--scenario", WriteScenario(BusScenario)});
  TRawLine line(sim.Link());
  ASSERT_EQ(line.Exchange('c', 6, {4, 0, 0, 0})->Data, TBytes{0});
  TBytes header = ReadObject(line, 'c', 7, 4000);
  ASSERT_GE(header.size(), 52u);
  EXPECT_EQ(header[0], 1);  // one channel
  EXPECT_EQ(header[1], 1);  // time stamps
  EXPECT_EQ(header[4], 3);  // three records
  EXPECT_EQ(std::string(header.begin() + 32, header.begin() + 42), "T         ");
  EXPECT_EQ(header[51], 2);  // data size
  ASSERT_EQ(line.Exchange('c', 6, {4, 0, 1, 0})->Data, TBytes{0});
  TBytes data = ReadObject(line, 'c', 7, 100);
  // Record r: u32 date + r, then i16 value (7 r) mod 101.
  TBytes expected;
  for (uint32_t r = 0; r < 3; ++r) {
    TBytes t = Le32(1000 + r);
    expected.insert(expected.end(), t.begin(), t.end());
    expected.push_back(static_cast<uint8_t>(7 * r % 101));
    expected.push_back(0);
  }
  EXPECT_EQ(data, expected);
}

// A frame fault strikes the first answer only (COUNT 1); the next one is clean.
struct TFrameFaultCase {
  const char* Kind;
  // What the first answer to message 0 looks like.
  bool (*Check)(const TBytes& request, const TBytes& got);
};

bool OneBadFrame(const TBytes& got, int field, int delta) {
  if (got.size() != 22 || Decode(got)) return false;
  TBytes fixed = got;
  fixed[static_cast<size_t>(field)] = static_cast<uint8_t>(fixed[static_cast<size_t>(field)] - delta);
  return Decode(fixed).has_value();
}

const TFrameFaultCase FrameFaults[] = {
    {"checksum", [](const TBytes&, const TBytes& g) { return OneBadFrame(g, 20, 1); }},
    {"no-etx", [](const TBytes&, const TBytes& g) { return g.size() == 22 && g[21] != 0x03; }},
    {"number",
     [](const TBytes&, const TBytes& g) {
       auto a = Decode(g);
       return a && a->Number == 1;
     }},
    {"len-short", [](const TBytes&, const TBytes& g) { return g.size() == 22 && g[1] == 17; }},
    {"len-long", [](const TBytes&, const TBytes& g) { return g.size() == 22 && g[1] == 19; }},
    {"silent", [](const TBytes&, const TBytes& g) { return g.empty(); }},
    {"echo",
     [](const TBytes& r, const TBytes& g) {
       return g.size() == r.size() + 22 && TBytes(g.begin(), g.begin() + 6) == r &&
              Decode(TBytes(g.begin() + 6, g.end()));
     }},
    {"double-echo",
     [](const TBytes& r, const TBytes& g) {
       return g.size() == 2 * r.size() + 22 && TBytes(g.begin(), g.begin() + 6) == r &&
              TBytes(g.begin() + 6, g.begin() + 12) == r;
     }},
};

class SimFrameFault : public ::testing::TestWithParam<TFrameFaultCase> {};

TEST_P(SimFrameFault, StrikesTheChosenMessageCountTimes) {
  TSimProcess sim({"--fault", std::string(GetParam().Kind) + ":0:1"});
  TRawLine line(sim.Link());
  // Another message is untouched by a fault limited to message 0.
  EXPECT_EQ(line.Exchange('+', 4, Le32(1))->Data, (TBytes{3, 0}));
  TBytes request = Frame('+', 0);
  line.Send(request);
  TBytes got = line.ReadQuiet(300);
  EXPECT_TRUE(GetParam().Check(request, got)) << "got " << got.size() << " bytes";
  EXPECT_EQ(Identity(line.Exchange('+', 0)), "OVRA-TH 000815\r\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SimFrameFault, ::testing::ValuesIn(FrameFaults),
                         [](const auto& info) {
                           std::string n = info.param.Kind;
                           std::erase(n, '-');
                           return n;
                         });

TEST(SimProtocol, StatusFaultEndsAMultiPacketRead) {
  TSimProcess sim({"--fault", "status::1"});
  TRawLine line(sim.Link());
  ASSERT_EQ(line.Exchange('+', 6, {2, 0, 1, 0})->Data, TBytes{0});
  EXPECT_EQ(line.Exchange('+', 7, Le32(0))->Data, TBytes{0xEE});
  EXPECT_TRUE(line.Exchange('+', 7, Le32(240))->Data.empty());
  // Opened again, the file reads normally.
  ASSERT_EQ(line.Exchange('+', 6, {2, 0, 1, 0})->Data, TBytes{0});
  EXPECT_EQ(line.Exchange('+', 7, Le32(0))->Data.size(), 240u);
}

TEST(SimProtocol, CutFaultClosesTheLinkAfterCountPackets) {
  TSimProcess sim({"--fault", "cut:7:2"});
  {
    TRawLine line(sim.Link());
    ASSERT_EQ(line.Exchange('+', 6, {3, 0, 1, 0})->Data, TBytes{0});
    EXPECT_EQ(line.Exchange('+', 7, Le32(0))->Data.size(), 240u);
    EXPECT_EQ(line.Exchange('+', 7, Le32(240))->Data.size(), 240u);
    line.Send(Frame('+', 7, Le32(480)));
    EXPECT_TRUE(line.Hung());
  }
  // The link comes back under the same path, without the fault.
  TRawLine again(sim.Link());
  ASSERT_EQ(again.Exchange('+', 6, {3, 0, 1, 0})->Data, TBytes{0});
  EXPECT_EQ(again.Exchange('+', 7, Le32(480))->Data.size(), 240u);
}

TEST(SimProtocol, ClientMayCloseAndReopenTheLine) {
  TSimProcess sim({});
  {
    TRawLine line(sim.Link());
    EXPECT_EQ(Identity(line.Exchange('+', 0)), "OVRA-TH 000815\r\n");
  }
  {
    TRawLine line(sim.Link());
    line.Send(TBytes{0x02, 0x05, '+'});  // the client dies in the middle of a frame
  }
  // The device forgets a frame that stalled for a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  TRawLine line(sim.Link());
  EXPECT_EQ(Identity(line.Exchange('+', 0)), "OVRA-TH 000815\r\n");
}

} // namespace
} // namespace plova::test
