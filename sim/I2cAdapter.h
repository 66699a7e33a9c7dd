#pragma once
// A BL233B adapter driving an I2C bus. "G3" selects the bus the device sits
// on (nothing works before it); "S<addr><data…>P" writes bytes to the 8-bit
// address, "S<addr+1><count>P" reads count bytes, each returned as two
// upper-case hexadecimal digits, the whole read ended by CR. The device
// answers only its own address; a read from another address gets no reply.
// A device with nothing to say reads as 0xFF (the idle bus).

#include "LineAdapter.h"

#include <deque>

namespace plova::sim {

class TI2cAdapter : public TLineAdapter {
public:
  explicit TI2cAdapter(int address7) : FWriteAddress(address7 * 2) {}

  void FromWire(const uint8_t* bytes, size_t count) override;
  void FromDevice(const std::vector<uint8_t>& bytes) override;
  void Reset() override;

private:
  enum class TState { Idle, BusSelect, Address, WriteData, ReadCount, Skip };
  void Char(char c);
  void EndWrite();

  int FWriteAddress;
  bool FBusSelected = false;
  TState FState = TState::Idle;
  std::string FDigits;
  std::vector<uint8_t> FWrite;
  std::deque<uint8_t> FOut;
};

} // namespace plova::sim
