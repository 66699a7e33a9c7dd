/*
 * Fixed ring of kSize bytes in which one slot always stays empty, so equal positions mean empty
 * and at most kSize − 1 bytes fit.
 */
#include "ovra/port/AdapterRing.h"

#include "base/Errors.h"

namespace plova {

void TOvraAdapterRing::Put(const uint8_t* data, int n) {
  // Checked before any byte is written, so an overflow adds nothing.
  if (n > Free()) throw EOvraError("Read Buffer Overflow");
  for (int i = 0; i < n; ++i) {
    FData[FWrite] = data[i];
    FWrite = (FWrite + 1) % kSize;
  }
}

int TOvraAdapterRing::Take(uint8_t* dest, int n) {
  int k = 0;
  while (k < n && FRead != FWrite) {
    dest[k++] = FData[FRead];
    FRead = (FRead + 1) % kSize;
  }
  return k;
}

} // namespace plova
