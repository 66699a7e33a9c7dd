/*
 * Talks to devices over a replaceable port object (serial, HART, I2C, SPI or CAN) using frames of
 * STX, LEN, ADR, NR, data, checksum and ETX. TransmitFrame and ReceiveFrame build and check one
 * frame byte by byte, and ExchangeInner pairs them, skipping one echo of the request. Exchange and
 * ExchangeWithRetry add argument checks and retries. DoReceive and DoSend move larger objects as
 * packets addressed by a 4-byte offset, either synchronously or on FWorker, sharing
 * FTransferState, FTransferDone and the worker's last-error text. Bytes that pass through are
 * collected in FPending and logged with their timestamps, with password bytes masked.
 */
#include "ovra/link/V24Connector.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Tick.h"
#include "ovra/link/V24Log.h"
#include "ovra/port/CanLawicelPort.h"
#include "ovra/port/CanPort.h"
#include "ovra/port/CanSimulationPort.h"
#include "ovra/port/I2CPort.h"
#include "ovra/port/SpiPort.h"
#include "ovra/port/V24Port.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <thread>

namespace plova {

namespace {

// STX opens a frame and ETX closes it. ACK confirms requests sent to 'S' and 'R'. ESC is both the
// retrigger byte and the byte CancelTransmission floods the line with.
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kEsc = 0x1B;
constexpr int kInQueueSize = 16384;
constexpr int kOutQueueSize = 1024;
// A HART modem may send line noise before its frame; how long to skip it.
constexpr int kHartStxSearchMs = 3000;
// Set as the transfer error when a multi-packet transfer stops early without another error.
const char* const kAbortedText = "Multipacket Error: Transfer aborted";

void SleepMs(int ms) {
  // poll with no descriptors serves as a millisecond sleep.
  if (ms > 0) ::poll(nullptr, 0, ms);
}

// Milliseconds until deadline (at least 1, so a wait always ends past it).
int RemainingMs(uint32_t deadline) {
  // The signed difference survives tick wrap-around. With deadline 1500 and now 1000 the result is
  // 501; once the deadline is passed the result is 1.
  int32_t left = static_cast<int32_t>(deadline - GetTickCount32());
  return left < 0 ? 1 : left + 1;
}

void PutLongWord(uint8_t* p, uint32_t v) {
  // Little-endian: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool StartsWith(const uint8_t* data, int length, std::string_view word) {
  return length >= static_cast<int>(word.size()) && std::memcmp(data, word.data(), word.size()) == 0;
}

} // namespace

// Holds the arguments of one asynchronous transfer. Send selects DoSend or DoReceive. RxBuffer and
// TxData are used on the worker after StartWorker returns, so they must stay valid until the
// transfer ends.
struct TOvraV24Connector::TWorkerJob {
  bool Send = false;
  char Address = '+';
  uint8_t Number = 0;
  int StartOffset = 0;
  int Length = 0;
  int PacketSize = 0;
  uint8_t* RxBuffer = nullptr;
  const uint8_t* TxData = nullptr;
};

// The connector starts with a serial port and the password mask for the log.
TOvraV24Connector::TOvraV24Connector() : FPort(CreatePort(kPortSerial)), FLogMask(DefaultLogMask) {}

TOvraV24Connector::~TOvraV24Connector() {
  // The worker is stopped before the port is closed so no running transfer still uses the port.
  FWorker.Stop();
  try {
    if (FPort && FPort->IsOpen()) FPort->Close();
  } catch (...) {
    // A line that is already gone needs no closing words.
  }
}

// ---------------------------------------------------------------------------
// Port
// ---------------------------------------------------------------------------

std::string TOvraV24Connector::PortName() const { return TOvraV24Port::DeviceName(FPortPath); }

void TOvraV24Connector::Open() {
  // Log timestamps count from this moment.
  FOpenTick = GetTickCount32();
  if (FPort->IsOpen()) FPort->Close();
  bool opened = false;
  std::string why;
  try {
    opened = FPort->Open(FPortPath, kInQueueSize, kOutQueueSize);
    why = FPort->OpenFailure();
  } catch (const std::exception& e) {
    opened = false;
    why = e.what();
  }
  if (!opened) {
    // The port is closed before Fail throws, so a failed open leaves no half-open line.
    FPort->Close();
    Fail("Serial Open Error " + FPortPath + (why.empty() ? "" : ": " + why));
  }
  bool ready = false;
  try {
    // A HART line is set up through InitSerial; every other type uses Init.
    ready = FPortType == kPortHart ? FPort->InitSerial(FBaudrate, 0, 1) : FPort->Init(FBaudrate, 0);
  } catch (const std::exception&) {
    ready = false;
  }
  if (!ready) {
    try {
      FPort->Close();
    } catch (const std::exception&) {
    }
    Fail(Format("Serial Init Error %s, Baudrate %d", {PortName(), FBaudrate}));
  }
  AddLog(Format("Open Port %s: %d", {PortName(), FBaudrate}));
}

void TOvraV24Connector::Close() {
  if (!FPort->IsOpen()) return;
  // The port counts as closed even when closing it fails.
  IgnoreFailure<EOvraError>("a line that failed while closing is closed all the same", [&] { FPort->Close(); });
  AddLog(Format("Close Port %s:", {PortName()}));
}

bool TOvraV24Connector::IsOpen() const { return FPort->IsOpen(); }

void TOvraV24Connector::OpenPort(const std::string& path, int baudrate) {
  FPortPath = path;
  FBaudrate = baudrate;
  Open();
}

void TOvraV24Connector::SetBaudrate(int baudrate) {
  // Nothing happens for an unchanged baud rate. A port that was open is closed and reopened, and a
  // closed one stays closed.
  if (baudrate == FBaudrate) return;
  bool reopen = IsOpen();
  if (reopen) Close();
  FBaudrate = baudrate;
  if (reopen) Open();
}

void TOvraV24Connector::SetPortPath(const std::string& path) {
  if (path == FPortPath) return;
  bool reopen = IsOpen();
  if (reopen) Close();
  FPortPath = path;
  if (reopen) Open();
}

void TOvraV24Connector::SetPortType(uint8_t type) {
  // The old port is closed and replaced by a port of the new type. Only HART changes the byte
  // timeout here, to 5000 ms.
  FPortType = type;
  Close();
  FPort = CreatePort(type);
  if (type == kPortHart) ResetByteTimeout();
}

void TOvraV24Connector::SetI2CAddress(int address) {
  // The address is stored so later ports made by CreatePort get it; the current port takes it only
  // when it is an I2C port.
  FI2CAddress = address;
  if (auto* i2c = dynamic_cast<TOvraV24I2CPort*>(FPort.get())) i2c->SetAddress(address);
}

void TOvraV24Connector::SetCanBitrateIndex(int index) {
  FCanBitrateIndex = index;
  if (auto* can = dynamic_cast<TOvraV24CanPort*>(FPort.get())) can->SetBitrateIndex(index);
}

void TOvraV24Connector::SetPort(std::unique_ptr<TOvraV24Port> port) {
  Close();
  // A null port is replaced by a fresh port of the current type.
  FPort = port ? std::move(port) : CreatePort(FPortType);
}

bool TOvraV24Connector::PortExists(const std::string& path) { return TOvraV24Port::PortExists(path); }
bool TOvraV24Connector::PortAvailable(const std::string& path) { return TOvraV24Port::PortAvailable(path); }

void TOvraV24Connector::ResetByteTimeout() { FByteTimeout = FPortType == kPortHart ? 5000 : 2000; }

void TOvraV24Connector::Purge() { FPort->Purge(true, true, true, true); }

// ---------------------------------------------------------------------------
// Log
// ---------------------------------------------------------------------------

void TOvraV24Connector::AttachLog(TOvraV24Log* log) {
  // Spins until the writer count drops to zero, so on return no AddLog call that started before
  // the store is still running.
  FLog = log;
  // A writer that loaded the old log before the store is still using it.
  while (FLogWriters.load() > 0) std::this_thread::yield();
}

void TOvraV24Connector::AddLog(const std::string& text) {
  // The counter is raised for the whole call and lowered by the destructor, also when log->Add
  // throws.
  struct TWriter {
    std::atomic<int>& Count;
    explicit TWriter(std::atomic<int>& c) : Count(c) { ++Count; }
    ~TWriter() { --Count; }
  } writer(FLogWriters);
  TOvraV24Log* log = FLog.load();
  if (!log) return;
  // The unsigned tick difference stays correct across a wrap of the tick counter.
  float seconds = static_cast<float>(GetTickCount32() - FOpenTick.load()) / 1000.0f;
  log->Add(Format("%8.3fs: %s", {static_cast<double>(seconds), text}));
}

void TOvraV24Connector::LogPending() {
  if (FPending.empty()) return;
  AddLog(FPending);
  FPending.clear();
}

void TOvraV24Connector::StartPending(const char* head, char address, uint8_t number) {
  // Pending text is built only while logging, so no formatting is done otherwise.
  FPending.clear();
  if (!IsLogging()) return;
  FPending = Format("%s\"%c\" Nr %3.3d : ", {head, address, static_cast<int>(number)});
}

// Returns one flag per request byte, or none. For message 17 carrying "Logon abc", bytes 0–5 stay
// visible and bytes 6–8 are masked. Zero bytes are never masked.
std::vector<bool> TOvraV24Connector::DefaultLogMask(char /*address*/, uint8_t number, const uint8_t* data,
                                                    int length) {
  // The password commands of the device console carry their passwords as
  // text after the command word.
  if (number != 17 || !data) return {};
  for (std::string_view word : {"Logon ", "Lock ", "Free ", "NewPw "}) {
    if (!StartsWith(data, length, word)) continue;
    std::vector<bool> mask(static_cast<size_t>(length), false);
    for (int i = static_cast<int>(word.size()); i < length; ++i) mask[static_cast<size_t>(i)] = data[i] != 0;
    return mask;
  }
  return {};
}

void TOvraV24Connector::Refuse(const std::string& message) {
  // May run while the worker owns the frame state: only the log is touched.
  AddLog("TOvraV24Connector: " + message);
  throw EOvraLinkError(message);
}

void TOvraV24Connector::Fail(const std::string& message) {
  // The partly built log line is written first, and the transmit buffer is emptied so the next
  // frame starts clean.
  LogPending();
  FTransmitCount = 0;
  std::string line = "TOvraV24Connector: " + message;
  if (FPortType == kPortCanSimulation && FPort) line += FPort->TakeRecord();
  AddLog(line);
  throw EOvraLinkError(message);
}

// ---------------------------------------------------------------------------
// Bytes
// ---------------------------------------------------------------------------

int TOvraV24Connector::PacingMs(int n) const {
  // Each byte takes ten bit times on the line. Ten bytes at 9600 baud give 100000 / 9600 = 10 ms;
  // results of 1 ms or less become 0.
  if (FBaudrate <= 0 || n <= 0) return 0;
  int64_t ms = static_cast<int64_t>(n) * 10000 / FBaudrate;
  return ms <= 1 ? 0 : static_cast<int>(ms);
}

void TOvraV24Connector::WaitForBytes(int n) const { SleepMs(PacingMs(n)); }

void TOvraV24Connector::PutByte(uint8_t b, bool masked) {
  // Every byte put is added to FChecksum. TransmitFrame resets the sum after STX, so the frame
  // checksum starts at LEN.
  if (FTransmitCount >= kTransmitBufferSize) Fail("Transmitbuffer Overflow");
  FTransmitBuffer[FTransmitCount++] = b;
  FChecksum = static_cast<uint8_t>(FChecksum + b);
  if (IsLogging()) FPending += masked ? std::string(" **") : Format(" %2.2X", {static_cast<int>(b)});
}

void TOvraV24Connector::Flush() {
  // The count is zeroed before writing, so a write that throws leaves no stale bytes for the next
  // frame.
  int count = FTransmitCount;
  FTransmitCount = 0;
  if (count > 0) FPort->Write(FTransmitBuffer, count);
}

void TOvraV24Connector::WriteRaw(const uint8_t* data, int count) {
  if (count > 0) FPort->Write(data, count);
}

uint8_t TOvraV24Connector::ReadByte() {
  // Each byte gets its own FByteTimeout, and every byte read is added to the running checksum.
  uint32_t deadline = TickDeadline(static_cast<uint32_t>(FByteTimeout));
  for (;;) {
    if (FPort->InQueueCount() > 0) {
      uint8_t b = 0;
      if (FPort->Read(&b, 1) == 1) {
        FChecksum = static_cast<uint8_t>(FChecksum + b);
        if (IsLogging()) FPending += Format(" %2.2X", {static_cast<int>(b)});
        return b;
      }
    }
    if (DeadlinePassed(deadline)) Fail("Timeout Error. No byte received.");
    FPort->WaitForInput(RemainingMs(deadline));
  }
}

void TOvraV24Connector::ExpectByte(uint8_t expected, const char* description) {
  // A HART modem may send noise before STX. Bytes are skipped for up to 3 s, while each single
  // read still has its own byte timeout.
  if (FPortType == kPortHart && expected == kStx) {
    uint32_t deadline = TickDeadline(kHartStxSearchMs);
    while (ReadByte() != kStx)
      if (DeadlinePassed(deadline)) Fail("Timeout Error. No byte received.");
    return;
  }
  uint8_t b = ReadByte();
  if (b != expected)
    Fail(Format("Error: %s Received %d, expected %d.", {description, static_cast<int>(b), static_cast<int>(expected)}));
}

// The deadline restarts whenever more bytes are waiting than before, so a block that arrives
// slowly but steadily does not time out. With 100 bytes needed, 40 waiting and 9600 baud, it
// sleeps PacingMs(60) = 62 ms.
void TOvraV24Connector::ReadBlock(uint8_t* dest, int n) {
  if (n <= 0) return;
  uint32_t deadline = TickDeadline(static_cast<uint32_t>(FByteTimeout));
  int largest = -1;
  for (;;) {
    int waiting = FPort->InQueueCount();
    if (waiting > largest) {
      largest = waiting;
      deadline = TickDeadline(static_cast<uint32_t>(FByteTimeout));
    }
    if (waiting >= n) break;
    // With nothing waiting, sleep until the first byte; with a part of the
    // block there, sleep for the line time of the rest.
    if (waiting == 0)
      FPort->WaitForInput(RemainingMs(deadline));
    else
      SleepMs(std::max(1, PacingMs(n - waiting)));
    if (DeadlinePassed(deadline)) Fail("Timeout Error in Block. No byte received.");
  }
  int got = FPort->Read(dest, n);
  // Even after InQueueCount reported enough bytes, a short read is treated as a timeout.
  if (got < n) Fail("Timeout Error. No byte received.");
  for (int i = 0; i < n; ++i) {
    FChecksum = static_cast<uint8_t>(FChecksum + dest[i]);
    if (IsLogging()) FPending += Format(" %2.2X", {static_cast<int>(dest[i])});
  }
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

void TOvraV24Connector::TransmitFrame(char address, uint8_t number, int length, const uint8_t* data) {
  // The checksum covers LEN, ADR, NR and data, and the byte sent is its complement. For '+'
  // (0x2B), number 0 and the single data byte 0x69: LEN is 3, the sum is 0x97 and the checksum is
  // 0x68. The receiver's sum then ends at 0xFF.
  FTransmitCount = 0;
  if (FPortType == kPortHart) {
    AddLog("Pr\xE4" "ambel: 0xFF 0xFF 0xFF 0xFF 0xFF");
    for (int i = 0; i < 5; ++i) PutByte(0xFF);
  }
  StartPending("Transmit Adr ", address, number);
  FRequestMask = FLogMask ? FLogMask(address, number, data, length) : std::vector<bool>{};
  PutByte(kStx);
  FChecksum = 0;
  PutByte(static_cast<uint8_t>(length + 2));
  PutByte(static_cast<uint8_t>(address));
  PutByte(number);
  for (int i = 0; i < length; ++i)
    PutByte(data[i], static_cast<size_t>(i) < FRequestMask.size() && FRequestMask[static_cast<size_t>(i)]);
  PutByte(static_cast<uint8_t>(~FChecksum));
  PutByte(kEtx);
  Flush();
  // Waits for ten byte times after the frame is written.
  WaitForBytes(10);
  LogPending();
  if (FPortType == kPortI2C) {
    std::string record = FPort->TakeRecord();
    if (!record.empty()) AddLog(record);
  }
}

// Returns the data length, or −1 when the frame was the device's echo of the request.
int TOvraV24Connector::ReceiveFrame(char address, uint8_t number, int maxLength, uint8_t* answer) {
  StartPending("Receive  Adr ", address, number);
  ExpectByte(kStx, "No STX");
  FChecksum = 0;
  uint8_t len = ReadByte();
  if (len < 2) Fail(Format("Error. Received len %d, less than 2.", {static_cast<int>(len)}));
  char adr = static_cast<char>(ReadByte());
  size_t adrPos = std::strlen("Receive  Adr \"");
  // The received address overwrites the requested one in the pending log line, right after the
  // opening quote.
  if (FPending.size() > adrPos) FPending[adrPos] = adr;
  bool echo = false;
  // 'S' requests must be answered by 'C' and 'R' requests by 'S'. For other addresses a frame with
  // the request's own address is the echo, and '*' marks the answer.
  if (address == 'S') {
    if (adr != 'C') Fail("Error: No C command type received");
  } else if (address == 'R') {
    if (adr != 'S') Fail("Error: No S command type received");
  } else if (adr == address) {
    echo = true;
  } else if (adr != '*') {
    Fail(Format("Error. Received Adr %s, not allowed.", {std::string(1, adr)}));
  }
  ExpectByte(number, "Different command number in answer");
  int n = len - 2;
  if (!echo) {
    // The length is checked before anything is read into the caller's buffer.
    if (n > maxLength) Fail(Format("Error. Received len %d, exceeds the maxlen %d.", {n, maxLength}));
    ReadBlock(answer, n);
  } else {
    for (int i = 0; i < n; ++i) {
      size_t before = FPending.size();
      ReadByte();
      // The echo repeats the request, secrets included.
      if (static_cast<size_t>(i) < FRequestMask.size() && FRequestMask[static_cast<size_t>(i)] &&
          FPending.size() == before + 3)
        FPending.replace(before, 3, " **");
    }
  }
  // The checksum byte itself is added to the sum, so a frame that arrived intact brings the sum to
  // 0xFF.
  ReadByte();
  if (FChecksum != 0xFF) Fail("Illegal checksum received");
  ExpectByte(kEtx, "No ETX");
  if (echo) {
    size_t at = FPending.find("Adr");
    if (at != std::string::npos) FPending = "Echo     " + FPending.substr(at);
    LogPending();
    return -1;
  }
  LogPending();
  if (FPortType == kPortI2C) {
    std::string record = FPort->TakeRecord();
    if (!record.empty()) AddLog(record);
  }
  return n;
}

// ---------------------------------------------------------------------------
// Exchanges
// ---------------------------------------------------------------------------

int TOvraV24Connector::ExchangeInner(char address, uint8_t number, int maxLength, uint8_t* answer,
                                     int requestLength, const uint8_t* request) {
  // Stale input is purged before the request goes out, so it cannot be taken for the answer. After
  // an echo one more frame is read, and a second echo fails the exchange.
  Purge();
  TransmitFrame(address, number, requestLength, request);
  if (address == 'S' || address == 'R') ExpectByte(kAck, "No ACK");
  FMonitor.StartClock();
  try {
    int n = ReceiveFrame(address, number, maxLength, answer);
    if (n < 0) {
      n = ReceiveFrame(address, number, maxLength, answer);
      if (n < 0) Fail("Received Double Echo");
    }
    uint32_t now = GetTickCount32();
    // A good answer also restarts the retrigger time, since any answered exchange counts as
    // traffic.
    FLastAnswerTick = now;
    FLastRetriggerTick = now;
    FMonitor.StopClock();
    return n;
  } catch (...) {
    // Every failure after the request was sent is counted before it is passed on.
    FMonitor.CountError();
    throw;
  }
}

int TOvraV24Connector::Exchange(char address, uint8_t number, int maxLength, uint8_t* answer, int requestLength,
                                const uint8_t* request) {
  // LEN is one byte: a longer request cannot be framed, and sending a cut
  // one would do something else in the device.
  if (requestLength < 0 || requestLength > kMaxFrameData || (requestLength > 0 && !request))
    Fail(Format("Error. Request len %d, exceeds the maxlen %d.", {requestLength, kMaxFrameData}));
  // A negative room becomes 0, and so does any room without a buffer; then any answer carrying
  // data fails the length check.
  if (maxLength < 0) maxLength = 0;
  if (maxLength > 0 && !answer) maxLength = 0;
  try {
    return ExchangeInner(address, number, maxLength, answer, requestLength, request);
  } catch (const EOvraLinkError&) {
    throw;
  } catch (const std::exception& e) {
    // Adapter failures ("Read Buffer Overflow", "No S received", …).
    Fail(e.what());
  }
}

void TOvraV24Connector::ExchangeExact(char address, uint8_t number, int length, uint8_t* answer) {
  int n = Exchange(address, number, length, answer, 0, nullptr);
  // The answer must have exactly the requested length.
  if (n != length) Fail("Unexpected Messagelen received");
}

void TOvraV24Connector::ExchangeStatus(char address, uint8_t number, int requestLength, const uint8_t* request) {
  uint8_t status = 0;
  // The answer must be a single status byte, and 0 means success.
  int n = Exchange(address, number, 1, &status, requestLength, request);
  if (n != 1) Fail("No Answer - Byte received");
  if (status != 0) Fail("Error-Code responsed: Data could not be transferred");
}

int TOvraV24Connector::ExchangeWithRetry(char address, uint8_t number, int maxLength, uint8_t* answer,
                                         int requestLength, const uint8_t* request) {
  // Retries end at FRetryCount or at the FRetryTime deadline, whichever comes first. With
  // FRetryCount 5 there are at most six attempts. An abort makes the result −1.
  uint32_t deadline = TickDeadline(static_cast<uint32_t>(FRetryTime));
  int retries = 0;
  while (!FWorker.AbortRequested()) {
    try {
      return Exchange(address, number, maxLength, answer, requestLength, request);
    } catch (const EOvraLinkError&) {
      ++retries;
      if (retries > FRetryCount || DeadlinePassed(deadline)) throw;
      if (FWorker.AbortRequested()) break;
      // Let the device finish whatever it is sending, make it drop a half
      // received frame, and start clean.
      WaitForBytes(300);
      // The ESC flood is framed by two pauses of 300 byte times each.
      CancelTransmission();
      WaitForBytes(300);
      ClearBuffers();
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Multi-packet transfers
// ---------------------------------------------------------------------------

std::string TOvraV24Connector::LastTransferError() const { return FWorker.LastError(); }

void TOvraV24Connector::ReportProgress() {
  int total = FTransferTotal;
  if (!OnProgress || total <= 0) return;
  // Rounds to the nearest per mille: 1 of 3 gives (1000 + 1) / 3 = 333.
  int perMille = static_cast<int>((static_cast<int64_t>(FTransferDone) * 1000 + total / 2) / total);
  auto handler = OnProgress;
  FWorker.Post([handler, perMille] { handler(perMille); });
}

int TOvraV24Connector::ReceiveMultipacket(char address, uint8_t number, int startOffset, int maxLength,
                                          uint8_t* buffer) {
  // A synchronous transfer clears a leftover abort before starting.
  FWorker.ClearAbort();
  return DoReceive(address, number, startOffset, maxLength, buffer);
}

int TOvraV24Connector::DoReceive(char address, uint8_t number, int startOffset, int maxLength, uint8_t* buffer) {
  // Each request is the 4-byte offset wanted next, and an empty answer ends the transfer. On
  // failure the offset reached so far is returned and the text is kept as the last transfer error.
  FTransferState = kStateReceiving;
  FTransferTotal = maxLength;
  FTransferDone = 0;
  FWorker.SetLastError("");
  int offset = 0;
  try {
    bool first = true;
    for (;;) {
      uint8_t request[4];
      PutLongWord(request, static_cast<uint32_t>(offset));
      uint8_t answer[kMultipacketAnswer];
      int n = ExchangeWithRetry(address, number, kMultipacketAnswer, answer, 4, request);
      if (n < 0) break;
      // The bounds check runs before the copy, in 64 bits, so the buffer is never written past
      // maxLength.
      if (static_cast<int64_t>(offset) + n > maxLength)
        Fail(Format("Multipacket Error: Received len %d, exceeds the maxlen %d. (Number: %d Address: %d)",
                    {offset + n, maxLength, static_cast<int>(number), static_cast<int>(static_cast<uint8_t>(address))}));
      // When resuming, the data of the first answer is dropped and the offset jumps straight to
      // startOffset.
      if (first && startOffset > 0) {
        // The first request opens the object in the device; resuming goes on
        // from where the earlier transfer stopped.
        offset = startOffset;
      } else {
        if (n > 0) std::memcpy(buffer + offset, answer, static_cast<size_t>(n));
        offset += n;
        FTransferDone = offset;
        ReportProgress();
      }
      first = false;
      // An abort is checked after every packet, so the transfer stops at a packet boundary.
      if (n == 0 || FWorker.AbortRequested()) break;
    }
  } catch (const std::exception& e) {
    FWorker.SetLastError(e.what());
    FTransferState = kStateFailed;
    return offset;
  }
  if (FWorker.AbortRequested()) FWorker.SetLastError(kAbortedText);
  FTransferState = kStateIdle;
  return offset;
}

void TOvraV24Connector::CheckPacketSize(int packetSize, int length) {
  // The packet size must fit the request buffer of 4 + kMaxSendPacket bytes.
  if (packetSize < 1 || packetSize > kMaxSendPacket)
    Refuse(Format("Multipacket Error: Packet size %d outside 1..%d.", {packetSize, kMaxSendPacket}));
  if (length < 0) Refuse(Format("Multipacket Error: Illegal length %d.", {length}));
}

int TOvraV24Connector::SendMultipacket(char address, uint8_t number, int packetSize, int length,
                                       const uint8_t* data) {
  CheckPacketSize(packetSize, length);
  FWorker.ClearAbort();
  return DoSend(address, number, packetSize, length, data);
}

// Sends 4-byte offset plus chunk per packet; 1000 bytes in packets of 256 go out as 256, 256, 256
// and 232. Unlike DoReceive, a failure is thrown after being recorded.
int TOvraV24Connector::DoSend(char address, uint8_t number, int packetSize, int length, const uint8_t* data) {
  FTransferState = kStateSending;
  FTransferTotal = length;
  FTransferDone = 0;
  FWorker.SetLastError("");
  int sent = 0;
  int last = 0;
  try {
    while (!FWorker.AbortRequested() && sent < length) {
      int chunk = std::min(packetSize, length - sent);
      uint8_t request[4 + kMaxSendPacket];
      PutLongWord(request, static_cast<uint32_t>(sent));
      std::memcpy(request + 4, data + sent, static_cast<size_t>(chunk));
      uint8_t status = 0;
      int n = ExchangeWithRetry(address, number, 1, &status, 4 + chunk, request);
      if (n < 0) break;
      if (n == 0) Fail("No Answer - Byte received");
      // Any non-zero status ends the transfer, so the status returned after a completed send is 0.
      if (status != 0) Fail("Multipacket Error:A transmit packet gets ErrorResult " + std::to_string(status));
      last = status;
      sent += chunk;
      FTransferDone = sent;
      ReportProgress();
    }
  } catch (const std::exception& e) {
    FWorker.SetLastError(e.what());
    FTransferState = kStateFailed;
    throw;
  }
  // Stopping short, whether by abort or by ExchangeWithRetry returning −1, is reported as an
  // aborted transfer.
  if (sent < length) FWorker.SetLastError(kAbortedText);
  FTransferState = kStateIdle;
  return last;
}

int TOvraV24Connector::ReceiveMultipacketChecked(char address, uint8_t number, int startOffset, int maxLength,
                                                 uint8_t* buffer, int expectedLength) {
  int n = ReceiveMultipacket(address, number, startOffset, maxLength, buffer);
  std::string error = LastTransferError();
  // A failed state or any stored error text becomes an exception carrying that text.
  if (FTransferState == kStateFailed || !error.empty()) throw EOvraLinkError(error);
  if (expectedLength >= 0 && n < expectedLength)
    throw EOvraLinkError(Format("Multipacket Error: Received len %d, less than the expected %d.", {n, expectedLength}));
  return n;
}

int TOvraV24Connector::SendMultipacketChecked(char address, uint8_t number, int packetSize, int length,
                                              const uint8_t* data) {
  int status = SendMultipacket(address, number, packetSize, length, data);
  std::string error = LastTransferError();
  if (!error.empty()) throw EOvraLinkError(error);
  return status;
}

void TOvraV24Connector::StartReceiveMultipacket(char address, uint8_t number, int startOffset, int maxLength,
                                                uint8_t* buffer) {
  if (FWorker.IsActive()) Refuse("Asynchron Transfer still active!");
  // These retry settings are members, so they remain in force for later synchronous exchanges.
  FRetryCount = 5;
  FRetryTime = 2000;
  StartWorker({.Address = address, .Number = number, .StartOffset = startOffset, .Length = maxLength,
               .RxBuffer = buffer});
}

void TOvraV24Connector::StartSendMultipacket(char address, uint8_t number, int packetSize, int length,
                                             const uint8_t* data) {
  if (FWorker.IsActive()) Refuse("Asynchron Transfer still active!");
  CheckPacketSize(packetSize, length);
  FRetryCount = 30;
  FRetryTime = 30000;
  StartWorker({.Send = true, .Address = address, .Number = number, .Length = length, .PacketSize = packetSize,
               .TxData = data});
}

void TOvraV24Connector::StartWorker(const TWorkerJob& job) {
  // The state is set before the worker starts, so State is correct as soon as this returns.
  FTransferState = job.Send ? kStateSending : kStateReceiving;
  FWorker.Start(
      [this, job] {
        return job.Send ? DoSend(job.Address, job.Number, job.PacketSize, job.Length, job.TxData)
                        : DoReceive(job.Address, job.Number, job.StartOffset, job.Length, job.RxBuffer);
      },
      [this](int result) {
        // An abort replaces the result with −2, whatever the transfer returned.
        if (OnTransferDone) OnTransferDone(FWorker.AbortRequested() ? -2 : result);
      });
}

// ---------------------------------------------------------------------------
// Identity
// ---------------------------------------------------------------------------

std::string TOvraV24Connector::ReceiveSensorId(char address, bool withRequestByte) {
  // Only a frame of 16 bytes counts: 14 printable characters followed by CR LF. Any exchange
  // failure yields an empty string instead of an exception.
  if (!IsOpen()) Fail("FConnector.ReceiveSensorId: Port is not open.");
  if (address == 'S' || address == 'R') Fail("Error: Id only available in OVRA-Mode");
  uint8_t id[16] = {};
  int n = 0;
  try {
    if (withRequestByte) {
      const uint8_t request = 'i';
      n = Exchange(address, 0, 16, id, 1, &request);
    } else {
      ExchangeExact(address, 0, 16, id);
      n = 16;
    }
  } catch (const std::exception&) {
    return {};
  }
  if (n < 16 || id[14] != '\r' || id[15] != '\n') return {};
  for (int i = 0; i < 14; ++i)
    if (id[i] < 0x20 || id[i] == 0x7F) return {};
  return std::string(reinterpret_cast<const char*>(id), 14);
}

// ---------------------------------------------------------------------------
// Unframed sequences
// ---------------------------------------------------------------------------

void TOvraV24Connector::CancelTransmission() {
  // The pending text is cleared first so the log line shows only the ESC bytes. The line is purged
  // again after 1000 byte times.
  Purge();
  FPending.clear();
  FTransmitCount = 0;
  for (int i = 0; i < 255; ++i) PutByte(kEsc);
  Flush();
  AddLog("Cancel Transmission: " + FPending);
  FPending.clear();
  WaitForBytes(1000);
  Purge();
}

void TOvraV24Connector::ClearBuffers() {
  Purge();
  AddLog("Clear all Buffers");
}

void TOvraV24Connector::SendNullSequence() {
  AddLog("Start null sequence");
  FPending.clear();
  // 201 zero bytes go out one at a time, 10 ms apart, and a single 0xFF ends the sequence.
  for (int i = 0; i < 201; ++i) {
    PutByte(0x00);
    Flush();
    LogPending();
    SleepMs(10);
  }
  PutByte(0xFF);
  Flush();
  LogPending();
  AddLog("Null sequence finished");
}

void TOvraV24Connector::Send55Sequence() {
  AddLog("Start 0x55 sequence");
  FPending.clear();
  // 251 bytes of 0x55 go out 10 ms apart, then 0xAA and the nine characters of the text without a
  // terminator.
  for (int i = 0; i < 251; ++i) {
    PutByte(0x55);
    Flush();
    LogPending();
    SleepMs(10);
  }
  PutByte(0xAA);
  Flush();
  for (char c : std::string_view("OvraStart")) {
    PutByte(static_cast<uint8_t>(c));
    Flush();
  }
  LogPending();
  AddLog("0x55 sequence finished");
}

void TOvraV24Connector::SendBaudrateSync() {
  AddLog("Start baudrate synchronistation");
  FPending.clear();
  // 30 bytes of 0xF0 go out 50 ms apart.
  for (int i = 0; i < 30; ++i) {
    PutByte(0xF0);
    Flush();
    LogPending();
    SleepMs(50);
  }
  AddLog("End baudrate synchronistation");
}

void TOvraV24Connector::SendRetrigger() {
  const uint8_t esc = kEsc;
  // The byte is written straight to the port, bypassing the transmit buffer and the checksum.
  FPort->Write(&esc, 1);
  AddLog("Transmit Retrigger Byte: Esc-Char");
  FLastRetriggerTick = GetTickCount32();
}

void TOvraV24Connector::TransmitText(const std::string& text, char terminator) {
  FTransmitCount = 0;
  FPending = IsLogging() ? "Transmit Text:" : "";
  for (char c : text) PutByte(static_cast<uint8_t>(c));
  // The terminator is added only when the text does not already end with it.
  if (text.empty() || text.back() != terminator) PutByte(static_cast<uint8_t>(terminator));
  Flush();
  WaitForBytes(static_cast<int>(text.size()));
  LogPending();
}

void TOvraV24Connector::TransmitPacketTp(const std::string& text) {
  AddLog("TransmitPacketTp");
  // The packet text goes to the port unchanged, with no framing or checksum.
  FPort->Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
  AddLog("Paket \xFC" "bertragen: " + text);
  AddLog("TransmitPacketTp finished");
}

double TOvraV24Connector::SecondsSinceRetrigger() const {
  // Unsigned tick subtraction keeps the age right across a wrap of the tick counter.
  return static_cast<double>(GetTickCount32() - FLastRetriggerTick.load()) / 1000.0;
}

double TOvraV24Connector::SecondsSinceAnswer() const {
  return static_cast<double>(GetTickCount32() - FLastAnswerTick.load()) / 1000.0;
}

// ---------------------------------------------------------------------------
// Port classes
// ---------------------------------------------------------------------------

std::unique_ptr<TOvraV24Port> TOvraV24Connector::CreatePort(uint8_t type) const {
  // New I2C and CAN ports take the stored address and bitrate index. Any unknown type gets a plain
  // serial port.
  switch (type) {
    case kPortCanSimulation:
      return std::make_unique<TOvraV24CanSimulationPort>();
    case kPortI2C: {
      auto port = std::make_unique<TOvraV24I2CPort>();
      port->SetAddress(FI2CAddress);
      return port;
    }
    case kPortCanLawicel: {
      auto port = std::make_unique<TOvraV24CanLawicelPort>();
      port->SetBitrateIndex(FCanBitrateIndex);
      return port;
    }
    case kPortSpi:
      return std::make_unique<TOvraV24SpiPort>();
    default:
      return std::make_unique<TOvraV24Port>();
  }
}

} // namespace plova
