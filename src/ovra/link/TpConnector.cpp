/*
 * Runs one link to a device over a modem dial-up, a direct serial line or TCP, and carries text
 * lines and framed packets over it. Bytes leave through WriteBytes and arrive through ReadByteRaw,
 * which reads from FTcp for TCP and, for serial lines, buffers whatever the port holds in
 * FSerialBuf; either path clears FConnected when the link is lost. The modem path runs an AT
 * dialogue through AtCommand (status, GSM check, PIN, network registration, dial) and reports
 * progress through OnStep, and HangUp undoes it. FAbort is polled in waits and reads, so setting
 * it ends a blocking call with "Aborted.". Failures are logged, reset the receive timeout and
 * surface as EOvraLinkError.
 */
#include "ovra/link/TpConnector.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Tick.h"
#include "ovra/link/V24Log.h"
#include "ovra/port/V24Port.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace plova {

namespace {

// Used in place of the start and end packet timeouts whenever ModemLink() holds.
constexpr int kModemPacketLimit = 60000;  // a modem line may stall for long
constexpr int kLineMax = 1024;

// Raise throws without logging or resetting any state; Fail does both before throwing.
[[noreturn]] void Raise(const std::string& text) { throw EOvraLinkError(text); }

bool Contains(const std::string& text, const char* what) { return UpperAscii(text).find(what) != std::string::npos; }

// A line that ends a modem's answer to a command.
bool IsFinalResult(const std::string& line) {
  std::string u = UpperAscii(line);
  for (const char* code : {"OK", "ERROR", "BUSY", "NO CARRIER", "NO DIALTONE", "NO ANSWER"})
    if (u == code) return true;
  // These are prefix matches, so "CONNECT 9600" and "+CME ERROR: 10" also end an answer.
  return u.rfind("CONNECT", 0) == 0 || u.rfind("+CME ERROR", 0) == 0 || u.rfind("+CMS ERROR", 0) == 0;
}

} // namespace

TOvraTpPauses TOvraTpPauses::Scaled(int percent) const {
  // Integer arithmetic truncates: 250 ms becomes 125 at 50 percent and 82 at 33 percent.
  auto s = [percent](int ms) { return ms * percent / 100; };
  return {s(Settle), s(AfterPin), s(AfterConnect), s(AfterHangUp)};
}

TOvraTpConnector::TOvraTpConnector(TOvraV24Connector* serial)
    : FSerial(serial), FLogMask(TOvraV24Connector::DefaultLogMask) {}

TOvraTpConnector::~TOvraTpConnector() = default;

// ---------------------------------------------------------------------------
// Log, failures, waits
// ---------------------------------------------------------------------------

void TOvraTpConnector::AddLog(const std::string& text) {
  // The connector's own log is used first; without it the text goes to the serial connector only
  // while that one is logging.
  if (TOvraV24Log* log = FLog.load()) log->Add(text);
  else if (FSerial && FSerial->IsLogging()) FSerial->AddLog(text);
}

void TOvraTpConnector::Fail(const std::string& text) {
  // Resetting the timeout before throwing keeps a value raised for dialling or the PIN from
  // outlasting the failure.
  FReceiveTimeout = kDefaultReceiveTimeout;
  if (FSerial) FSerial->ResetByteTimeout();
  AddLog("TOvraTpConnector: " + text);
  // Only a TCP link whose socket has closed is marked down here; the serial paths clear FConnected
  // themselves.
  if (FLinkType.load() == kLinkTcp && !FTcp.IsConnected()) FConnected = false;
  throw EOvraLinkError(text);
}

void TOvraTpConnector::Step(int percent, const std::string& text) {
  if (FAbort.load()) Raise("Aborted.");
  if (OnStep) OnStep(percent, text);
}

void TOvraTpConnector::WaitMs(int ms) {
  // Sleeps in slices of at most 50 ms, so an abort is noticed within that time; a negative ms
  // waits not at all.
  const uint32_t deadline = TickDeadline(static_cast<uint32_t>(std::max(ms, 0)));
  while (!DeadlinePassed(deadline)) {
    if (FAbort.load()) Raise("Aborted.");
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 50)));
  }
}

void TOvraTpConnector::MarkAnswer() {
  uint32_t now = GetTickCount32();
  FLastAnswerTick = now;
  FLastRetriggerTick = now;
  // Each answer pushes the idle deadline kIdleLimit ms ahead; IdleDeadlinePassed checks it only
  // for a connected TCP link.
  FIdleDeadline = now + static_cast<uint32_t>(kIdleLimit);
}

void TOvraTpConnector::MarkRetrigger() { FLastRetriggerTick = GetTickCount32(); }

double TOvraTpConnector::SecondsSinceAnswer() const {
  // Unsigned subtraction keeps the elapsed time right across a wrap of the tick counter.
  return static_cast<double>(GetTickCount32() - FLastAnswerTick.load()) / 1000.0;
}

double TOvraTpConnector::SecondsSinceRetrigger() const {
  return static_cast<double>(GetTickCount32() - FLastRetriggerTick.load()) / 1000.0;
}

bool TOvraTpConnector::IdleDeadlinePassed() const {
  return FLinkType.load() == kLinkTcp && FConnected.load() && DeadlinePassed(FIdleDeadline.load());
}

void TOvraTpConnector::SetReceiveTimeout(int ms) {
  FReceiveTimeout = ms;
  AddLog("Set timeout: " + std::to_string(ms) + " ms");
}

void TOvraTpConnector::ResetReceiveTimeout() { SetReceiveTimeout(kDefaultReceiveTimeout); }

void TOvraTpConnector::SetPacketTimeouts(int startMs, int endMs) {
  FStartTimeout = startMs;
  FEndTimeout = endMs;
}

// ---------------------------------------------------------------------------
// Bytes
// ---------------------------------------------------------------------------

TOvraV24Port* TOvraTpConnector::SerialPort() const {
  // This EOvraLinkError is turned into "Lost Connection" by the byte readers and writers.
  if (!FSerial || !FSerial->Port() || !FSerial->Port()->IsOpen()) Raise("Serial port not open");
  return FSerial->Port();
}

bool TOvraTpConnector::IsConnected() const {
  switch (FLinkType.load()) {
    case kLinkTcp:
      return FConnected.load();
    case kLinkModem: {
      if (!FConnected.load() || !FSerial || !FSerial->IsOpen()) return false;
      std::optional<bool> dcdOff = FSerial->Port()->DcdOff();
      // DcdOff gives no value when the line cannot report DCD; only an explicit DCD-off counts as
      // a dropped line.
      return !(dcdOff && *dcdOff);  // a line without DCD (pseudo-terminal) counts as carrying
    }
    case kLinkDirect:
      return FConnected.load() && FSerial && FSerial->IsOpen();
    default:
      return false;
  }
}

int TOvraTpConnector::ReadByteRaw(int timeoutMs) {
  if (FLinkType.load() == kLinkTcp) {
    try {
      return FTcp.ReadByte(timeoutMs, &FAbort);
    } catch (const EOvraLinkError&) {
      if (!FTcp.IsConnected()) FConnected = false;
      throw;
    }
  }
  // Bytes left over from an earlier port read are served first, without touching the port.
  if (FSerialHead < FSerialTail) return FSerialBuf[FSerialHead++];
  TOvraV24Port* port = SerialPort();
  const uint32_t deadline = TickDeadline(static_cast<uint32_t>(std::max(timeoutMs, 0)));
  try {
    for (;;) {
      if (FAbort.load()) Raise("Aborted.");
      int waiting = port->InQueueCount();
      if (waiting > 0) {
        // Takes everything waiting, up to the buffer size, in one read; the following calls serve
        // the rest from the buffer.
        int n = port->Read(FSerialBuf, std::min<int>(waiting, sizeof FSerialBuf));
        if (n > 0) {
          FSerialHead = 1;
          FSerialTail = n;
          return FSerialBuf[0];
        }
      }
      uint32_t now = GetTickCount32();
      // -1 means a timeout, not an error; each caller decides whether that fails.
      if (DeadlinePassedAt(deadline, now)) return -1;
      // Waits at most 100 ms at a time so the abort flag is polled: 250 ms left gives waits of
      // 100, 100 and 50.
      port->WaitForInput(std::min<int>(static_cast<int>(deadline - now), 100));
    }
  } catch (const EOvraLinkError& e) {
    // An abort passes through unchanged; any other link error means the port is gone, so the link
    // is marked down and reported as "Lost Connection".
    if (std::string(e.what()) == "Aborted.") throw;
    FConnected = false;
    Raise("Lost Connection");
  }
}

int TOvraTpConnector::ReadByteOrFail() {
  int b = ReadByteRaw(FReceiveTimeout);
  if (b < 0) Raise("Timeout Error. No byte received.");
  return b;
}

void TOvraTpConnector::WriteBytes(const std::string& bytes) {
  if (FLinkType.load() == kLinkTcp) {
    try {
      FTcp.Write(bytes);
    } catch (const EOvraLinkError&) {
      FConnected = false;
      throw;
    }
    return;
  }
  try {
    TOvraV24Port* port = SerialPort();
    // A negative write count raises inside the try, and the handler below marks the link down just
    // as it does for a port that is not open.
    if (port->Write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())) < 0)
      Raise("Lost Connection");
  } catch (const EOvraLinkError&) {
    FConnected = false;
    Raise("Lost Connection");
  }
}

void TOvraTpConnector::ClearBuffers() {
  // The buffered bytes are discarded on every link type, so a stale byte cannot start the next
  // answer.
  FSerialHead = FSerialTail = 0;
  if (FLinkType.load() == kLinkTcp) {
    FTcp.Drain();
    AddLog("Clear all Buffers");
  } else if (FSerial && FSerial->IsOpen()) {
    FSerial->ClearBuffers();
  }
}

// ---------------------------------------------------------------------------
// Text dialogue
// ---------------------------------------------------------------------------

void TOvraTpConnector::TransmitText(const std::string& text, char terminator) {
  // The text dialogue applies only to serial links: on TCP nothing is sent and ReceiveText returns
  // empty.
  if (FLinkType.load() == kLinkTcp) return;
  // exchange clears the flag as it reads it, so a pending abort fails only this one call.
  if (FAbort.exchange(false)) Fail("Aborted.");
  try {
    WriteBytes(text + terminator);
  } catch (const EOvraLinkError& e) {
    Fail(e.what());
  }
  AddLog("TpConnector Transmitted: " + text);
}

std::string TOvraTpConnector::ReceiveText(char terminator, int maximum) {
  if (FLinkType.load() == kLinkTcp) return {};
  if (FAbort.exchange(false)) Fail("Aborted.");
  std::string text;
  try {
    // Stops after maximum characters even when no terminator came; the terminator itself is kept
    // in the result.
    while (static_cast<int>(text.size()) < maximum) {
      char c = static_cast<char>(ReadByteOrFail());
      text += c;
      if (c == terminator) break;
    }
  } catch (const EOvraLinkError& e) {
    Fail(e.what());
  }
  AddLog("ReceiveText: " + text);
  return text;
}

std::string TOvraTpConnector::ReadLine(int maximum, bool* timedOut) {
  std::string line;
  *timedOut = false;
  while (static_cast<int>(line.size()) < maximum) {
    // A newline ends the line and is not stored; carriage returns are kept, and callers trim them.
    int b = ReadByteRaw(FReceiveTimeout);
    if (b < 0) {
      *timedOut = true;
      break;
    }
    if (b == '\n') break;
    line += static_cast<char>(b);
  }
  // A timeout with nothing read is not logged.
  if (!line.empty() || !*timedOut) {
    std::string logged = line;
    // Each occurrence of the secret is overwritten with as many asterisks, so the PIN that
    // CheckPinAndNetwork sends is not written to the log.
    if (!FLogSecret.empty())
      for (size_t at; (at = logged.find(FLogSecret)) != std::string::npos;)
        logged.replace(at, FLogSecret.size(), std::string(FLogSecret.size(), '*'));
    AddLog("ReceiveText: " + logged);
  }
  return line;
}

// One command of the AT dialogue: input is purged first, so an answer left
// over from an earlier command can never pass for this one's; blank lines
// and the modem's echo of the command are skipped, and the checks apply to
// the next two lines (fewer when a final result code ends the answer).
std::vector<std::string> TOvraTpConnector::AtCommand(const std::string& command, const std::string& logged) {
  ClearBuffers();
  if (FAbort.load()) Raise("Aborted.");
  WriteBytes(command + "\r");
  AddLog("TpConnector Transmitted: " + logged);
  std::vector<std::string> lines;
  const std::string echo = UpperAscii(Trim(command));
  // At most 16 reads. The echo "AT", a blank line and "OK" give just "OK", and the loop stops
  // there because OK is a final result.
  for (int read = 0; read < 16 && lines.size() < 2; ++read) {
    bool timedOut = false;
    std::string line = Trim(ReadLine(kLineMax, &timedOut));
    if (!line.empty() && UpperAscii(line) != echo) {
      lines.push_back(line);
      if (IsFinalResult(line)) break;
    }
    if (timedOut) break;
  }
  return lines;
}

// ---------------------------------------------------------------------------
// Modem
// ---------------------------------------------------------------------------

bool TOvraTpConnector::Dial(const std::string& phone, const std::string& pin) {
  try {
    for (char c : phone)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ';') Raise("Illegal phone number.");
    if (phone.empty()) Raise("Illegal phone number.");
    // An empty PIN is allowed and means no PIN was given; otherwise it must be 4 to 8 ASCII
    // digits.
    if (!pin.empty() && (pin.size() < 4 || pin.size() > 8 ||
                         !std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; })))
      Raise("Illegal PIN. A PIN has 4 to 8 digits.");
    FLinkType = kLinkModem;
    DialSteps(phone, pin);
  } catch (const EOvraLinkError& e) {
    // Cleared so that an abort which ended this dial does not also cancel the next call.
    FAbort = false;
    Fail(e.what());
  }
  // IsConnected also checks DCD, so a modem line that lost its carrier right after CONNECT gives
  // false.
  return IsConnected();
}

void TOvraTpConnector::DialSteps(const std::string& phone, const std::string& pin) {
  Step(0, "Set up connection via modem");
  TOvraV24Port* port = SerialPort();
  port->SetDtr(false);
  port->SetRts(false);
  Step(10, "Initializing COM interface");
  WaitMs(FPauses.Settle);
  ClearBuffers();
  if (FConnected.load()) {
    try {
      HangUp(3000);
    } catch (const EOvraLinkError&) {
      // A modem that does not hang up cleanly is reset by the checks below.
    }
    ClearBuffers();
  }
  Step(20, "Checking modem status");
  CheckModemState();
  Step(30, "Checking modem type");
  if (IsGsmModem()) CheckPinAndNetwork(pin);
  Step(70, "Select");
  DialNumber(phone);
  Step(100, "Connected");
}

void TOvraTpConnector::CheckModemState() {
  bool answered = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<std::string> lines = AtCommand("AT", "AT");
    // Records whether any line came at all, which selects between the two error messages below.
    answered = answered || !lines.empty();
    for (const std::string& l : lines)
      if (UpperAscii(l) == "OK") return;
    WaitMs(FPauses.Settle);
    ClearBuffers();
  }
  Raise(answered ? "CheckModemState failed" : "Error checking modemstate.");
}

bool TOvraTpConnector::IsGsmModem() {
  std::vector<std::string> lines = AtCommand("AT+CGMI", "AT+CGMI");
  if (lines.empty()) Raise("Error checking for gsm-modem.");
  // A first line containing ERROR means the modem rejected +CGMI, and it is treated as not being a
  // GSM modem.
  if (Contains(lines[0], "ERROR")) return false;
  if (lines.size() > 1 && Contains(lines[1], "+ERROR")) return false;
  return true;
}

void TOvraTpConnector::CheckPinAndNetwork(const std::string& pin) {
  Step(40, "Checking pin status");
  bool pinSent = false;
  // At most one PIN entry: a second "not ready" after a PIN was taken means
  // the card wants more than a PIN (PUK), which the dialogue cannot give.
  for (int round = 0; round < 2; ++round) {
    std::vector<std::string> lines = AtCommand("AT+CPIN?", "AT+CPIN?");
    if (lines.empty()) Raise("Error checking Pin state.");
    bool ready = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return Contains(l, "+CPIN: READY"); });
    if (ready) {
      Step(50, "Initialising SIM card");
      WaitMs(FPauses.AfterPin);
      Step(60, "Checking network registration");
      std::vector<std::string> reg = AtCommand("AT+CREG?", "AT+CREG?");
      if (reg.empty()) Raise("Error checking Network Registration.");
      for (const std::string& l : reg)
        if (Contains(l, "0,1") || Contains(l, "0,5") || Contains(l, "0,001")) return;
      Raise("GsmModem is not registered to network");
    }
    if (pin.empty()) Raise("No PIN Please enter the PIN for the current SIM-Card.");
    if (pinSent) Raise("Incorrect PIN. Please enter the correct PIN for the current SIM-Card.");
    // The PIN answer gets 5 s; the saved timeout and the log secret are restored on both the
    // normal path and the exception path.
    int saved = FReceiveTimeout;
    FReceiveTimeout = 5000;
    FLogSecret = pin;
    std::vector<std::string> answer;
    try {
      answer = AtCommand("AT+CPIN=\"" + pin + "\"", "AT+CPIN=\"" + std::string(pin.size(), '*') + "\"");
    } catch (...) {
      FLogSecret.clear();
      FReceiveTimeout = saved;
      throw;
    }
    FLogSecret.clear();
    FReceiveTimeout = saved;
    // A second round that finds the SIM still not ready then fails with the wrong-PIN message.
    pinSent = true;
    if (answer.empty()) Raise("Error setting Pin.");
    if (Contains(answer[0], "ERROR") || (answer.size() > 1 && Contains(answer[1], "+ERROR")))
      Raise("Incorrect PIN. Please enter the correct PIN for the current SIM-Card.");
  }
  Raise("Error setting Pin.");
}

void TOvraTpConnector::DialNumber(const std::string& phone) {
  int saved = FReceiveTimeout;
  // Dialling waits up to 90 s for the answer; if AtCommand throws, the Fail in Dial resets the
  // timeout to the default.
  FReceiveTimeout = 90000;
  std::vector<std::string> lines = AtCommand("ATD " + phone, "ATD " + phone);
  FReceiveTimeout = saved;
  if (lines.empty()) Raise("Unable to connect. No answer from modem.");
  std::string result;
  for (const std::string& l : lines)
    if (IsFinalResult(l)) result = UpperAscii(l);
  if (result.rfind("CONNECT", 0) == 0) {
    WaitMs(FPauses.AfterConnect);
    SetReceiveTimeout(10000);
    if (FSerial) FSerial->ResetByteTimeout();
    ResetReceiveTimeout();
    // MarkAnswer starts the idle and answer clocks from the moment of connection.
    FConnected = true;
    MarkAnswer();
    return;
  }
  if (result == "BUSY") Raise("Unable to connect. Line is Busy.");
  if (result == "NO CARRIER") Raise("Unable to connect. Modem reported no Carrier.");
  if (result == "NO DIALTONE") Raise("Unable to connect. Modem reported no dialtone.");
  if (result == "NO ANSWER") Raise("Unable to connect. Modem reported no answer.");
  // This also catches "+CME ERROR" and "+CMS ERROR" results.
  if (result.find("ERROR") != std::string::npos) Raise("Unable to connect. Modem reported error.");
  // Reached when no final result code came at all, which leaves result empty.
  Raise("Connection Error.");
}

void TOvraTpConnector::HangUp(int timeoutMs) {
  if (FLinkType.load() == kLinkTcp) {
    Disconnect();
    return;
  }
  try {
    ClearBuffers();
    if (FLinkType.load() == kLinkModem && FConnected.load()) {
      Step(0, "Disconnect connection");
      SetReceiveTimeout(timeoutMs);
      bool timedOut = false;
      Step(33, "Disconnecting...");
      // Three escalating attempts, "+++AT\r", then "+++\r", then a bare "+++", each followed by
      // one line read; the next one is tried only if the previous read timed out.
      WriteBytes("+++AT\r");
      ReadLine(kLineMax, &timedOut);
      if (timedOut) {
        Step(66, "Disconnecting...");
        WriteBytes("+++\r");
        WaitMs(FPauses.Settle);
        ReadLine(kLineMax, &timedOut);
      }
      if (timedOut) {
        Step(99, "Disconnecting...");
        ClearBuffers();
        WriteBytes("+++");
        WaitMs(FPauses.Settle);
        ReadLine(kLineMax, &timedOut);
      }
      // ATH0 is sent whatever the escape attempts returned; a further line is read only while the
      // modem still reports a carrier.
      WriteBytes("ATH0\r");
      AddLog("TpConnector Transmitted: ATH0");
      WaitMs(FPauses.AfterHangUp);
      if (IsConnected()) ReadLine(kLineMax, &timedOut);
      ClearBuffers();
      Step(100, "Connection disconnected");
    }
    // Also reached for direct lines and for modems that were not connected, so every serial link
    // ends here disconnected and with default timeouts.
    FConnected = false;
    if (FSerial) FSerial->ResetByteTimeout();
    ResetReceiveTimeout();
  } catch (const EOvraLinkError&) {
    // On failure the link is marked down anyway, and errors from clearing the buffers are
    // swallowed so that Fail reports the hang-up error.
    FAbort = false;
    FConnected = false;
    try {
      ClearBuffers();
    } catch (const EOvraLinkError&) {
    }
    Fail("Error on modem hangup.");
  }
}

// ---------------------------------------------------------------------------
// Direct line and TCP
// ---------------------------------------------------------------------------

void TOvraTpConnector::ConnectDirect() {
  try {
    FLinkType = kLinkDirect;
    // These steps only report progress; the port must already be open, otherwise SerialPort throws
    // "Serial port not open".
    Step(0, "Set up connection via modem");
    Step(30, "Open interface");
    Step(60, "Set pins");
    TOvraV24Port* port = SerialPort();
    port->SetDtr(false);
    port->SetRts(false);
    WaitMs(FPauses.Settle);
    ClearBuffers();
    // WaitMs raises on an abort; an abort set after the wait leaves the link unconnected without
    // raising.
    FConnected = !FAbort.load();
    MarkAnswer();
    Step(100, "Connected");
  } catch (const EOvraLinkError& e) {
    FAbort = false;
    Fail(e.what());
  }
}

bool TOvraTpConnector::ConnectTcp(const std::string& host, int port) {
  FLinkType = kLinkTcp;
  try {
    Step(0, "Connecting");
    Step(10, "Connecting");
    Step(50, "Connecting");
    // The connect attempt is limited to kTcpConnectLimit and can be cut short through FAbort.
    FTcp.Connect(host, port, kTcpConnectLimit, &FAbort);
    FConnected = FTcp.IsConnected();
    MarkAnswer();
    Step(80, "Connected");
    AddLog("Connected with " + host + ":" + std::to_string(port));
  } catch (const EOvraLinkError& e) {
    FTcp.Close();
    FConnected = false;
    FAbort = false;
    // The final progress report carries the error text before Fail raises.
    if (OnStep) OnStep(100, std::string("Error while setting up connection: ") + e.what());
    Fail(std::string("Network connection error: ") + e.what());
  }
  return FConnected.load();
}

// The descriptor is taken as already connected; nothing is checked.
void TOvraTpConnector::AdoptTcp(int fd) {
  FLinkType = kLinkTcp;
  FTcp.Adopt(fd);
  FConnected = true;
  MarkAnswer();
}

void TOvraTpConnector::Disconnect() {
  if (FLinkType.load() == kLinkTcp) {
    FTcp.Close();
    FConnected = false;
    AddLog("Disconnected");
  }
}

// ---------------------------------------------------------------------------
// Packets
// ---------------------------------------------------------------------------

std::string TOvraTpConnector::MaskedPacket(const TOvraTpHeader& header, std::string_view chunk,
                                           const std::string& packet) const {
  // Nothing is masked without a mask function, for message numbers outside one byte, or for empty
  // data.
  if (!FLogMask || header.Message < 0 || header.Message > 255 || chunk.empty()) return packet;
  std::vector<bool> mask = FLogMask('+', static_cast<uint8_t>(header.Message),
                                    reinterpret_cast<const uint8_t*>(chunk.data()), static_cast<int>(chunk.size()));
  if (std::find(mask.begin(), mask.end(), true) == mask.end()) return packet;
  size_t colon = packet.find(':');
  size_t close = packet.find(']');
  // When any mask bit is set, everything between the first ':' and the first ']' becomes asterisks
  // of the same length: "x:ab12]y" gives "x:****]y".
  return packet.substr(0, colon + 1) + std::string(close - colon - 1, '*') + packet.substr(close);
}

void TOvraTpConnector::SendPacket(const TOvraTpHeader& header, std::string_view chunk) {
  std::string packet = EncodeTpPacket(header, chunk);
  WriteBytes(packet);
  // The masked copy is built only when some log will take it, and it leaves out the packet's last
  // character.
  if (FLog.load() || (FSerial && FSerial->IsLogging()))
    AddLog("Paket \xFC" "bertragen: " + MaskedPacket(header, chunk, packet.substr(0, packet.size() - 1)));
}

void TOvraTpConnector::CheckModemDrop(const std::string& seen) {
  std::string u = UpperAscii(seen);
  if (u.find("NO CARRIER") != std::string::npos) {
    FConnected = false;
    Raise("Connection closed by device. NO CARRIER");
  }
  if (u.find("NO DIALTONE") != std::string::npos) {
    FConnected = false;
    Raise("Connection closed by device. NO DIALTONE");
  }
}

void TOvraTpConnector::ReceiveBody(std::string& body) {
  // One deadline covers the whole body.
  const int limit = ModemLink() ? kModemPacketLimit : FEndTimeout;
  const uint32_t deadline = TickDeadline(static_cast<uint32_t>(limit));
  bool colon = false, close = false;
  for (;;) {
    int b;
    try {
      uint32_t now = GetTickCount32();
      // Each read gets only what is left of that deadline, so a slow trickle of bytes cannot
      // stretch it.
      b = DeadlinePassedAt(deadline, now) ? -1 : ReadByteRaw(static_cast<int>(deadline - now));
    } catch (const EOvraLinkError& e) {
      Raise(std::string("Problem processing Byte: ") + e.what());
    }
    if (b < 0) Raise("Timeout Error. No end-symbol received.");
    char c = static_cast<char>(b);
    // '#' ends the body and is not stored in it.
    if (c == '#') return;
    if (!IsTpSymbol(c)) {
      if (ModemLink()) {
        // A modem that loses the carrier says so in the middle of the data.
        std::string line(1, c);
        // Reads up to 64 more bytes at 200 ms each, stopping at a newline once more than two
        // characters are held, so a "NO CARRIER" line arriving inside a packet is recognised;
        // otherwise the illegal-symbol error follows.
        for (int i = 0; i < 64; ++i) {
          int more = ReadByteRaw(200);
          if (more < 0) break;
          line += static_cast<char>(more);
          if (more == '\n' && line.size() > 2) break;
        }
        CheckModemDrop(line);
      }
      Raise(std::string("Received illegal symbol: ") + c);
    }
    if (c == ':') {
      // At most one ':' and one ']' are allowed in a body; their order is not checked here.
      if (colon) Raise("Illegal start-position.");
      colon = true;
    } else if (c == ']') {
      if (close) Raise("Illegal end-position.");
      close = true;
    }
    // The body is limited to kTpReceiveBuffer characters.
    if (body.size() >= static_cast<size_t>(kTpReceiveBuffer)) Raise("Buffer overflow on received string.");
    body += c;
  }
}

TOvraTpPacket TOvraTpConnector::ReceivePacket(int64_t maxAnswer) {
  AddLog("ReceivePacket:");
  std::string body;
  try {
    const int limit = ModemLink() ? kModemPacketLimit : FStartTimeout;
    const uint32_t deadline = TickDeadline(static_cast<uint32_t>(limit));
    std::string seen;
    for (;;) {
      uint32_t now = GetTickCount32();
      // Bytes before '[' are discarded; on a modem link the last 64 of them are kept so that a
      // carrier loss can be spotted.
      int b = DeadlinePassedAt(deadline, now) ? -1 : ReadByteRaw(static_cast<int>(deadline - now));
      if (b < 0) Raise("Timeout Error. No start-symbol received.");
      if (b == '[') break;
      if (ModemLink()) {
        seen += static_cast<char>(b);
        if (seen.size() > 64) seen.erase(0, seen.size() - 64);
        CheckModemDrop(seen);
      }
    }
    AddLog("Received start-symbol");
    ReceiveBody(body);
    AddLog("Received end-symbol");
    TOvraTpPacket p = DecodeTpPacket(body, maxAnswer);
    AddLog("Received Message: [" + body + "#");
    return p;
  } catch (const EOvraLinkError&) {
    AddLog("Message with error: [" + body);
    // On any link error the receive timeout and the buffers are reset before the error is
    // rethrown; errors while clearing are swallowed so that the original error is the one that
    // propagates.
    FReceiveTimeout = kDefaultReceiveTimeout;
    try {
      ClearBuffers();
    } catch (const EOvraLinkError&) {
    }
    throw;
  }
}

} // namespace plova
