/*
 * Speaks the LAWICEL ASCII protocol over the serial line. Init resets the adapter and opens its
 * CAN channel, and Write sends the connector's bytes as frames of up to 8 bytes. With the
 * handshake on, each frame must be confirmed by the adapter and then answered by an empty frame
 * from the device. Received text is cut into frames by the base class through StartsFrame,
 * EndsFrame and ParseFrame. StartBridge switches a device behind a bridge into the link protocol
 * before the handshake is turned on.
 */
#include "ovra/port/CanLawicelPort.h"

#include "base/Errors.h"
#include "base/Tick.h"

#include <cstdio>
#include <poll.h>

namespace plova {

namespace {

void SleepMs(int ms) { ::poll(nullptr, 0, ms); }

std::string HexBytes(const std::vector<uint8_t>& data, bool upper) {
  std::string s;
  char b[3];
  for (uint8_t v : data) {
    std::snprintf(b, sizeof b, upper ? "%02X" : "%02x", v);
    s += b;
  }
  return s;
}

std::string IdText(bool extended, uint32_t id, bool upper) {
  char b[16];
  if (extended)
    std::snprintf(b, sizeof b, upper ? "%08X" : "%08x", id & 0x1FFFFFFFu);
  else
    std::snprintf(b, sizeof b, upper ? "%03X" : "%03x", id & 0x7FFu);
  return b;
}

} // namespace

TOvraV24CanLawicelPort::~TOvraV24CanLawicelPort() {
  try {
    Close();
  } catch (...) {
    // Nothing may leave a destructor; an adapter that is gone is closed.
  }
}

bool TOvraV24CanLawicelPort::Open(const std::string& path, int inQueueSize, int outQueueSize) {
  if (!TOvraV24Port::Open(path, inQueueSize, outQueueSize)) return false;
  // Transmit identifier 0, receive identifier 1 and the handshake on are the start for every new
  // session.
  FTransmitId = 0;
  FReceiveId = 1;
  FHandshake = true;
  FUnread = false;
  return true;
}

bool TOvraV24CanLawicelPort::Command(const std::string& text) {
  LineWrite(text);
  // A fixed 50 ms pause for the answer; whatever waits then is taken as the whole answer.
  SleepMs(50);
  int n = LineCount();
  if (n <= 0) return false;
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    uint8_t b = 0;
    if (LineRead(&b, 1) != 1) return false;
    // Every waiting byte is read so none is left for the next command; a BEL anywhere means the
    // adapter refused it.
    if (b == 0x07) ok = false;
  }
  return ok;
}

bool TOvraV24CanLawicelPort::Init(int baudrate, int handshake) {
  if (!TOvraV24Port::Init(baudrate, handshake)) return false;
  ResetReceiveState(true);
  // Three CRs end whatever half command the adapter holds; their answers
  // are not those of the set-up commands, so they are dropped.
  LineWrite("\r\r\r");
  SleepMs(50);
  TOvraV24Port::Purge(false, true, true, false);
  if (!Command("C\r")) return false;
  // The index comes from SetBitrateIndex; index 5 sends "S5\r", which the header's list gives as
  // 250 kbit/s.
  if (!Command("S" + std::to_string(FBitrateIndex) + "\r")) return false;
  return Command("O\r");
}

bool TOvraV24CanLawicelPort::ReadFrameAck() {
  uint8_t b = 0;
  if (LineCount() <= 0 || LineRead(&b, 1) != 1) return false;
  if (b == 'z' || b == 'Z') {
    if (LineCount() <= 0 || LineRead(&b, 1) != 1) return false;
  }
  return b == '\r';
}

int TOvraV24CanLawicelPort::Write(const uint8_t* buf, int count) {
  ResetReceiveState(true);
  LineWrite("\r\r");
  int result = count;
  bool extended = (FTransmitId & kExtendedId) != 0;
  for (auto& data : SplitFrames(buf, count)) {
    // Identifier in upper-case hex, data in lower case: transmit id 0x123 with bytes 01 AB gives
    // "t123201ab".
    std::string text = (extended ? "T" : "t") + IdText(extended, FTransmitId, true) +
                       std::to_string(data.size()) + HexBytes(data, false);
    FRecord += text + "\r";
    FLastTransmitText = text;
    FLastTxExtended = extended;
    FLastTxId = FTransmitId;
    FLastTxData = data;
    FHaveLastTx = true;
    LineWrite(text + "\r");
    SleepMs(100);
    // A missing confirmation marks the whole write as failed, but the remaining frames are still
    // sent.
    if (!ReadFrameAck()) result = -count;
    // The ring and the empty-frame flag are cleared here, before the wait, so only the device's
    // answer to this frame ends it; data received meanwhile is dropped.
    FRing.Reset();
    FEmptyFrameReceived = false;
    // A device that does not answer within 3 s ends the write at once.
    if (FHandshake && !WaitForEmptyFrame(3000)) return -count;
  }
  return result;
}

TOvraV24CanPort::TCanFrame TOvraV24CanLawicelPort::ParseFrame(const std::string& text) {
  if (text.empty() || (text[0] != 't' && text[0] != 'T')) throw EOvraError("No S received");
  TCanFrame f;
  f.Extended = text[0] == 'T';
  size_t idDigits = f.Extended ? 8 : 3;
  if (text.size() < 1 + idDigits + 1) throw EOvraError("Illegal Size received");
  // "t12320102" gives identifier 0x123, length 2 and data 01 02.
  f.Id = ParseHex(text, 1, idDigits);
  char lenChar = text[1 + idDigits];
  if (lenChar < '0' || lenChar > '8') throw EOvraError("Illegal Size received");
  size_t n = static_cast<size_t>(lenChar - '0');
  size_t dataPos = 2 + idDigits;
  // Anything after the data (an adapter time stamp) is not ours.
  if (text.size() < dataPos + 2 * n) throw EOvraError("Illegal Size received");
  for (size_t i = 0; i < n; ++i) f.Data.push_back(static_cast<uint8_t>(ParseHex(text, dataPos + 2 * i, 2)));
  return f;
}

void TOvraV24CanLawicelPort::Acknowledge() {
  // Always the 11-bit form on the transmit identifier, with no data.
  std::string ack = "t" + IdText(false, FTransmitId, true) + "0";
  FRecord += "T:" + ack + "\n";
  LineWrite(ack + "\r");
  SleepMs(100);
  if (!ReadFrameAck()) throw EOvraError("Error Transmit data over CAN232: no #13 received");
}

void TOvraV24CanLawicelPort::Close() {
  if (!IsOpen()) return;
  try {
    LineWrite("C\r");
    uint8_t b = 0;
    // Waits up to 50 ms for the answer to "C" so the adapter is left with its channel closed.
    if (WaitLineCount(1, 50) > 0) LineRead(&b, 1);
  } catch (const EOvraError&) {
    // The line is gone; closing it is all that is left.
  }
  TOvraV24Port::Close();
}

std::string TOvraV24CanLawicelPort::LastFrameText() {
  if (!FHaveLastTx) return {};
  FHaveLastTx = false;
  std::string s = FLastTxExtended ? "[E" : "[S";
  s += std::to_string(FLastTxData.size()) + ":";
  // A standard identifier is padded to four digits: id 0x123 with 01 ab gives "[S2:0123:01ab]".
  s += FLastTxExtended ? IdText(true, FLastTxId, true) : "0" + IdText(false, FLastTxId, true);
  if (!FLastTxData.empty()) s += ":" + HexBytes(FLastTxData, false);
  return s + "]";
}

bool TOvraV24CanLawicelPort::WriteData(const std::string& data) {
  int n = Write(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()));
  // An extra CR follows the frames.
  LineWrite("\r");
  return n >= 0;
}

bool TOvraV24CanLawicelPort::ReadRing(const std::string& expected, int ms) {
  uint32_t deadline = TickDeadline(static_cast<uint32_t>(ms));
  // Each InQueueCount reads new line bytes into the ring; the loop waits for exactly the expected
  // length, so more bytes keep it waiting until the deadline.
  while (InQueueCount() != static_cast<int>(expected.size())) {
    if (DeadlinePassed(deadline)) return false;
    int32_t left = static_cast<int32_t>(deadline - GetTickCount32());
    TOvraV24Port::WaitForInput(left > 0 ? left + 1 : 1);
  }
  std::string got(expected.size(), '\0');
  Read(reinterpret_cast<uint8_t*>(got.data()), static_cast<int>(got.size()));
  return got == expected;
}

bool TOvraV24CanLawicelPort::StartBridge() {
  // Without the handshake every identifier is accepted, nothing is acknowledged and Write does not
  // wait for empty frames.
  FHandshake = false;
  WriteData("EnterOvra");
  if (ReadRing("OvraReady", 2000)) WriteData("StartOvra");
  // The handshake is on again only when the device reported "Started".
  FHandshake = ReadRing("Started", 2000);
  return FHandshake;
}

} // namespace plova
