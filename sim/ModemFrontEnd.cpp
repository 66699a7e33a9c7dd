/*
 * Presents a modem on a pseudo-terminal. In command mode it parses AT lines and answers them, with
 * PIN and registration checks when GSM is enabled. In data mode it feeds bytes to FMaster and
 * queues FMaster's outputs with their delays. Output sits in FOut as timed chunks: AddPollFds,
 * TimeoutMs and HandlePollFds let an outer poll loop wake when a chunk falls due, and Flush writes
 * it. Without emulation the modem starts in data mode.
 */
#include "ModemFrontEnd.h"

#include "base/DataUtils.h"
#include "PtyLink.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace plova::sim {

namespace {

} // namespace

TModemFrontEnd::TModemFrontEnd(std::string linkPath, TSimBus& bus, TModemOptions options)
    : FLinkPath(std::move(linkPath)), FBus(bus), FOptions(std::move(options)), FMaster(bus, FOptions.ChunkLimit),
      FDataMode(!FOptions.Emulate), FPinReady(FOptions.Pin.empty()) {}

TModemFrontEnd::~TModemFrontEnd() { Stop(); }

void TModemFrontEnd::OpenPty() { OpenLinkedPty(FLinkPath, FPtyMaster, FSlave); }

void TModemFrontEnd::ClosePty() {
  if (FPtyMaster >= 0) close(FPtyMaster);
  if (FSlave >= 0) close(FSlave);
  FPtyMaster = FSlave = -1;
}

void TModemFrontEnd::Start() { OpenPty(); }

void TModemFrontEnd::Stop() {
  if (FPtyMaster < 0) return;
  ClosePty();
  unlink(FLinkPath.c_str());
}

// Opens the replacement pty before closing the old descriptors. It then drops queued and
// half-written output and the parse state, and returns to the starting mode.
void TModemFrontEnd::CutLink() {
  int oldMaster = FPtyMaster, oldSlave = FSlave;
  FPtyMaster = FSlave = -1;
  OpenPty();
  close(oldMaster);
  close(oldSlave);
  FOut.clear();
  FWriting.clear();
  FMaster.Reset();
  FDataMode = !FOptions.Emulate;
  FLine.clear();
  FPluses = 0;
}

// Returns false without emulation. With emulation it reports NO CARRIER only if data mode was
// active, and returns true either way.
bool TModemFrontEnd::DropCarrier() {
  if (!FOptions.Emulate) return false;
  if (FDataMode) {
    FDataMode = false;
    FMaster.Reset();
    Result("NO CARRIER");
  }
  return true;
}

bool TModemFrontEnd::SetDialResult(const std::string& result) {
  if (!FOptions.Emulate) return false;
  FOptions.DialResult = result;
  return true;
}

void TModemFrontEnd::Send(const std::string& bytes, int delayMs, bool carrierLost) {
  TClock::time_point due = TClock::now() + std::chrono::milliseconds(delayMs);
  // Due times never go backwards, so chunks leave in the order they were queued. For example, a
  // 500 ms chunk followed by a 0 ms chunk makes both due at +500 ms.
  if (!FOut.empty()) due = std::max(due, FOut.back().Due);
  FOut.push_back({due, bytes, carrierLost});
}

void TModemFrontEnd::FromWire(const std::string& bytes) {
  std::string data;
  // Hands the bytes gathered so far to FMaster in one piece. It runs before an escape switches
  // mode and once at the end, so bytes ahead of "+++" still reach FMaster.
  auto passData = [&] {
    if (data.empty()) return;
    for (TMasterOutput& o : FMaster.Feed(data)) {
      // A cut connection on a serial line is a lost carrier.
      bool lost = o.CarrierLost || (o.CloseAfter && FOptions.Emulate);
      // Without emulation, a closing reply goes out plainly. With emulation, NO CARRIER is
      // appended and the chunk is marked as carrier loss.
      if (o.CloseAfter && !FOptions.Emulate) {
        Send(o.Bytes, o.DelayMs);
        continue;
      }
      Send(o.Bytes + (o.CloseAfter ? "\r\nNO CARRIER\r\n" : ""), o.DelayMs, lost);
    }
    data.clear();
  };
  for (char c : bytes) {
    if (FDataMode) {
      // Each '+' counts toward the escape. The third in a row passes on the pending data, leaves
      // data mode and answers OK.
      if (FOptions.Emulate && c == '+') {
        if (++FPluses == 3) {
          passData();
          FPluses = 0;
          FDataMode = false;
          FMaster.Reset();
          Result("OK");
        }
        continue;
      }
      FPluses = 0;
      data += c;
      continue;
    }
    // Echo applies only in command mode, and it includes the CR.
    if (FOptions.Echo) Send(std::string(1, c));
    if (c == '\r') {
      std::string line = FLine;
      FLine.clear();
      line.erase(0, line.find_first_not_of('+'));  // "+++AT": the escape already reached us in data mode
      Command(line);
    } else if (c != '\n' && FLine.size() < 256) {
      FLine += c;
    }
  }
  passData();
}

void TModemFrontEnd::Command(const std::string& raw) {
  // Commands are matched in upper case, but the PIN below is taken from raw so its case is kept.
  const std::string cmd = UpperAscii(raw);
  if (cmd.empty()) return;
  if (cmd == "AT" || cmd == "ATZ" || cmd == "ATH" || cmd == "ATH0") return Result("OK");
  if (cmd == "ATE0" || cmd == "ATE1") {
    FOptions.Echo = cmd == "ATE1";
    return Result("OK");
  }
  if (cmd == "AT+CGMI") {
    if (!FOptions.Gsm) return Result("ERROR");
    Result("OVRA SIM GSM");
    return Result("OK");
  }
  // Without GSM, any AT+C command not handled above fails.
  if (!FOptions.Gsm && cmd.rfind("AT+C", 0) == 0) return Result("ERROR");
  if (cmd == "AT+CPIN?") {
    Result(FPinReady ? "+CPIN: READY" : FPinFailures >= 3 ? "+CPIN: SIM PUK" : "+CPIN: SIM PIN");
    return Result("OK");
  }
  if (cmd.rfind("AT+CPIN=", 0) == 0) {
    std::string pin = raw.substr(8);
    pin.erase(std::remove(pin.begin(), pin.end(), '"'), pin.end());
    // After three wrong PINs the status reads SIM PUK, and even the right PIN is refused.
    if (!FPinReady && FPinFailures < 3 && pin == FOptions.Pin) {
      FPinReady = true;
      return Result("OK");
    }
    if (!FPinReady) ++FPinFailures;
    return Result("+CME ERROR: 16");
  }
  if (cmd == "AT+CREG?") {
    if (!FPinReady) return Result("+CME ERROR: 11");
    Result("+CREG: 0," + std::to_string(FOptions.Registration));
    return Result("OK");
  }
  if (cmd.rfind("ATD", 0) == 0) {
    // "silent" gives no reply at all and stays in command mode.
    if (FOptions.DialResult == "silent") return;
    std::string r = FOptions.DialResult;
    // With GSM, CONNECT turns into NO CARRIER unless the PIN has been entered and registration is
    // 1 or 5.
    if (r.rfind("CONNECT", 0) == 0 && FOptions.Gsm && (!FPinReady || (FOptions.Registration != 1 && FOptions.Registration != 5)))
      r = "NO CARRIER";
    Result(r);
    if (r.rfind("CONNECT", 0) == 0) {
      FDataMode = true;
      FMaster.Reset();
    }
    return;
  }
  Result("ERROR");
}

void TModemFrontEnd::AddPollFds(std::vector<pollfd>& fds) {
  short events = POLLIN;
  // POLLOUT is requested only while a chunk is being written or one is due now. Otherwise
  // TimeoutMs wakes the loop when the next chunk falls due.
  if (!FWriting.empty() || (!FOut.empty() && FOut.front().Due <= TClock::now())) events |= POLLOUT;
  fds.push_back({FPtyMaster, events, 0});
}

int TModemFrontEnd::TimeoutMs() {
  // Returns -1 while a write is pending (POLLOUT will wake the loop) or when nothing is queued.
  // Rounding up keeps poll from waking just before the due time.
  if (!FWriting.empty() || FOut.empty()) return -1;
  auto wait = FOut.front().Due - TClock::now();
  if (wait <= TClock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

void TModemFrontEnd::Flush() {
  // Takes the next due chunk only when nothing is half written. A carrier-loss chunk leaves data
  // mode as it is taken, before its bytes are written.
  while (FWriting.empty() && !FOut.empty() && FOut.front().Due <= TClock::now()) {
    FWriting = FOut.front().Bytes;
    if (FOut.front().CarrierLost) {
      FDataMode = false;
      FMaster.Reset();
    }
    FOut.pop_front();
  }
  while (!FWriting.empty()) {
    ssize_t w = write(FPtyMaster, FWriting.data(), FWriting.size());
    // On a short or failed write it stops; the rest stays in FWriting, and AddPollFds asks for
    // POLLOUT.
    if (w <= 0) return;
    FWriting.erase(0, static_cast<size_t>(w));
    // Once a chunk is fully written, pulls in the next due chunk so the loop keeps writing.
    if (FWriting.empty()) Flush();
  }
}

void TModemFrontEnd::HandlePollFds(const pollfd* fds, size_t count) {
  if (count < 1 || FPtyMaster < 0) return;
  if (fds[0].revents & POLLIN) {
    char buf[4096];
    // Reads at most 4096 bytes per wake, and later bytes wait for the next poll.
    ssize_t n = read(FPtyMaster, buf, sizeof buf);
    if (n > 0) FromWire(std::string(buf, static_cast<size_t>(n)));
  }
  Flush();
}

} // namespace plova::sim
