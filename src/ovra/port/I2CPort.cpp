#include "ovra/port/I2CPort.h"

#include "base/Errors.h"
#include "ovra/port/Bl233b.h"

namespace plova {

using namespace bl233b;

bool TOvraV24I2CPort::InitSerial(int baudrate, int handshake, int parity) {
  if (!TOvraV24Port::InitSerial(baudrate, handshake, parity)) return false;
  FRing.Reset();
  // Sent only once the line runs at its rate: a command sent before would
  // reach the adapter garbled, and the line set-up's flush may drop it.
  // Bus 3 of the adapter runs at 3.3 V, as the sensors do.
  return WriteText("G3") == 2;
}

int TOvraV24I2CPort::Write(const uint8_t* buf, int count) {
  std::string cmd = "S" + Hex2(static_cast<uint8_t>(FWriteAddress));
  for (int i = 0; i < count; ++i) cmd += Hex2(buf[i]);
  cmd += "P";
  FRecord = cmd;
  int n = WriteText(cmd);
  // The adapter clocks about one byte per 4 ms onto the bus.
  SleepMs(count * 4);
  return n;
}

int TOvraV24I2CPort::InQueueCount() {
  WriteText("S" + Hex2(static_cast<uint8_t>(FWriteAddress + 1)) + "01P");
  uint8_t b = ReadHexAnswer(*this, 3, 100);
  FRecord += " " + Hex2(b);
  FRing.Put(&b, 1);
  return FRing.Count();
}

} // namespace plova
