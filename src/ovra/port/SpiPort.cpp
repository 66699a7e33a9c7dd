#include "ovra/port/SpiPort.h"

#include "base/Errors.h"
#include "ovra/port/Bl233b.h"

namespace plova {

using namespace bl233b;

bool TOvraV24SpiPort::InitSerial(int baudrate, int handshake, int parity) {
  if (!TOvraV24Port::InitSerial(baudrate, handshake, parity)) return false;
  FRing.Reset();
  // The reset and set-up go out only once the line runs at its rate: sent
  // before, they would reach the adapter garbled, and the line set-up's
  // flush may drop them.
  SleepMs(10);
  if (WriteText("X5A") != 3) return false;
  // The adapter needs this long after its reset before it takes the set-up.
  SleepMs(500);
  return WriteText("GAY8J1440") == 9;
}

uint8_t TOvraV24SpiPort::ExchangeByte(uint8_t b) {
  WriteText("Y8W" + Hex2(b));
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

} // namespace plova
