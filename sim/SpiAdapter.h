#pragma once
// A BL233B adapter driving an SPI bus. Set-up: "X5A" (reset), "GA" (select
// the SPI bus), "Y8" (chip select), "J" with four mode digits; every
// "W<hex pair>" then clocks one byte into the device and answers the byte
// clocked back as two upper-case hexadecimal digits. Before the set-up the
// adapter stays mute. A device with nothing to say clocks back 0xFF.

#include "LineAdapter.h"

#include <deque>

namespace plova::sim {

class TSpiAdapter : public TLineAdapter {
public:
  void FromWire(const uint8_t* bytes, size_t count) override;
  void FromDevice(const std::vector<uint8_t>& bytes) override;
  void Reset() override;

private:
  void Command(char cmd, const std::string& arg);

  char FCmd = 0;       // command whose argument is being collected
  size_t FArgLen = 0;  // characters the argument needs
  std::string FArg;
  bool FReset = false;
  bool FBusSelected = false;
  std::deque<uint8_t> FOut;
};

} // namespace plova::sim
