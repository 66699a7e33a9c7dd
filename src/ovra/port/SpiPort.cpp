#include "ovra/port/SpiPort.h"

#include "base/Errors.h"
#include "ovra/port/Bl233b.h"

namespace plova {

using namespace bl233b;

namespace {
int WriteText(TOvraV24Port& port, const std::string& s) {
  return port.TOvraV24Port::Write(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
}
} // namespace

bool TOvraV24SpiPort::Open(const std::string& path, int inQueueSize, int outQueueSize) {
  if (!TOvraV24Port::Open(path, inQueueSize, outQueueSize)) return false;
  FRing.Reset();
  return true;
}

bool TOvraV24SpiPort::InitSerial(int baudrate, int handshake, int parity) {
  if (!TOvraV24Port::InitSerial(baudrate, handshake, parity)) return false;
  FRing.Reset();
  // The reset and set-up go out only once the line runs at its rate: sent
  // before, they would reach the adapter garbled, and the line set-up's
  // flush may drop them.
  SleepMs(10);
  if (WriteText(*this, "X5A") != 3) return false;
  // The adapter needs this long after its reset before it takes the set-up.
  SleepMs(500);
  return WriteText(*this, "GAY8J1440") == 9;
}

uint8_t TOvraV24SpiPort::ExchangeByte(uint8_t b) {
  WriteText(*this, "Y8W" + Hex2(b));
  SleepMs(5);
  uint8_t back = ReadHexAnswer(*this, 2, 100);
  FRecord += (FRecord.empty() ? "" : " ") + Hex2(back);
  return back;
}

int TOvraV24SpiPort::Write(const uint8_t* buf, int count) {
  FRecord.clear();
  for (int i = 0; i < count; ++i) ExchangeByte(buf[i]);
  SleepMs(count * 10);
  return 2 * count;
}

int TOvraV24SpiPort::InQueueCount() {
  uint8_t b = ExchangeByte(0x00);
  FRing.Put(&b, 1);
  return FRing.Count();
}

int TOvraV24SpiPort::Read(uint8_t* buf, int count) {
  if (count <= 0) return 0;
  if (FRing.Count() < count) throw EOvraError("Read Buffer Overflow");
  return FRing.Take(buf, count);
}

bool TOvraV24SpiPort::WaitForInput(int) { return true; }

bool TOvraV24SpiPort::Purge(bool txAbort, bool rxAbort, bool rxClear, bool txClear) {
  if (rxAbort || rxClear) FRing.Reset();
  // The line carries adapter commands, not the device's bytes: dropping
  // unsent output would cut a command in half (or drop the adapter's set-up
  // just written), and leave the adapter misreading everything after it.
  (void)txAbort;
  (void)txClear;
  return TOvraV24Port::Purge(false, rxAbort, rxClear, false);
}

std::string TOvraV24SpiPort::TakeRecord() {
  std::string r;
  r.swap(FRecord);
  return r;
}

} // namespace plova
