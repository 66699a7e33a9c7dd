// The adapter emulations: the workstation speaks the adapter's command
// language, and message 0 must come through it.
#include "SimHarness.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

const std::string IdentityAnswer = "OVRA-TH 000815\r\n";

std::string Hex(const TBytes& b, bool upper) {
  std::string s;
  char buf[3];
  for (uint8_t x : b) {
    std::snprintf(buf, sizeof buf, upper ? "%02X" : "%02x", x);
    s += buf;
  }
  return s;
}

TBytes FromHex(const std::string& s) {
  TBytes out;
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return out;
}

// --- LAWICEL -------------------------------------------------------------

std::string LawicelFrame(int id, const TBytes& data) {
  char head[8];
  std::snprintf(head, sizeof head, "t%03X%zu", id, data.size());
  return head + Hex(data, false) + "\r";
}

TEST(SimAdapter, LawicelSetUpAndExchange) {
  TSimProcess sim({"--port-type", "can"});
  TRawLine line(sim.Link());
  // Bare CRs are swallowed; a frame on a closed channel is refused with BEL.
  line.Send("\r\r\r");
  EXPECT_TRUE(line.ReadQuiet(200).empty());
  line.Send(LawicelFrame(0, {1}));
  EXPECT_EQ(Text(line.ReadQuiet()), "\a");
  for (const char* cmd : {"C\r", "S5\r", "O\r"}) {
    line.Send(cmd);
    EXPECT_EQ(Text(line.ReadQuiet()), "\r") << cmd;
  }
  line.Send("S5\r");  // the bit rate cannot change while the channel is open
  EXPECT_EQ(Text(line.ReadQuiet()), "\a");

  // The request in frames of at most 8 bytes; each one is acknowledged by the
  // adapter ("z") and by the device (an empty frame from identifier 1).
  TBytes request = Frame('+', 0, Bytes("i"));
  TBytes first(request.begin(), request.begin() + 4), second(request.begin() + 4, request.end());
  line.Send(LawicelFrame(0, first));
  EXPECT_EQ(Text(line.ReadQuiet()), "z\rt0010\r");
  line.Send(LawicelFrame(0, second));
  std::string got = Text(line.ReadQuiet());
  ASSERT_EQ(got.substr(0, 7), "z\rt0010");
  // The answer follows frame by frame, each after the workstation's empty frame.
  TBytes answer;
  std::string pending = got.substr(8);
  for (int frames = 0; frames < 10 && answer.size() < 22; ++frames) {
    ASSERT_GE(pending.size(), 6u) << "frame " << frames;
    EXPECT_EQ(pending.substr(0, 4), "t001");
    size_t n = static_cast<size_t>(pending[4] - '0');
    TBytes part = FromHex(pending.substr(5, 2 * n));
    answer.insert(answer.end(), part.begin(), part.end());
    EXPECT_EQ(pending.substr(5 + 2 * n), "\r");
    line.Send(LawicelFrame(0, {}));
    pending = Text(line.ReadQuiet());
    if (answer.size() < 22) {
      ASSERT_EQ(pending.substr(0, 2), "z\r");
      pending = pending.substr(2);
    }
  }
  auto a = Decode(answer);
  ASSERT_TRUE(a);
  EXPECT_EQ(Text(a->Data), IdentityAnswer);
  // Frames from other identifiers are not for the device.
  line.Send(LawicelFrame(5, Frame('+', 0)));
  EXPECT_EQ(Text(line.ReadQuiet()), "z\r");
}

// --- Bracket bridge ------------------------------------------------------

std::string BracketFrame(int id, const TBytes& data) {
  char head[16];
  std::snprintf(head, sizeof head, "[S%zu:%04x", data.size(), id);
  return head + (data.empty() ? "" : ":" + Hex(data, false)) + "]";
}

TEST(SimAdapter, BracketBridgeExchange) {
  TSimProcess sim({"--port-type", "can-bracket"});
  TRawLine line(sim.Link());
  TBytes request = Frame('+', 0);
  line.Send(BracketFrame(0, request));
  std::string got = Text(line.ReadQuiet());
  ASSERT_EQ(got.substr(0, 9), "[S0:0001]");
  TBytes answer;
  std::string pending = got.substr(9);
  for (int frames = 0; frames < 10 && answer.size() < 22; ++frames) {
    ASSERT_GE(pending.size(), 9u);
    EXPECT_EQ(pending.substr(0, 2), "[S");
    size_t n = static_cast<size_t>(pending[2] - '0');
    EXPECT_EQ(pending.substr(3, 6), ":0001:");
    TBytes part = FromHex(pending.substr(9, 2 * n));
    answer.insert(answer.end(), part.begin(), part.end());
    EXPECT_EQ(pending.substr(9 + 2 * n), "]");
    line.Send(BracketFrame(0, {}));
    pending = Text(line.ReadQuiet());
  }
  EXPECT_TRUE(pending.empty());
  auto a = Decode(answer);
  ASSERT_TRUE(a);
  EXPECT_EQ(Text(a->Data), IdentityAnswer);
}

// --- BL233B I2C ----------------------------------------------------------

TBytes I2cReadAnswer(TRawLine& line, const char* readCommand, size_t count) {
  TBytes answer;
  for (size_t i = 0; i < count; ++i) {
    line.Send(readCommand);
    std::string r = Text(line.Read(3, 1000));
    if (r.size() != 3 || r[2] != '\r') {
      ADD_FAILURE() << "read " << i << " answered \"" << r << "\"";
      break;
    }
    answer.push_back(FromHex(r.substr(0, 2))[0]);
  }
  return answer;
}

TEST(SimAdapter, I2cNeedsBusSelectAndItsAddress) {
  TSimProcess sim({"--port-type", "i2c", "--i2c-address", "0x48"});
  TRawLine line(sim.Link());
  std::string write = "S90" + Hex(Frame('+', 0), true) + "P";
  // Before "G3" the device's bus is not selected: nothing answers.
  line.Send(write);
  line.Send("S9101P");
  EXPECT_TRUE(line.ReadQuiet(200).empty());
  line.Send("G3");
  EXPECT_TRUE(line.ReadQuiet(100).empty());
  line.Send(write);
  auto a = Decode(I2cReadAnswer(line, "S9101P", 22));
  ASSERT_TRUE(a);
  EXPECT_EQ(Text(a->Data), IdentityAnswer);
  // Nothing left to say reads as the idle bus; another address stays mute.
  EXPECT_EQ(I2cReadAnswer(line, "S9101P", 1), TBytes{0xFF});
  line.Send("S92" + Hex(Frame('+', 0), true) + "P");
  line.Send("S9301P");
  EXPECT_TRUE(line.ReadQuiet(200).empty());
}

// --- BL233B SPI ----------------------------------------------------------

TEST(SimAdapter, SpiSetUpAndExchange) {
  TSimProcess sim({"--port-type", "spi"});
  TRawLine line(sim.Link());
  line.Send("Y8W02");
  EXPECT_TRUE(line.ReadQuiet(200).empty()) << "exchanged before the set-up";
  line.Send("X5A");
  line.Send("GAY8J1440");
  EXPECT_TRUE(line.ReadQuiet(100).empty());
  // Every byte written clocks one back: 0xFF while the device listens.
  for (uint8_t b : Frame('+', 0)) {
    line.Send("Y8W" + Hex({b}, true));
    EXPECT_EQ(Text(line.Read(2, 1000)), "FF");
  }
  TBytes answer;
  for (int i = 0; i < 22; ++i) {
    line.Send("Y8W00");
    answer.push_back(FromHex(Text(line.Read(2, 1000)))[0]);
  }
  auto a = Decode(answer);
  ASSERT_TRUE(a);
  EXPECT_EQ(Text(a->Data), IdentityAnswer);
}

} // namespace
} // namespace plova::test
