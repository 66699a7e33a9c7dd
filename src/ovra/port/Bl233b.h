#pragma once
// Shared pieces of the BL233B adapter dialogue (I2C and SPI).

#include "ovra/port/AdapterRing.h"
#include "ovra/port/V24Port.h"

#include <cstdint>
#include <string>

namespace plova {

// What the I2C and SPI ports share: the line carries adapter commands, the
// device's bytes arrive one poll at a time into a receive ring, and the
// last command exchanged is kept for the traffic log.
class TOvraV24Bl233bPort : public TOvraV24Port {
public:
  bool Open(const std::string& path, int inQueueSize = 16384, int outQueueSize = 1024) override;
  // Raises "Read Buffer Overflow" when fewer bytes wait than asked for.
  int Read(uint8_t* buf, int count) override;
  // InQueueCount does the waiting (in poll) itself.
  bool WaitForInput(int timeoutMs) override;
  bool Purge(bool txAbort, bool rxAbort, bool rxClear, bool txClear) override;
  std::string TakeRecord() override;
  TOvraAdapterRing& Ring() { return FRing; }

protected:
  // Writes adapter command text to the line itself.
  int WriteText(const std::string& s);

  TOvraAdapterRing FRing;
  std::string FRecord;
};

} // namespace plova

namespace plova::bl233b {

std::string Hex2(uint8_t v);
void SleepMs(int ms);
// Waits up to ms until exactly n bytes wait on the line; reads them and
// answers the byte their first two hexadecimal digits give. Raises "Error
// reading byte from V24." otherwise.
uint8_t ReadHexAnswer(TOvraV24Port& line, int n, int ms);

} // namespace plova::bl233b
