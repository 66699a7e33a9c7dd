#pragma once
// I2C through a BL233B adapter: each write becomes one "S<addr><bytes>P"
// command; each poll for input reads one byte from the sensor into the
// receive ring. The adapter's line runs at 57600 baud.

#include "ovra/port/Bl233b.h"

namespace plova {

class TOvraV24I2CPort : public TOvraV24Bl233bPort {
public:
  // The line settings, then the adapter's bus selection.
  bool InitSerial(int baudrate, int handshake, int parity) override;
  int Write(const uint8_t* buf, int count) override;
  // Fetches one byte from the sensor, then answers the ring's count.
  int InQueueCount() override;

  // The 7-bit address; the adapter commands carry it × 2 (write) and × 2 + 1 (read).
  void SetAddress(int address7) { FWriteAddress = (address7 * 2) & 0xFF; }
  int WriteAddress() const { return FWriteAddress; }

private:
  int FWriteAddress = 0;
};

} // namespace plova
