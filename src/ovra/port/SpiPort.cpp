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
  SleepMs(10);
  WriteText(*this, "X5A");
  // The adapter needs this long after its reset before it takes the set-up.
  SleepMs(500);
  WriteText(*this, "GAY8J1440");
  return true;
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
  return TOvraV24Port::Purge(txAbort, rxAbort, rxClear, txClear);
}

std::string TOvraV24SpiPort::TakeRecord() {
  std::string r;
  r.swap(FRecord);
  return r;
}

} // namespace plova
