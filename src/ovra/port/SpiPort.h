#pragma once
// SPI through a BL233B adapter: every byte sent clocks one back. Writes drop
// what comes back; each poll for input clocks out a 0x00 and keeps the byte
// that comes back in the receive ring.

#include "ovra/port/AdapterRing.h"
#include "ovra/port/V24Port.h"

namespace plova {

class TOvraV24SpiPort : public TOvraV24Port {
public:
  bool Open(const std::string& path, int inQueueSize = 16384, int outQueueSize = 1024) override;
  // The line settings, then the adapter's reset and SPI set-up.
  bool InitSerial(int baudrate, int handshake, int parity) override;
  // Answers 2 × count (two hexadecimal digits per byte on the line).
  int Write(const uint8_t* buf, int count) override;
  int InQueueCount() override;
  // Raises "Read Buffer Overflow" when fewer bytes wait than asked for.
  int Read(uint8_t* buf, int count) override;
  bool WaitForInput(int timeoutMs) override;
  bool Purge(bool txAbort, bool rxAbort, bool rxClear, bool txClear) override;
  std::string TakeRecord() override;
  TOvraAdapterRing& Ring() { return FRing; }

private:
  uint8_t ExchangeByte(uint8_t b);

  TOvraAdapterRing FRing;
  std::string FRecord;
};

} // namespace plova
