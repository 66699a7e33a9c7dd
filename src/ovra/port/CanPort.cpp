/*
 * Turns the serial line of a CAN adapter into a byte stream. InQueueCount drives reception:
 * ParseInput reads line bytes, gathers frame text from a start to an end character, and Deliver
 * filters each frame and puts its data into FRing. Read takes only from that ring. The Line*
 * helpers reach the line itself, and the derived adapter supplies the frame notation and the
 * acknowledgement.
 */
#include "ovra/port/CanPort.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Tick.h"

#include <poll.h>

namespace plova {

namespace {
// Longest frame text accepted before the input is taken as garbage.
constexpr size_t kMaxFrameText = 64;
} // namespace

int TOvraV24CanPort::Read(uint8_t* buf, int count) { return count <= 0 ? 0 : FRing.Take(buf, count); }

int TOvraV24CanPort::InQueueCount() {
  // Calling it is what moves received frames from the line into the ring.
  if (LineCount() > 0) ParseInput();
  return FRing.Count();
}

bool TOvraV24CanPort::WaitForInput(int timeoutMs) {
  // Bytes already in the ring answer at once; otherwise it waits on the line, whose bytes may
  // still be only part of a frame.
  if (FRing.Count() > 0) return true;
  return TOvraV24Port::WaitForInput(timeoutMs);
}

std::string TOvraV24CanPort::TakeRecord() {
  std::string r;
  r.swap(FRecord);
  return r;
}

bool TOvraV24CanPort::Purge(bool txAbort, bool rxAbort, bool rxClear, bool txClear) {
  if (rxAbort || rxClear) {
    FRing.Reset();
    // A half-assembled frame goes together with the ring so later bytes cannot finish it.
    FPartial.clear();
    FCollecting = false;
  }
  return TOvraV24Port::Purge(txAbort, rxAbort, rxClear, txClear);
}

void TOvraV24CanPort::ParseInput() {
  int n = LineCount();
  for (int i = 0; i < n; ++i) {
    uint8_t b = 0;
    if (LineRead(&b, 1) != 1) throw EOvraError("Error reading byte from V24.");
    char c = static_cast<char>(b);
    if (!FCollecting) {
      // Bytes before a frame start are dropped.
      if (!StartsFrame(c)) continue;
      FCollecting = true;
      FPartial.clear();
    }
    if (EndsFrame(c)) {
      // Assembly is cleared before ParseFrame, so a frame that raises an error leaves no half text
      // behind; the bytes not yet read stay on the line.
      FCollecting = false;
      std::string text;
      text.swap(FPartial);
      // The CR end mark is not kept in the text.
      if (c != '\r') text += c;
      FRecord += "R:" + text + "\n";
      FLastReceivedText = text;
      Deliver(ParseFrame(text));
      continue;
    }
    if (c != ' ') FPartial += c;
    // No frame of either notation is this long: the line carries garbage.
    if (FPartial.size() > kMaxFrameText) {
      FCollecting = false;
      FPartial.clear();
      throw EOvraError("Illegal Size received");
    }
  }
}

void TOvraV24CanPort::Deliver(const TCanFrame& frame) {
  FLastReceivedId = frame.Id;
  FLastWasStandard = !frame.Extended;
  // The extended flag bit is not part of the identifier: receive id 0x20000001 matches frame id 1.
  uint32_t wanted = FReceiveId & ~kExtendedId;
  // The identifier filter only applies with the handshake on.
  if (FHandshake && frame.Id != wanted) return;
  if (frame.Data.empty()) {
    // An empty frame is the device's acknowledgement and brings no bytes.
    FEmptyFrameReceived = true;
    return;
  }
  // Raises "Read Buffer Overflow" when the data does not fit.
  FRing.Put(frame.Data.data(), static_cast<int>(frame.Data.size()));
  FUnread = true;
  if (FHandshake) Acknowledge();
}

void TOvraV24CanPort::ResetReceiveState(bool purgeLine) {
  FPartial.clear();
  FCollecting = false;
  FRing.Reset();
  FEmptyFrameReceived = false;
  FUnread = false;
  if (purgeLine) TOvraV24Port::Purge(true, true, true, true);
}

bool TOvraV24CanPort::WaitForEmptyFrame(int ms) {
  uint32_t deadline = TickDeadline(static_cast<uint32_t>(ms));
  while (!FEmptyFrameReceived) {
    if (DeadlinePassed(deadline)) return false;
    int32_t left = static_cast<int32_t>(deadline - GetTickCount32());
    // Blocks only when the line is empty, then parses whatever came.
    if (LineCount() == 0) TOvraV24Port::WaitForInput(left > 0 ? left + 1 : 1);
    InQueueCount();
  }
  return true;
}

int TOvraV24CanPort::WaitLineCount(int n, int ms) {
  uint32_t deadline = TickDeadline(static_cast<uint32_t>(ms));
  for (;;) {
    int c = LineCount();
    if (c >= n || DeadlinePassed(deadline)) return c;
    if (c == 0) {
      int32_t left = static_cast<int32_t>(deadline - GetTickCount32());
      TOvraV24Port::WaitForInput(left > 0 ? left + 1 : 1);
    } else {
      ::poll(nullptr, 0, 1);
    }
  }
}

int TOvraV24CanPort::LineWrite(const std::string& text) {
  return TOvraV24Port::Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

std::vector<std::vector<uint8_t>> TOvraV24CanPort::SplitFrames(const uint8_t* buf, int count) {
  std::vector<std::vector<uint8_t>> frames;
  int pos = 0;
  // Runs at least once, so 0 bytes give one empty frame; 20 bytes give frames of 8, 8 and 4.
  do {
    int n = std::min(8, count - pos);
    frames.emplace_back(buf + pos, buf + pos + n);
    pos += n;
  } while (pos < count);
  return frames;
}

uint32_t TOvraV24CanPort::ParseHex(const std::string& text, size_t pos, size_t digits) {
  uint32_t v = 0;
  // Reads digits most significant first; the caller has made sure that many characters exist.
  for (size_t i = 0; i < digits; ++i) v = v * 16 + static_cast<uint32_t>(HexCharToInt(text[pos + i]));
  return v;
}

} // namespace plova
