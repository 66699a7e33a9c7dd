#include "ovra/link/TpMasterConnector.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/MainThread.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plova {

namespace {
const char* kNotConnected = "TOvraTpMasterConnector: Not connected. Please reconnect.";
}

TOvraTpMasterConnector::TOvraTpMasterConnector(TOvraV24Connector* serial) : TOvraTpConnector(serial) {}

TOvraTpMasterConnector::~TOvraTpMasterConnector() {
  FAbort = true;
  if (FWorker.joinable()) FWorker.join();
  FAlive.reset();
}

void TOvraTpMasterConnector::JoinFinishedWorker() {
  if (FWorker.joinable() && !FWorkerActive.load()) FWorker.join();
}

void TOvraTpMasterConnector::ReportProgress(int perMille) {
  if (!OnProgress) return;
  if (std::this_thread::get_id() != FWorkerId.load()) {
    OnProgress(perMille);
    return;
  }
  std::weak_ptr<int> alive = FAlive;
  PostToMainThread([this, alive, perMille] {
    if (alive.lock() && OnProgress) OnProgress(perMille);
  });
}

std::string TOvraTpMasterConnector::LastError() const { return FLastError; }

int TOvraTpMasterConnector::Request(int number, const std::vector<uint8_t>& request, int maxAnswer,
                                    std::vector<uint8_t>& answer) {
  if (FWorkerActive.load() && std::this_thread::get_id() != FWorkerId.load())
    throw EOvraLinkError("Asynchron Transfer still active!");
  if (std::this_thread::get_id() != FWorkerId.load()) FAbort = false;
  int n = RunRequest(number, request.data(), static_cast<int64_t>(request.size()), maxAnswer, answer, 0);
  answer.resize(static_cast<size_t>(n));
  return n;
}

int TOvraTpMasterConnector::Request(int number, const uint8_t* request, int length, int maxAnswer,
                                    uint8_t* answer) {
  std::vector<uint8_t> in(request, request + std::max(length, 0));
  std::vector<uint8_t> out;
  int n = Request(number, in, maxAnswer, out);
  if (n > 0) std::memcpy(answer, out.data(), static_cast<size_t>(n));
  return n;
}

int TOvraTpMasterConnector::RunRequest(int number, const uint8_t* request, int64_t length, int64_t maxAnswer,
                                       std::vector<uint8_t>& answer, int64_t startOffset) {
  ClearBuffers();
  if (!IsConnected()) {
    AddLog(kNotConnected);
    throw EOvraLinkError(kNotConnected);
  }
  answer.clear();
  int64_t sent = 0;
  int64_t received = startOffset;
  int64_t lastTotal = 0;  // each request starts with no total seen
  int retry = 0;
  FState = kStateRunning;
  TOvraTpHeader out;
  std::string chunk;
  while (FState.load() == kStateRunning) {
    if (retry == 0) {
      out = TOvraTpHeader{};
      out.Message = number;
      out.Total = length;
      out.Offset = sent;
      const int64_t limit = FPeerChunkLimit > 0 ? FPeerChunkLimit : kOwnChunkLimit;
      out.Chunk = std::min(limit, length - sent);
      out.RequestedOffset = received;
      out.ChunkLimit = kOwnChunkLimit;
      chunk.assign(reinterpret_cast<const char*>(request) + sent, static_cast<size_t>(out.Chunk));
      sent += out.Chunk;
    }
    try {
      SendPacket(out, chunk);
      TOvraTpPacket in = ReceivePacket(maxAnswer);
      const TOvraTpHeader& h = in.Header;
      try {
        if (h.Total < lastTotal - 1)
          throw EOvraLinkError(Format("Totalsize decreased. Received: %d - Last: %d", {h.Total, lastTotal}));
        if (h.Offset != out.RequestedOffset) throw EOvraLinkError("Unexpected Offset");
        if (h.Message != number) throw EOvraLinkError("Unexpected MessageNumber");
      } catch (const EOvraLinkError&) {
        AddLog("Message with error");
        ClearBuffers();
        throw;
      }
      lastTotal = h.Total;
      if (h.ChunkLimit > 0) FPeerChunkLimit = std::min<int64_t>(h.ChunkLimit, kTpMaxDataChars / 4 * 3);
      const int64_t end = h.Offset + h.Chunk;
      if (static_cast<int64_t>(answer.size()) < end) answer.resize(static_cast<size_t>(end));
      std::copy(in.Data.begin(), in.Data.end(), answer.begin() + h.Offset);
      received = std::max(received, end);
      FAsyncReceived = received;
      AddLog("ReceivePacket finished");
      retry = 0;
      if (end == h.Total && sent == length) FState = kStateFinished;
      int perMille = h.Total > 0 ? static_cast<int>(std::lround(static_cast<double>(end) * 1000.0 / h.Total))
                     : length > 0 ? static_cast<int>(std::lround(static_cast<double>(sent) * 1000.0 / length))
                                  : 1000;
      ReportProgress(perMille);
      MarkAnswer();
    } catch (const EOvraLinkError& e) {
      // A link that is gone, or a user who gave up, makes a retry pointless.
      if (retry >= kRetries || FAbort.load() || !IsConnected()) {
        FState = kStateFailed;
        try {
          ClearBuffers();
        } catch (const EOvraLinkError&) {
        }
        Fail(e.what());
      }
      ++retry;
      AddLog("N\xE4" "chster Versuch (" + std::to_string(retry) + ")");
    }
  }
  return static_cast<int>(received);
}

void TOvraTpMasterConnector::StartRequest(int number, std::vector<uint8_t> request, int maxAnswer, int startOffset) {
  if (FWorkerActive.load()) throw EOvraLinkError("Asynchron Transfer still active!");
  JoinFinishedWorker();
  FAbort = false;
  FLastError.clear();
  FAsyncAnswer.clear();
  FAsyncReceived = startOffset;
  FWorkerActive = true;
  std::weak_ptr<int> alive = FAlive;
  FWorker = std::thread([this, alive, number, request = std::move(request), maxAnswer, startOffset] {
    FWorkerId = std::this_thread::get_id();
    int result;
    std::string error;
    try {
      result = RunRequest(number, request.data(), static_cast<int64_t>(request.size()), maxAnswer, FAsyncAnswer,
                          startOffset);
    } catch (const std::exception& e) {
      error = e.what();
      result = FAbort.load() ? -2 : static_cast<int>(FAsyncReceived.load());
    }
    FLastError = error;
    FWorkerId = std::thread::id{};
    FWorkerActive = false;
    const std::thread::id self = std::this_thread::get_id();
    PostToMainThread([this, alive, result, self] {
      if (!alive.lock()) return;
      // Without a UI loop the completion runs here on the worker, which
      // cannot join itself; the next start or the destructor joins it.
      if (std::this_thread::get_id() != self) JoinFinishedWorker();
      if (OnRequestDone) OnRequestDone(result);
    });
  });
}

void TOvraTpMasterConnector::SendTpRetrigger() {
  const uint8_t esc = 0x1B;
  uint8_t none = 0;
  Request(kRawBytes, &esc, 1, 0, &none);
  AddLog("Paket \xFC" "bertragen:  ESC");
  MarkRetrigger();
}

} // namespace plova
