// The connector and its ports against ovra-sim: long objects in packets,
// links cut in the middle of a transfer, and each adapter emulation.
#include "SimHarness.h"

#include "base/Errors.h"
#include "base/MainThread.h"
#include "common/Process.h"
#include "common/TestHelpers.h"
#include "ovra/link/V24Connector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plova::test {
namespace {

constexpr uint8_t kOpenFile = 6;
constexpr uint8_t kFileData = 7;
constexpr int kBigFile = 9;
constexpr int kBigSize = 2 * 1024 * 1024;

// One device alone on the line holding a large counter-filled file.
std::string BigFileScenario(int size) {
  auto path = TempDir("scenario") / "big.json";
  WriteFile(path, R"({"devices": [{"address": "+", "identity": "OVRA-BIG 00001", "files": [)"
                  R"({"number": 9, "kind": 2, "name": "big", "size": )" +
                      std::to_string(size) + R"(, "fill": "counter"}]}]})");
  return path.string();
}

// What the simulator serves for a counter-filled file: byte k = k mod 251.
TBytes CounterBytes(size_t from, size_t to) {
  TBytes b;
  b.reserve(to - from);
  for (size_t k = from; k < to; ++k) b.push_back(static_cast<uint8_t>(k % 251));
  return b;
}

// Opens the file's data in the device (u16 number, u16 mode 1).
void OpenFileData(TOvraV24Connector& conn, int file) {
  const uint8_t request[4] = {static_cast<uint8_t>(file), static_cast<uint8_t>(file >> 8), 1, 0};
  conn.ExchangeStatus('+', kOpenFile, 4, request);
}

// Unpaced pseudo-terminal: at 115200 baud the connector adds no line pauses.
struct TOpenLink {
  TSimProcess Sim;
  TOvraV24Connector Conn;
  explicit TOpenLink(std::vector<std::string> args) : Sim(std::move(args)) { Conn.OpenPort(Sim.Link(), 115200); }
};

TEST(LinkTransfer, TwoMegabyteObjectArrivesByteIdentical) {
  TOpenLink link({"--scenario", BigFileScenario(kBigSize)});
  OpenFileData(link.Conn, kBigFile);
  // Room for more than the object, so the end is the device's empty answer,
  // not the caller's limit.
  std::vector<uint8_t> buffer(kBigSize + 1000, 0xEE);
  int n = link.Conn.ReceiveMultipacketChecked('+', kFileData, 0, static_cast<int>(buffer.size()), buffer.data());
  ASSERT_EQ(n, kBigSize);
  EXPECT_EQ(link.Conn.TransferState(), TOvraV24Connector::kStateIdle);
  EXPECT_EQ(link.Conn.TransferDone(), kBigSize);
  buffer.resize(static_cast<size_t>(n));
  EXPECT_TRUE(buffer == CounterBytes(0, kBigSize)) << "the object differs from the device's file";
}

TEST(LinkTransfer, LimitBelowTheObjectFailsAtTheOverflowingPacket) {
  TOpenLink link({"--scenario", BigFileScenario(1000)});
  OpenFileData(link.Conn, kBigFile);
  std::vector<uint8_t> buffer(500);
  int n = link.Conn.ReceiveMultipacket('+', kFileData, 0, 500, buffer.data());
  // Two packets fit; the third would end at 720.
  EXPECT_EQ(n, 480);
  EXPECT_EQ(link.Conn.TransferState(), TOvraV24Connector::kStateFailed);
  EXPECT_EQ(link.Conn.LastTransferError(),
            "Multipacket Error: Received len 720, exceeds the maxlen 500. (Number: 7 Address: 43)");
}

TEST(LinkTransfer, CutLinkLeavesTheBytesSoFarAndTheReadResumesFromThem) {
  constexpr int kSize = 20000;
  for (int packets : {0, 1, 7, 40}) {
    SCOPED_TRACE("cut after " + std::to_string(packets) + " packets");
    TOpenLink link({"--scenario", BigFileScenario(kSize), "--fault", "cut:7:" + std::to_string(packets)});
    OpenFileData(link.Conn, kBigFile);
    std::vector<uint8_t> buffer(kSize, 0xEE);
    int n = link.Conn.ReceiveMultipacket('+', kFileData, 0, kSize, buffer.data());
    EXPECT_EQ(n, packets * 240);
    EXPECT_EQ(link.Conn.TransferState(), TOvraV24Connector::kStateFailed);
    EXPECT_EQ(link.Conn.TransferDone(), packets * 240);
    EXPECT_FALSE(link.Conn.LastTransferError().empty());
    EXPECT_THROW(
        link.Conn.ReceiveMultipacketChecked('+', kFileData, 0, kSize, buffer.data()), EOvraLinkError)
        << "the dead line must not look like a finished object";

    // The link path leads to the reconnected line: reopen and go on from the
    // bytes already there.
    link.Conn.Open();
    OpenFileData(link.Conn, kBigFile);
    int total = link.Conn.ReceiveMultipacketChecked('+', kFileData, n, kSize, buffer.data());
    ASSERT_EQ(total, kSize);
    EXPECT_TRUE(buffer == CounterBytes(0, kSize));
  }
}

TEST(LinkTransfer, WorkerReadReportsItsResultOnTheMainThread) {
  TMainThreadQueue queue;
  queue.Install();
  {
    TOpenLink link({"--scenario", BigFileScenario(5000), "--fault", "cut:7:3"});
    OpenFileData(link.Conn, kBigFile);
    std::vector<uint8_t> buffer(5000);
    int result = -100;
    std::vector<int> progress;
    link.Conn.OnProgress = [&](int perMille) { progress.push_back(perMille); };
    link.Conn.OnTransferDone = [&](int r) { result = r; };
    link.Conn.StartReceiveMultipacket('+', kFileData, 0, 5000, buffer.data());
    for (int i = 0; i < 400 && result == -100; ++i) queue.WaitAndDrain(50);
    // The retries of the worker meet a line that is gone: the bytes so far.
    EXPECT_EQ(result, 720);
    EXPECT_FALSE(link.Conn.IsTransferActive());
    EXPECT_EQ(link.Conn.TransferState(), TOvraV24Connector::kStateFailed);
    EXPECT_EQ(progress, (std::vector<int>{48, 96, 144}));
    buffer.resize(720);
    EXPECT_TRUE(buffer == CounterBytes(0, 720));
  }
  SetMainThreadPoster(nullptr);
}

#ifdef PLOVA_CLI_PATH
// Each adapter the connector can create, through "plova-cli link": the
// identity must come through the adapter's command language unchanged.
TEST(LinkAdapters, IdentityThroughEachAdapterEmulation) {
  const std::string identityHex = "4f5652412d5448203030303831350d0a\n";  // "OVRA-TH 000815\r\n"
  struct TCase {
    const char* Type;
    std::vector<std::string> Route;
  } cases[] = {
      {"can", {"--baud", "115200"}},
      {"can-bracket", {"--baud", "115200"}},
      // The address on the command line after the type: it still reaches the port.
      {"i2c", {"--baud", "57600", "--i2c-address", "0x48"}},
      {"spi", {"--baud", "57600"}},
  };
  for (const auto& c : cases) {
    TSimProcess sim({"--port-type", c.Type});
    std::vector<std::string> args{"link", "--port", sim.Link(), "--port-type", c.Type};
    args.insert(args.end(), c.Route.begin(), c.Route.end());
    for (const char* a : {"exchange", "--number", "0"}) args.push_back(a);
    auto r = RunProcess(PLOVA_CLI_PATH, args);
    EXPECT_EQ(r.ExitCode, 0) << c.Type << ": " << r.Err;
    EXPECT_EQ(r.Out, identityHex) << c.Type;
  }
}

TEST(LinkAdapters, I2cDeviceAtAnotherAddressStaysSilent) {
  TSimProcess sim({"--port-type", "i2c", "--i2c-address", "0x50"});
  auto r = RunProcess(PLOVA_CLI_PATH, {"link", "--port", sim.Link(), "--port-type", "i2c", "--i2c-address", "0x48",
                                       "--baud", "57600", "exchange", "--number", "0"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("Error reading byte from V24."), std::string::npos) << r.Err;
}
#endif

// Through the connector directly: a multi-packet read over an adapter, so
// the rings and the block reads meet answers longer than one bus frame.
TEST(LinkAdapters, MultipacketReadThroughCanAdapters) {
  for (auto [type, portType] : {std::pair{"can", TOvraV24Connector::kPortCanLawicel},
                                std::pair{"can-bracket", TOvraV24Connector::kPortCanSimulation}}) {
    SCOPED_TRACE(type);
    TSimProcess sim({"--scenario", BigFileScenario(500), "--port-type", type});
    TOvraV24Connector conn;
    conn.SetPortType(portType);
    conn.SetCanBitrateIndex(5);
    conn.OpenPort(sim.Link(), 115200);
    OpenFileData(conn, kBigFile);
    std::vector<uint8_t> buffer(500);
    EXPECT_EQ(conn.ReceiveMultipacketChecked('+', kFileData, 0, 500, buffer.data(), 500), 500);
    EXPECT_TRUE(buffer == CounterBytes(0, 500));
  }
}

} // namespace
} // namespace plova::test
