#pragma once
// SPI through a BL233B adapter: every byte sent clocks one back. Writes drop
// what comes back; each poll for input clocks out a 0x00 and keeps the byte
// that comes back in the receive ring.

#include "ovra/port/Bl233b.h"

namespace plova {

class TOvraV24SpiPort : public TOvraV24Bl233bPort {
public:
  // The line settings, then the adapter's reset and SPI set-up.
  bool InitSerial(int baudrate, int handshake, int parity) override;
  // Answers 2 × count (two hexadecimal digits per byte on the line).
  int Write(const uint8_t* buf, int count) override;
  int InQueueCount() override;

private:
  uint8_t ExchangeByte(uint8_t b);
};

} // namespace plova
