#pragma once
// The receive ring the adapters fill from their bus and the connector reads
// as if it were the serial input queue.

#include <cstdint>

namespace plova {

class TOvraAdapterRing {
public:
  static constexpr int kSize = 1024;

  // (write − read) modulo the size, so a wrapped write position still counts.
  int Count() const { return (FWrite - FRead + kSize) % kSize; }
  int Free() const { return kSize - 1 - Count(); }
  void Reset() { FWrite = FRead = 0; }
  // Raises "Read Buffer Overflow" when the bytes do not fit; then nothing is
  // added.
  void Put(const uint8_t* data, int n);
  // Copies up to n bytes out; answers how many.
  int Take(uint8_t* dest, int n);
  // For tests of the wrap: moves both positions to p.
  void SetPositions(int p) { FWrite = FRead = p % kSize; }

private:
  uint8_t FData[kSize] = {};
  int FWrite = 0;
  int FRead = 0;
};

} // namespace plova
