#include "PtyFrontEnd.h"
#include "PtyLink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace plova::sim {

TPtyFrontEnd::TPtyFrontEnd(std::string linkPath, TSimBus& bus, const TLinkOptions& options,
                           int lineRate)
    : FLinkPath(std::move(linkPath)), FLink(bus, options), FLineRate(lineRate) {
  FLink.OnWire = [this](const std::vector<uint8_t>& b) { Queue(b); };
}

TPtyFrontEnd::~TPtyFrontEnd() {
  Stop();
}

void TPtyFrontEnd::OpenPty() { OpenLinkedPty(FLinkPath, FMaster, FSlave); }

void TPtyFrontEnd::ClosePty() {
  if (FMaster >= 0) close(FMaster);
  if (FSlave >= 0) close(FSlave);
  FMaster = FSlave = -1;
}

void TPtyFrontEnd::Start() {
  OpenPty();
}

void TPtyFrontEnd::Stop() {
  if (FMaster < 0) return;
  ClosePty();
  unlink(FLinkPath.c_str());
}

void TPtyFrontEnd::CutLink() {
  // The client's descriptor dies with the old pty (its reads fail with EIO);
  // the link path already leads to a fresh one, as a reconnected cable would.
  int oldMaster = FMaster, oldSlave = FSlave;
  FMaster = FSlave = -1;
  OpenPty();
  close(oldMaster);
  close(oldSlave);
  FOut.clear();
  FLink.Reset();
}

void TPtyFrontEnd::Queue(const std::vector<uint8_t>& bytes) {
  // A line that has been idle starts its next byte now, not in the past.
  if (FOut.empty() && FLineRate > 0) FLineFreeAt = std::max(FLineFreeAt, TClock::now());
  FOut.insert(FOut.end(), bytes.begin(), bytes.end());
}

void TPtyFrontEnd::AddPollFds(std::vector<pollfd>& fds) {
  short events = POLLIN;
  if (!FOut.empty() && (FLineRate <= 0 || TClock::now() >= FLineFreeAt)) events |= POLLOUT;
  fds.push_back({FMaster, events, 0});
}

int TPtyFrontEnd::TimeoutMs() {
  if (FOut.empty() || FLineRate <= 0) return -1;
  auto wait = FLineFreeAt - TClock::now();
  if (wait <= TClock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

void TPtyFrontEnd::WriteDue() {
  if (FOut.empty()) return;
  size_t n = FOut.size();
  auto now = TClock::now();
  std::chrono::nanoseconds byteTime{0};
  if (FLineRate > 0) {
    byteTime = std::chrono::nanoseconds(10'000'000'000LL / FLineRate);
    if (now < FLineFreeAt) return;
    // Every byte whose time has come goes out now: the poll wake-ups are
    // far coarser than one byte time (87 us at 115200 baud).
    n = std::min<size_t>(n, 1 + static_cast<size_t>((now - FLineFreeAt) / byteTime));
  }
  uint8_t buf[4096];
  n = std::min(n, sizeof buf);
  std::copy(FOut.begin(), FOut.begin() + static_cast<std::ptrdiff_t>(n), buf);
  ssize_t w = write(FMaster, buf, n);
  if (w <= 0) return;  // the pty is full: POLLOUT tells when it has room
  FOut.erase(FOut.begin(), FOut.begin() + w);
  if (FLineRate > 0) FLineFreeAt += byteTime * w;
}

void TPtyFrontEnd::HandlePollFds(const pollfd* fds, size_t count) {
  if (count < 1 || FMaster < 0) return;
  if (fds[0].revents & POLLIN) {
    uint8_t buf[4096];
    ssize_t n = read(FMaster, buf, sizeof buf);
    if (n > 0) {
      FLink.FromWire(buf, static_cast<size_t>(n));
      if (FLink.CutRequested()) {
        CutLink();
        return;
      }
    }
  }
  WriteDue();
}

} // namespace plova::sim
