/*
 * BL233B adapter support: the device's bytes land in FRing, and Read, Purge and WaitForInput are
 * overridden to work on that ring. The adapter's own answers are read straight from the line as
 * hexadecimal text through ReadHexAnswer. WriteText sends command text past any Write override.
 */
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
  // A poll with no descriptors serves as a millisecond sleep.
  if (ms > 0) ::poll(nullptr, 0, ms);
}

uint8_t ReadHexAnswer(TOvraV24Port& line, int n, int ms) {
  uint32_t deadline = TickDeadline(static_cast<uint32_t>(ms));
  int waiting = 0;
  for (;;) {
    // Qualified calls reach the line itself, not the ring overrides of an adapter port passed in.
    waiting = line.TOvraV24Port::InQueueCount();
    if (waiting >= n || DeadlinePassed(deadline)) break;
    // With nothing waiting it blocks on the line for the time left; once some bytes are there it
    // sleeps 1 ms for the rest to arrive.
    if (waiting == 0)
      line.TOvraV24Port::WaitForInput(static_cast<int>(deadline - GetTickCount32()) + 1);
    else
      SleepMs(1);
  }
  // More bytes than n fail just as fewer do.
  if (waiting != n) throw EOvraError("Error reading byte from V24.");
  std::string got(static_cast<size_t>(n), '\0');
  if (line.TOvraV24Port::Read(reinterpret_cast<uint8_t*>(got.data()), n) != n)
    throw EOvraError("Error reading byte from V24.");
  try {
    // Two hex digits, for example "3F", give 3 × 16 + 15 = 63; a bad digit is reported as a read
    // error.
    return static_cast<uint8_t>(HexCharToInt(got[0]) * 16 + HexCharToInt(got[1]));
  } catch (const EOvraError&) {
    throw EOvraError("Error reading byte from V24.");
  }
}

} // namespace plova::bl233b

namespace plova {

bool TOvraV24Bl233bPort::Open(const std::string& path, int inQueueSize, int outQueueSize) {
  if (!TOvraV24Port::Open(path, inQueueSize, outQueueSize)) return false;
  // Bytes of an earlier session must not be read as the device's answer.
  FRing.Reset();
  return true;
}

int TOvraV24Bl233bPort::WriteText(const std::string& s) {
  return TOvraV24Port::Write(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
}

int TOvraV24Bl233bPort::Read(uint8_t* buf, int count) {
  if (count <= 0) return 0;
  // All or nothing: no bytes are taken unless count of them wait.
  if (FRing.Count() < count) throw EOvraError("Read Buffer Overflow");
  return FRing.Take(buf, count);
}

bool TOvraV24Bl233bPort::WaitForInput(int) { return true; }

bool TOvraV24Bl233bPort::Purge(bool txAbort, bool rxAbort, bool rxClear, bool txClear) {
  // Only the receive side passes through; output always stays queued.
  if (rxAbort || rxClear) FRing.Reset();
  // The line carries adapter commands, not the device's bytes: dropping
  // unsent output would cut a command in half (or drop the adapter's set-up
  // just written), and leave the adapter misreading everything after it.
  (void)txAbort;
  (void)txClear;
  return TOvraV24Port::Purge(false, rxAbort, rxClear, false);
}

std::string TOvraV24Bl233bPort::TakeRecord() {
  std::string r;
  // Swapping hands out the record and leaves it empty for the next exchange.
  r.swap(FRecord);
  return r;
}

} // namespace plova
