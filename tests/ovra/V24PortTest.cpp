// The serial port on a pseudo-terminal: the test holds the master side and
// plays the device.
#include "base/Errors.h"
#include "ovra/port/V24Port.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <pty.h>
#include <string>
#include <unistd.h>

namespace plova::test {
namespace {

// Owns both ends of a pseudo-terminal: the port under test opens the slave by Path, while the test
// reads and writes the master as if it were the device.
class PtyPair {
public:
  PtyPair() {
    char name[256] = {};
    // On failure it throws, so a test never goes on with descriptors still at -1.
    if (openpty(&Master, &Slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    Path = name;
  }
  ~PtyPair() {
    CloseMaster();
    if (Slave >= 0) close(Slave);
  }
  // Resetting Master to -1 keeps the destructor from closing it a second time; closing it early
  // makes the slave side see a hang-up.
  void CloseMaster() {
    if (Master >= 0) close(Master);
    Master = -1;
  }
  // ASSERT_EQ can only appear in a void function, which is why Send returns nothing; a short write
  // fails the test at once.
  void Send(const std::string& s) const { ASSERT_EQ(write(Master, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  // Blocking reads are repeated until n bytes have arrived or read returns 0 or an error; the
  // result is cut to what came, so a shortfall shows as a shorter string.
  std::string Receive(size_t n) const {
    std::string s(n, '\0');
    size_t got = 0;
    while (got < n) {
      ssize_t r = read(Master, s.data() + got, n - got);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    s.resize(got);
    return s;
  }
  int Master = -1;
  int Slave = -1;
  std::string Path;
};

// The line data reach the other side once the port is raw; poll until they
// are all there (the kernel moves them asynchronously).
int WaitForCount(TOvraV24Port& port, int n) {
  // At most 100 waits of 10 ms, about one second in all; the final count is returned even if
  // short, so the caller's assertion shows how many arrived.
  for (int i = 0; i < 100 && port.InQueueCount() < n; ++i) port.WaitForInput(10);
  return port.InQueueCount();
}

TEST(V24Port, OpensWritesReadsAndPurges) {
  PtyPair pty;
  TOvraV24Port port;
  ASSERT_TRUE(port.Open(pty.Path));
  ASSERT_TRUE(port.Init(115200, 0));
  EXPECT_TRUE(port.InitSerial(1200, 0, 1));
  // Unlike 200 below, 250000 is accepted.
  EXPECT_TRUE(port.Init(250000, 0)) << "any rate through termios2";
  EXPECT_FALSE(port.Init(200, 0));
  // DeviceName drops the first five characters of the path, so for example "/dev/pts/3" becomes
  // "pts/3".
  EXPECT_EQ(TOvraV24Port::DeviceName(pty.Path), pty.Path.substr(5));

  // LF, CR, NUL and 0xFF are bytes a non-raw terminal could change or drop on the way.
  const uint8_t out[] = {0x02, 0x0A, 0x0D, 0x00, 0xFF};
  EXPECT_EQ(port.Write(out, 5), 5);
  EXPECT_EQ(pty.Receive(5), std::string(reinterpret_cast<const char*>(out), 5)) << "raw: no CR/LF mapping";

  // Nothing has been sent yet, so the wait runs out after 20 ms and returns false.
  EXPECT_FALSE(port.WaitForInput(20));
  // DC1 and DC3 are the XON/XOFF flow-control bytes; with CR LF they check that input reaches the
  // port unchanged.
  pty.Send(std::string("\x11\x13\r\nabc", 7));
  ASSERT_EQ(WaitForCount(port, 7), 7);
  uint8_t in[16] = {};
  EXPECT_EQ(port.Read(in, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in), 3), "\x11\x13\r") << "no XON/XOFF, no CR mapping";
  // Seven bytes arrived and three were read, leaving four.
  EXPECT_EQ(port.InQueueCount(), 4);
  EXPECT_TRUE(port.Purge(true, true, true, true));
  EXPECT_EQ(port.InQueueCount(), 0);
  // After the purge the queue is empty and Read returns 0 instead of waiting.
  EXPECT_EQ(port.Read(in, 16), 0) << "never blocks";
  port.Close();
  EXPECT_FALSE(port.IsOpen());
}

TEST(V24Port, PseudoTerminalHasNoModemLines) {
  PtyPair pty;
  TOvraV24Port port;
  ASSERT_TRUE(port.Open(pty.Path));
  // A pseudo-terminal reports no modem status, so every line getter returns an empty optional;
  // setting DTR and RTS must still not throw.
  EXPECT_FALSE(port.CtsOff().has_value());
  EXPECT_FALSE(port.DcdOff().has_value());
  EXPECT_FALSE(port.DsrOff().has_value());
  EXPECT_FALSE(port.RingOff().has_value());
  port.SetDtr(false);
  port.SetRts(true);
}

TEST(V24Port, SecondOpenerIsRefused) {
  PtyPair pty;
  TOvraV24Port first;
  TOvraV24Port second;
  ASSERT_TRUE(first.Open(pty.Path));
  // The first port holds the line exclusively, so a second open and PortAvailable both fail until
  // it closes.
  EXPECT_FALSE(second.Open(pty.Path));
  EXPECT_FALSE(TOvraV24Port::PortAvailable(pty.Path));
  first.Close();
  EXPECT_TRUE(TOvraV24Port::PortAvailable(pty.Path));
  EXPECT_TRUE(second.Open(pty.Path));
}

TEST(V24Port, MissingDevicesAndPlainFilesDoNotOpen) {
  TOvraV24Port port;
  EXPECT_FALSE(port.Open("/dev/plova-no-such-tty"));
  EXPECT_FALSE(TOvraV24Port::PortExists("/dev/plova-no-such-tty"));
  // A regular file and /dev/null both exist but are not terminals, so neither opens.
  EXPECT_FALSE(port.Open("/etc/hostname"));
  EXPECT_TRUE(TOvraV24Port::PortExists("/dev/null"));
  EXPECT_FALSE(port.Open("/dev/null")) << "not a terminal";
}

TEST(V24Port, VanishedLineIsALinkError) {
  PtyPair pty;
  TOvraV24Port port;
  ASSERT_TRUE(port.Open(pty.Path));
  ASSERT_TRUE(port.Init(9600, 0));
  // Closing the master hangs up the line under the open port.
  pty.CloseMaster();
  uint8_t b = 0;
  bool raised = false;
  // If one call throws, the calls after it never run; raised stays false only if none of the three
  // throws.
  try {
    // Whichever call first meets the hang-up raises.
    port.WaitForInput(100);
    port.InQueueCount();
    port.Read(&b, 1);
  } catch (const EOvraLinkError& e) {
    raised = true;
    EXPECT_NE(std::string(e.what()).find("Serial line lost"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(raised);
}

} // namespace
} // namespace plova::test

// The connector on a real line: a device on the far side of a
// pseudo-terminal answers one frame.
#include "PtyDevice.h"
#include "ovra/link/V24Connector.h"

namespace plova::test {
namespace {

TEST(V24ConnectorOnPty, ExchangesAFrameAndNamesTheDeviceInErrors) {
  TPtyDevice device;
  // The handler gets the bytes received so far and answers only once six are there, clearing them
  // so the next request starts fresh.
  device.Start([](std::string& pending) -> std::string {
    // Answer "+" 0 with "*" 0 "OK" once the whole request is there.
    if (pending.size() < 6) return {};
    pending.clear();
    // Answer frame: STX, length 4, address '*', number 0, "OK", checksum, ETX; the checksum is the
    // complemented low byte of 4+42+0+79+75=200, that is 0x37.
    return std::string("\x02\x04*\x00OK", 6) + static_cast<char>(~(4 + '*' + 0 + 'O' + 'K') & 0xFF) + "\x03";
  });
  TOvraV24Connector conn;
  conn.OpenPort(device.Path(), 19200);
  ASSERT_TRUE(conn.IsOpen());
  uint8_t answer[8];
  ASSERT_EQ(conn.Exchange('+', 0, 8, answer, 0, nullptr), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(answer), 2), "OK");
  // The request frame has length 2 for '+' (0x2B) and 0; its checksum is ~(2+0x2B+0) = ~0x2D =
  // 0xD2.
  EXPECT_EQ(device.Received(), std::string("\x02\x02\x2B\x00\xD2\x03", 6));

  TOvraV24Connector second;
  try {
    // The busy message names the full path.
    second.OpenPort(device.Path(), 19200);
    FAIL();
  } catch (const EOvraLinkError& e) {
    EXPECT_EQ(std::string(e.what()), "Serial Open Error " + device.Path() + ": Device or resource busy");
  }
  conn.Close();
  try {
    // The line is free now, but rate 100 fails in Init; the message names the device by
    // DeviceName, and the connector stays closed.
    second.OpenPort(device.Path(), 100);
    FAIL();
  } catch (const EOvraLinkError& e) {
    EXPECT_EQ(std::string(e.what()), "Serial Init Error " + TOvraV24Port::DeviceName(device.Path()) + ", Baudrate 100");
  }
  EXPECT_FALSE(second.IsOpen());
}

} // namespace
} // namespace plova::test
