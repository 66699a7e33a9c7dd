#include "ovra/port/I2CPort.h"

#include "base/Errors.h"
#include "ovra/port/Bl233b.h"

namespace plova {

using namespace bl233b;

namespace {
int WriteText(TOvraV24Port& port, const std::string& s) {
  return port.TOvraV24Port::Write(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
}
} // namespace

bool TOvraV24I2CPort::Open(const std::string& path, int inQueueSize, int outQueueSize) {
  if (!TOvraV24Port::Open(path, inQueueSize, outQueueSize)) return false;
  FRing.Reset();
  return true;
}

bool TOvraV24I2CPort::InitSerial(int baudrate, int handshake, int parity) {
  if (!TOvraV24Port::InitSerial(baudrate, handshake, parity)) return false;
  FRing.Reset();
  // Sent only once the line runs at its rate: a command sent before would
  // reach the adapter garbled, and the line set-up's flush may drop it.
  // Bus 3 of the adapter runs at 3.3 V, as the sensors do.
  return WriteText(*this, "G3") == 2;
}

int TOvraV24I2CPort::Write(const uint8_t* buf, int count) {
  std::string cmd = "S" + Hex2(static_cast<uint8_t>(FWriteAddress));
  for (int i = 0; i < count; ++i) cmd += Hex2(buf[i]);
  cmd += "P";
  FRecord = cmd;
  int n = WriteText(*this, cmd);
  // The adapter clocks about one byte per 4 ms onto the bus.
  SleepMs(count * 4);
  return n;
}

int TOvraV24I2CPort::InQueueCount() {
  WriteText(*this, "S" + Hex2(static_cast<uint8_t>(FWriteAddress + 1)) + "01P");
  uint8_t b = ReadHexAnswer(*this, 3, 100);
  FRecord += " " + Hex2(b);
  FRing.Put(&b, 1);
  return FRing.Count();
}

int TOvraV24I2CPort::Read(uint8_t* buf, int count) {
  if (count <= 0) return 0;
  if (FRing.Count() < count) throw EOvraError("Read Buffer Overflow");
  return FRing.Take(buf, count);
}

bool TOvraV24I2CPort::WaitForInput(int) { return true; }

bool TOvraV24I2CPort::Purge(bool txAbort, bool rxAbort, bool rxClear, bool txClear) {
  if (rxAbort || rxClear) FRing.Reset();
  // The line carries adapter commands, not the device's bytes: dropping
  // unsent output would cut a command in half (or drop the adapter's set-up
  // just written), and leave the adapter misreading everything after it.
  (void)txAbort;
  (void)txClear;
  return TOvraV24Port::Purge(false, rxAbort, rxClear, false);
}

std::string TOvraV24I2CPort::TakeRecord() {
  std::string r;
  r.swap(FRecord);
  return r;
}

} // namespace plova
