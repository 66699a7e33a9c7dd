// The port list from a sysfs-shaped tree and the named extra ports.
#include "common/TestHelpers.h"
#include "ovra/port/PortList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace plova::test {
namespace {

namespace fs = std::filesystem;

// The lambda builds the sysfs shape for one tty: class/tty/<name>/device links to a directory
// under devices, whose driver link points at a driver directory, and class/tty/<name>/type holds
// the type number.
TEST(PortList, ListsTtysWithDevicesAndNamedPaths) {
  fs::path root = TempDir("sys");
  fs::path devices = root / "devices";
  fs::path tty = root / "class" / "tty";
  fs::create_directories(tty);
  auto addDevice = [&](const std::string& name, const std::string& devicePath, const std::string& driver,
                       const std::string& type) {
    fs::create_directories(devices / devicePath);
    fs::create_directories(devices / "drivers" / driver);
    fs::create_directory_symlink(devices / "drivers" / driver, devices / devicePath / "driver");
    fs::create_directories(tty / name);
    fs::create_directory_symlink(devices / devicePath, tty / name / "device");
    std::ofstream(tty / name / "type") << type << "\n";
  };
  // Three ttys get devices: one on a USB path and two serial8250 ports with type 4 and type 0. The
  // expected list keeps ttyS0 (type 4) and drops ttyS1 (type 0).
  addDevice("ttyUSB0", "pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0", "ftdi_sio", "0");
  addDevice("ttyS0", "platform/serial8250/port0", "serial8250", "4");
  addDevice("ttyS1", "platform/serial8250/port1", "serial8250", "0");
  fs::create_directories(tty / "tty1");  // a virtual console: no device

  // /tmp/ttyA is named both here and in the Scan argument, and /dev/ttyUSB0 is already found in
  // the tree. The expected list holds each path once: tree ports, then the argument's extras, then
  // the environment's.
  setenv("PLOVA_EXTRA_PORTS", "/dev/pts/7: /tmp/ttyA", 1);
  auto ports = TOvraPortList::Scan("/tmp/ttyA:/dev/ttyUSB0", tty);
  // Unset at once so the variable cannot reach other tests in the same process.
  unsetenv("PLOVA_EXTRA_PORTS");

  ASSERT_EQ(ports.size(), 4u);
  EXPECT_EQ(ports[0].Path, "/dev/ttyS0");
  EXPECT_FALSE(ports[0].Usb);
  EXPECT_EQ(ports[1].Path, "/dev/ttyUSB0");
  EXPECT_TRUE(ports[1].Usb);
  EXPECT_EQ(ports[2].Path, "/tmp/ttyA");
  EXPECT_TRUE(ports[2].Extra);
  EXPECT_EQ(ports[3].Path, "/dev/pts/7");
  // An extra port's Name is its path without the leading /dev/.
  EXPECT_EQ(ports[3].Name, "pts/7");
}

} // namespace
} // namespace plova::test
