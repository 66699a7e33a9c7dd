#include "ovra/port/Bl233b.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Tick.h"

#include <cstdio>
#include <poll.h>

namespace plova::bl233b {

std::string Hex2(uint8_t v) {
  char b[3];
  std::snprintf(b, sizeof b, "%02X", v);
  return b;
}

void SleepMs(int ms) {
  if (ms > 0) ::poll(nullptr, 0, ms);
}

uint8_t ReadHexAnswer(TOvraV24Port& line, int n, int ms) {
  uint32_t deadline = TickDeadline(static_cast<uint32_t>(ms));
  int waiting = 0;
  for (;;) {
    waiting = line.TOvraV24Port::InQueueCount();
    if (waiting >= n || DeadlinePassed(deadline)) break;
    if (waiting == 0)
      line.TOvraV24Port::WaitForInput(static_cast<int>(deadline - GetTickCount32()) + 1);
    else
      SleepMs(1);
  }
  if (waiting != n) throw EOvraError("Error reading byte from V24.");
  std::string got(static_cast<size_t>(n), '\0');
  if (line.TOvraV24Port::Read(reinterpret_cast<uint8_t*>(got.data()), n) != n)
    throw EOvraError("Error reading byte from V24.");
  try {
    return static_cast<uint8_t>(HexCharToInt(got[0]) * 16 + HexCharToInt(got[1]));
  } catch (const EOvraError&) {
    throw EOvraError("Error reading byte from V24.");
  }
}

} // namespace plova::bl233b
