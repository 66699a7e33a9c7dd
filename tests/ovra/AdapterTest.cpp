// The CAN, I2C and SPI adapters over a pseudo-terminal; the test plays the
// adapter and the device behind it.
#include "PtyDevice.h"

#include "base/Errors.h"
#include "ovra/link/V24Connector.h"
#include "ovra/port/AdapterRing.h"
#include "ovra/port/CanLawicelPort.h"
#include "ovra/port/CanSimulationPort.h"
#include "ovra/port/I2CPort.h"
#include "ovra/port/SpiPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace plova::test {
namespace {

std::string Text(const uint8_t* p, int n) { return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)); }

// Polls the port until it reports n bytes (the line moves bytes
// asynchronously) or a second has passed.
// Both wait up to five seconds: the pty device's thread may be slow to run
// while sanitizer builds of other tests load the machine.
int WaitForRing(TOvraV24Port& port, int n) {
  int count = 0;
  for (int i = 0; i < 500 && (count = port.InQueueCount()) < n; ++i) port.WaitForInput(10);
  return count;
}

bool WaitReceived(TPtyDevice& device, const std::string& part) {
  for (int i = 0; i < 500; ++i) {
    if (device.Received().find(part) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(AdapterRing, CountsAcrossTheWrapAndRefusesOverflow) {
  TOvraAdapterRing ring;
  ring.SetPositions(1020);
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ring.Put(data, 8);
  EXPECT_EQ(ring.Count(), 8);
  uint8_t out[8];
  EXPECT_EQ(ring.Take(out, 8), 8);
  EXPECT_EQ(out[7], 8);
  std::vector<uint8_t> big(1023, 0);
  ring.Put(big.data(), 1023);
  EXPECT_EQ(ErrorOf([&] { ring.Put(data, 1); }), "Read Buffer Overflow");
  EXPECT_EQ(ring.Count(), 1023);
}

// A LAWICEL adapter: set-up commands answer CR, frames answer "z" CR, and
// the device acknowledges every frame with an empty frame from id 1.
std::string LawicelAdapter(std::string& pending) {
  std::string answer;
  for (std::string cmd; !(cmd = TakeUntil(pending, '\r')).empty();) {
    if (cmd == "\r") answer += "\r";
    else if (cmd[0] == 't' || cmd[0] == 'T') answer += "z\r" + std::string(cmd.size() > 5 ? "t0010\r" : "");
    else answer += "\r";
  }
  return answer;
}

class LawicelTest : public ::testing::Test {
protected:
  void SetUp() override {
    Device.Start(LawicelAdapter);
    ASSERT_TRUE(Port.Open(Device.Path()));
    ASSERT_TRUE(Port.Init(115200, 0));
  }
  TPtyDevice Device;
  TOvraV24CanLawicelPort Port;
};

TEST_F(LawicelTest, SetsUpTheAdapterAndSplitsWritesIntoFrames) {
  EXPECT_NE(Device.Received().find("C\rS5\rO\r"), std::string::npos) << Device.Received();
  std::vector<uint8_t> data(20);
  for (int i = 0; i < 20; ++i) data[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + i);
  EXPECT_EQ(Port.Write(data.data(), 20), 20);
  std::string sent = Device.Received();
  EXPECT_NE(sent.find("t0008a0a1a2a3a4a5a6a7\r"), std::string::npos) << sent;
  EXPECT_NE(sent.find("t0008a8a9aaabacadaeaf\r"), std::string::npos);
  EXPECT_NE(sent.find("t0004b0b1b2b3\r"), std::string::npos);
  EXPECT_EQ(Port.LastFrameText(), "[S4:0000:b0b1b2b3]");
  EXPECT_EQ(Port.LastFrameText(), "");

  Port.SetTransmitId(TOvraV24CanPort::kExtendedId | 0x1ABCDEF);
  EXPECT_EQ(Port.Write(data.data(), 0), 0);
  EXPECT_NE(Device.Received().find("T01ABCDEF0\r"), std::string::npos);
}

TEST_F(LawicelTest, ReceivedFramesFillTheRing) {
  // Another sender (id 5) is ignored, an empty frame adds nothing, hex
  // digits come in either case, and each data frame is acknowledged.
  Device.Send("t0052aabb\rt0010\rt0013AaBbcC\r");
  ASSERT_EQ(WaitForRing(Port, 3), 3);
  uint8_t buf[8];
  EXPECT_EQ(Port.Read(buf, 8), 3);
  EXPECT_EQ(Text(buf, 3), "\xAA\xBB\xCC");
  EXPECT_NE(Port.TakeRecord().find("T:t0000\n"), std::string::npos);
  EXPECT_TRUE(WaitReceived(Device, "t0000\r"));
}

TEST_F(LawicelTest, MalformedFramesRaiseClearErrors) {
  Port.SetHandshake(false);
  struct {
    const char* Frame;
    const char* Message;
  } cases[] = {
      {"t0019001122334455667788\r", "Illegal Size received"},
      {"t00130102\r", "Illegal Size received"},
      {"t001\r", "Illegal Size received"},
      {"t0g12aabb\r", "HexCharToInt: g ist no valid Hexchar"},
  };
  for (auto& c : cases) {
    Port.Purge(true, true, true, true);
    Device.Send(c.Frame);
    std::string error = ErrorOf([&] { WaitForRing(Port, 1); });
    EXPECT_EQ(error, c.Message) << c.Frame;
  }
  // 128 full frames are one frame more than the ring holds.
  Port.Purge(true, true, true, true);
  std::string many;
  for (int i = 0; i < 128; ++i) many += "t00180102030405060708\r";
  Device.Send(many);
  EXPECT_EQ(ErrorOf([&] { WaitForRing(Port, 1024); }), "Read Buffer Overflow");
}

// A bracket bridge device: acknowledges each frame with an empty frame.
std::string BracketDevice(std::string& pending) {
  std::string answer;
  while (!TakeUntil(pending, ']').empty()) answer += "[S0:0001]";
  return answer;
}

TEST(CanSimulationPort, WritesBracketFramesAndReadsEitherCase) {
  TPtyDevice device;
  device.Start(BracketDevice);
  TOvraV24CanSimulationPort port;
  ASSERT_TRUE(port.Open(device.Path()));
  ASSERT_TRUE(port.Init(115200, 0));
  const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 0xFE, 0xFF};
  EXPECT_EQ(port.Write(data, 10), 10);
  EXPECT_EQ(device.Received(), "[S8:0000:0001020304050607][S2:0000:feff]");
  EXPECT_EQ(port.LastFrameText(), "[S2:0000:feff]");
  EXPECT_EQ(TOvraV24CanSimulationPort::FrameText(true, 0x2ABCDEF1, {}), "[E0:0abcdef1]");

  device.Send("[S2:0005:0102] [S3:0001:aB Cd eF]");
  ASSERT_EQ(WaitForRing(port, 3), 3);
  uint8_t buf[4];
  EXPECT_EQ(ErrorOf([&] { port.Read(buf, 4); }), "Read Buffer Overflow");
  EXPECT_EQ(port.Read(buf, 3), 3);
  EXPECT_EQ(Text(buf, 3), "\xAB\xCD\xEF");
  EXPECT_TRUE(WaitReceived(device, "[S0:0000]")) << "data frames are acknowledged";
}

TEST(CanSimulationPort, MalformedFramesRaiseClearErrors) {
  TPtyDevice device;
  device.Start(nullptr);
  TOvraV24CanSimulationPort port;
  ASSERT_TRUE(port.Open(device.Path()));
  ASSERT_TRUE(port.Init(115200, 0));
  port.SetHandshake(false);
  struct {
    const char* Frame;
    const char* Message;
  } cases[] = {
      {"[X1:0001:01]", "No S received"},
      {"[S9:0001:010203040506070809]", "Illegal Size received"},
      {"[Sx:0001:01]", "Illegal Size received"},
      {"[S1-0001:01]", "No : received"},
      {"[S1:0001-01]", "No : received"},
      {"[S3:0001:0102]", "Illegal Size received"},
      {"[S2:01]", "Illegal Size received"},
      {"[E1:0001:01]", "Illegal Size received"},
      {"[S1:0001:0102]", "Illegal Size received"},
  };
  for (auto& c : cases) {
    port.Purge(true, true, true, true);
    device.Send(c.Frame);
    EXPECT_EQ(ErrorOf([&] { WaitForRing(port, 1); }), c.Message) << c.Frame;
  }
  port.Purge(true, true, true, true);
  std::string many;
  for (int i = 0; i < 128; ++i) many += "[S8:0001:0102030405060708]";
  device.Send(many);
  EXPECT_EQ(ErrorOf([&] { WaitForRing(port, 1024); }), "Read Buffer Overflow");
}

TEST(CanSimulationPort, ConnectorRaisesAdapterErrorsAsLinkErrors) {
  TPtyDevice device;
  // Acknowledge the request's frames, then answer with a frame that claims
  // more data than it carries.
  device.Start([](std::string& pending) {
    std::string answer;
    while (!TakeUntil(pending, ']').empty()) answer += "[S0:0001]";
    if (answer.size() == 9 * 1) answer += "[S4:0001:0203]";
    return answer;
  });
  TOvraV24Connector conn;
  conn.SetPortType(TOvraV24Connector::kPortCanSimulation);
  conn.OpenPort(device.Path(), 115200);
  conn.SetByteTimeout(300);
  uint8_t answer[8];
  try {
    conn.Exchange('+', 1, 8, answer, 0, nullptr);
    FAIL();
  } catch (const EOvraLinkError& e) {
    EXPECT_STREQ(e.what(), "Illegal Size received");
  }
}

TEST(I2CPort, FramesBytesAsAdapterCommands) {
  TPtyDevice device;
  device.Start([](std::string& pending) {
    std::string answer;
    for (std::string cmd; !(cmd = TakeUntil(pending, 'P')).empty();)
      if (cmd.find("S9101P") != std::string::npos) answer += "a5\r";
    return answer;
  });
  TOvraV24I2CPort port;
  port.SetAddress(0x48);
  ASSERT_TRUE(port.Open(device.Path()));
  ASSERT_TRUE(port.Init(57600, 0));
  const uint8_t data[2] = {0x02, 0xFE};
  EXPECT_EQ(port.Write(data, 2), 8) << "the line write's count";
  EXPECT_EQ(port.TakeRecord(), "S9002FEP");
  EXPECT_EQ(port.InQueueCount(), 1);
  EXPECT_EQ(port.InQueueCount(), 2);
  uint8_t buf[3];
  EXPECT_EQ(ErrorOf([&] { port.Read(buf, 3); }), "Read Buffer Overflow");
  EXPECT_EQ(port.Read(buf, 2), 2);
  EXPECT_EQ(buf[0], 0xA5);
  EXPECT_EQ(port.TakeRecord(), " A5 A5");
  std::string sent = device.Received();
  EXPECT_EQ(sent.substr(0, 10), "G3S9002FEP");

  device.Stop();
  device.Start(nullptr);
  EXPECT_EQ(ErrorOf([&] { port.InQueueCount(); }), "Error reading byte from V24.");
}

TEST(SpiPort, ClocksEveryByteThroughTheAdapter) {
  TPtyDevice device;
  uint8_t next = 0x3C;
  device.Start([&](std::string& pending) {
    std::string answer;
    for (size_t at; (at = pending.find("Y8W")) != std::string::npos && pending.size() >= at + 5;) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", next++);
      answer += hex;
      pending.erase(0, at + 5);
    }
    return answer;
  });
  TOvraV24SpiPort port;
  ASSERT_TRUE(port.Open(device.Path()));
  ASSERT_TRUE(port.Init(57600, 0));
  const uint8_t data[2] = {0x01, 0xAB};
  EXPECT_EQ(port.Write(data, 2), 4);
  EXPECT_EQ(port.TakeRecord(), "3C 3D");
  EXPECT_EQ(port.InQueueCount(), 1);
  uint8_t b = 0;
  EXPECT_EQ(port.Read(&b, 1), 1);
  EXPECT_EQ(b, 0x3E);
  EXPECT_EQ(device.Received(), "X5AGAY8J1440Y8W01Y8WABY8W00");
}

// The BL233B set-up goes out once the line runs at its rate, and the purge
// that starts every exchange leaves the output alone: flushing it can drop
// the set-up the adapter has not taken yet (a pseudo-terminal drops what
// still sits in its flip buffer, a UART what it has not sent). The window is
// microseconds wide, so this checks the order and the purge's reach; the
// adapter runs against ovra-sim meet the race itself.
TEST(Bl233bPorts, SetUpSurvivesThePurgeBeforeTheFirstExchange) {
  struct TCase {
    const char* Name;
    std::unique_ptr<TOvraV24Port> Port;
    const char* SetUp;
  };
  TCase cases[] = {{"i2c", std::make_unique<TOvraV24I2CPort>(), "G3"},
                   {"spi", std::make_unique<TOvraV24SpiPort>(), "X5AGAY8J1440"}};
  for (auto& c : cases) {
    TPtyDevice device;
    ASSERT_TRUE(c.Port->Open(device.Path())) << c.Name;
    EXPECT_EQ(device.Received(), "") << c.Name << ": nothing before the line settings";
    ASSERT_TRUE(c.Port->Init(57600, 0)) << c.Name;
    c.Port->Purge(true, true, true, true);
    device.Start(nullptr);
    for (int i = 0; i < 100 && device.Received().size() < std::string(c.SetUp).size(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(device.Received(), c.SetUp) << c.Name;
    device.Stop();
  }
}

// The address given after the port type still reaches the I2C port.
TEST(Bl233bPorts, ConnectorHandsTheAddressToTheCurrentPort) {
  TOvraV24Connector conn;
  conn.SetPortType(TOvraV24Connector::kPortI2C);
  conn.SetI2CAddress(0x48);
  auto* port = dynamic_cast<TOvraV24I2CPort*>(conn.Port());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->WriteAddress(), 0x90);
  conn.SetPortType(TOvraV24Connector::kPortCanLawicel);
  conn.SetCanBitrateIndex(3);
  auto* can = dynamic_cast<TOvraV24CanLawicelPort*>(conn.Port());
  ASSERT_NE(can, nullptr);
  EXPECT_EQ(can->BitrateIndex(), 3);
}

} // namespace
} // namespace plova::test
