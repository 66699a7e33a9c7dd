/*
 * Stands in for a CAN adapter by speaking bracket text on the serial line: Write splits the bytes
 * into frames, sends each frame's text and, while FHandshake is on, waits up to 3000 ms for an
 * empty frame before the next. Read serves bytes from FRing, and ParseFrame turns incoming bracket
 * text into a TCanFrame. Open starts with transmit id 0, receive id 1 and the handshake on.
 * StartBridge runs the start-up exchange with the handshake off, then turns it back on.
 */
#include "ovra/port/CanSimulationPort.h"

#include "base/Errors.h"
#include "base/Tick.h"

#include <cstdio>

namespace plova {

bool TOvraV24CanSimulationPort::Open(const std::string& path, int inQueueSize, int outQueueSize) {
  if (!TOvraV24Port::Open(path, inQueueSize, outQueueSize)) return false;
  FTransmitId = 0;
  FReceiveId = 1;
  FHandshake = true;
  FUnread = false;
  ResetReceiveState(false);
  return true;
}

// Standard ids keep their low 16 bits and extended ids their low 28; for example (false, 0x123,
// {0xAB, 0x01}) gives "[S2:0123:ab01]", and an empty payload gives "[S0:0123]" with no second
// colon.
std::string TOvraV24CanSimulationPort::FrameText(bool extended, uint32_t id, const std::vector<uint8_t>& data) {
  char head[32];
  if (extended)
    std::snprintf(head, sizeof head, "[E%zu:%08x", data.size(), id & 0x0FFFFFFFu);
  else
    std::snprintf(head, sizeof head, "[S%zu:%04x", data.size(), id & 0xFFFFu);
  std::string s = head;
  if (!data.empty()) {
    s += ":";
    char b[3];
    for (uint8_t v : data) {
      std::snprintf(b, sizeof b, "%02x", v);
      s += b;
    }
  }
  return s + "]";
}

// The extended flag is read from FTransmitId itself, so one id setting chooses both the id and the
// frame form.
int TOvraV24CanSimulationPort::Write(const uint8_t* buf, int count) {
  ResetReceiveState(false);
  bool extended = (FTransmitId & kExtendedId) != 0;
  for (auto& data : SplitFrames(buf, count)) {
    std::string text = FrameText(extended, FTransmitId, data);
    FRecord += "T:" + text + "\n";
    FLastTransmitText = text;
    // A failure answers -count even when earlier frames of this buffer have already gone out.
    if (LineWrite(text) < 0) return -count;
    // The ring is emptied before each frame, so only what answers this frame is kept.
    FRing.Reset();
    FEmptyFrameReceived = false;
    if (FHandshake && !WaitForEmptyFrame(3000)) return -count;
  }
  return count;
}

int TOvraV24CanSimulationPort::Read(uint8_t* buf, int count) {
  if (count <= 0) return 0;
  // A short ring raises instead of giving a partial read, so callers must check InQueueCount
  // first; a count of zero or less reads nothing.
  if (FRing.Count() < count) throw EOvraError("Read Buffer Overflow");
  return FRing.Take(buf, count);
}

// Worked through "[S2:0123:ab01]": end is 13, the id takes positions 4 to 7, the colon sits at 8,
// the data at 9 to 12, and the "]" at 13 passes the final check.
TOvraV24CanPort::TCanFrame TOvraV24CanSimulationPort::ParseFrame(const std::string& text) {
  size_t pos = 0;
  // Past the end the lambda answers '\0', so a frame cut short fails on a character test rather
  // than reading beyond the text.
  auto at = [&](size_t i) -> char { return i < text.size() ? text[i] : '\0'; };
  if (at(pos++) != '[') throw EOvraError("No [ received");
  TCanFrame f;
  char kind = at(pos++);
  if (kind != 'S' && kind != 'E') throw EOvraError("No S received");
  f.Extended = kind == 'E';
  char lenChar = at(pos++);
  // The length is one digit from 0 to 8, the largest classic CAN payload.
  if (lenChar < '0' || lenChar > '8') throw EOvraError("Illegal Size received");
  size_t n = static_cast<size_t>(lenChar - '0');
  if (at(pos++) != ':') throw EOvraError("No : received");
  size_t idDigits = f.Extended ? 8 : 4;
  // Every field must lie before the closing "]": a short frame never makes
  // the parser read past what arrived.
  size_t end = text.size() - 1;
  if (pos + idDigits > end) throw EOvraError("Illegal Size received");
  f.Id = ParseHex(text, pos, idDigits);
  pos += idDigits;
  if (n > 0) {
    if (at(pos++) != ':') throw EOvraError("No : received");
    if (pos + 2 * n > end) throw EOvraError("Illegal Size received");
    for (size_t i = 0; i < n; ++i, pos += 2) f.Data.push_back(static_cast<uint8_t>(ParseHex(text, pos, 2)));
  }
  if (at(pos) != ']') throw EOvraError("Illegal Size received");
  return f;
}

void TOvraV24CanSimulationPort::Acknowledge() {
  char ack[16];
  // The acknowledgement is an empty standard frame carrying the transmit id; the result of
  // LineWrite is not checked.
  std::snprintf(ack, sizeof ack, "[S0:%04x]", FTransmitId & 0xFFFFu);
  FRecord += std::string("T:") + ack + "\n";
  LineWrite(ack);
}

std::string TOvraV24CanSimulationPort::LastFrameText() {
  std::string s;
  // Swapping empties the stored text, so each sent frame's text is handed out once.
  s.swap(FLastTransmitText);
  return s;
}

bool TOvraV24CanSimulationPort::WriteData(const std::string& data) {
  return Write(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size())) >= 0;
}

bool TOvraV24CanSimulationPort::ReadRing(const std::string& expected, int ms) {
  uint32_t deadline = TickDeadline(static_cast<uint32_t>(ms));
  // Waits until at least as many bytes wait as the expected text has, or the deadline passes.
  while (InQueueCount() < static_cast<int>(expected.size())) {
    if (DeadlinePassed(deadline)) return false;
    int32_t left = static_cast<int32_t>(deadline - GetTickCount32());
    // The extra millisecond keeps the wait from ending just short of the deadline; the base-class
    // wait is called explicitly, not any override.
    TOvraV24Port::WaitForInput(left > 0 ? left + 1 : 1);
  }
  std::string got(expected.size(), '\0');
  Read(reinterpret_cast<uint8_t*>(got.data()), static_cast<int>(got.size()));
  // Exactly expected.size() bytes are taken, and the answer must match them byte for byte.
  return got == expected;
}

// With FHandshake off, Write sends the words without waiting for empty frames.
bool TOvraV24CanSimulationPort::StartBridge() {
  FHandshake = false;
  WriteData("EnterOvra");
  // When "OvraReady" does not arrive in 2000 ms, "StartOvra" is not sent, but the wait for
  // "Started" still runs its full 20000 ms.
  if (ReadRing("OvraReady", 2000)) WriteData("StartOvra");
  bool started = ReadRing("Started", 20000);
  // The handshake comes back on whether or not the start succeeded.
  FHandshake = true;
  return started;
}

} // namespace plova
