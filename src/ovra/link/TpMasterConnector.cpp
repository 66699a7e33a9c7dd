/*
 * Carries one numbered message to the remote master and collects its answer through a loop of
 * packet exchanges. Each round sends the next slice of the request together with the answer offset
 * wanted next, then places the returned chunk at its own offset in the answer. Request runs that
 * loop on the calling thread and StartRequest runs it on FWorker. Both share FAbort, FState,
 * FPeerChunkLimit and the progress callback. A failed round is resent unchanged until kRetries is
 * used up, and then the link's Fail is called.
 */
#include "ovra/link/TpMasterConnector.h"

#include "base/Errors.h"
#include "base/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plova {

namespace {
// One text serves both the log line and the exception, so the two always match.
const char* kNotConnected = "Not connected. Please reconnect.";
}

TOvraTpMasterConnector::TOvraTpMasterConnector(TOvraV24Connector* serial) : TOvraTpConnector(serial) {}

// Stopping the worker first means no queued job or posted progress call can run against a
// half-destroyed connector.
TOvraTpMasterConnector::~TOvraTpMasterConnector() { FWorker.Stop(); }

void TOvraTpMasterConnector::ReportProgress(int perMille) {
  if (!OnProgress) return;
  // OnProgress is checked again when the posted call runs, because it may have been cleared
  // between posting and running.
  FWorker.Post([this, perMille] {
    if (OnProgress) OnProgress(perMille);
  });
}

std::string TOvraTpMasterConnector::LastError() const { return FWorker.LastError(); }

int TOvraTpMasterConnector::Request(int number, const std::vector<uint8_t>& request, int maxAnswer,
                                    std::vector<uint8_t>& answer) {
  // From the worker thread itself this check lets the call through, so code running inside an
  // asynchronous request can still issue a Request.
  if (FWorker.IsActive() && !FWorker.OnWorker()) throw EOvraLinkError("Asynchron Transfer still active!");
  // The abort flag is reset only for a request started off the worker, so an abort aimed at a
  // running asynchronous request is not wiped out.
  if (!FWorker.OnWorker()) FAbort = false;
  int n = RunRequest(number, request.data(), static_cast<int64_t>(request.size()), maxAnswer, answer, 0);
  // The answer is cut to the highest offset received, which is the value returned.
  answer.resize(static_cast<size_t>(n));
  return n;
}

int TOvraTpMasterConnector::Request(int number, const uint8_t* request, int length, int maxAnswer,
                                    uint8_t* answer) {
  // A negative length is treated as an empty request rather than building a vector from a reversed
  // range.
  std::vector<uint8_t> in(request, request + std::max(length, 0));
  std::vector<uint8_t> out;
  int n = Request(number, in, maxAnswer, out);
  // The caller's buffer must hold maxAnswer bytes; DecodeTpPacket already rejects any chunk ending
  // beyond maxAnswer.
  if (n > 0) std::memcpy(answer, out.data(), static_cast<size_t>(n));
  return n;
}

int TOvraTpMasterConnector::RunRequest(int number, const uint8_t* request, int64_t length, int64_t maxAnswer,
                                       std::vector<uint8_t>& answer, int64_t startOffset) {
  // Old characters on the line are dropped, so they cannot be taken for the first answer packet.
  ClearBuffers();
  if (!IsConnected()) {
    AddLog(std::string("TOvraTpMasterConnector: ") + kNotConnected);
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
    // The packet is rebuilt only after a good round. On a retry the same header and chunk go out
    // again, including the same RequestedOffset. Once the whole request is sent, Chunk becomes 0
    // and later rounds only ask for more answer.
    if (retry == 0) {
      out = TOvraTpHeader{};
      out.Message = number;
      out.Total = length;
      out.Offset = sent;
      // FPeerChunkLimit is kept between requests, so the limit the peer announced last time shapes
      // the first chunk of the next request.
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
        // A total one below the previous one is still accepted. With lastTotal 500, a total of 499
        // passes and 498 fails. The first packet always passes because lastTotal starts at 0.
        if (h.Total < lastTotal - 1)
          throw EOvraLinkError(Format("Totalsize decreased. Received: %d - Last: %d", {h.Total, lastTotal}));
        if (h.Offset != out.RequestedOffset) throw EOvraLinkError("Unexpected Offset");
        if (h.Message != number) throw EOvraLinkError("Unexpected MessageNumber");
      } catch (const EOvraLinkError&) {
        AddLog("Message with error");
        // The line is cleared before the error goes to the retry handler, so a late remainder of
        // the bad packet is not read as the next answer.
        ClearBuffers();
        throw;
      }
      lastTotal = h.Total;
      // The peer's limit is capped at 11250 bytes (15000 / 4 × 3), which is the most that fits
      // into 15000 Base64 characters.
      if (h.ChunkLimit > 0) FPeerChunkLimit = std::min<int64_t>(h.ChunkLimit, kTpMaxDataChars / 4 * 3);
      const int64_t end = h.Offset + h.Chunk;
      // The answer grows to the end of the furthest chunk; chunks are written at their offsets
      // rather than appended.
      if (static_cast<int64_t>(answer.size()) < end) answer.resize(static_cast<size_t>(end));
      std::copy(in.Data.begin(), in.Data.end(), answer.begin() + h.Offset);
      received = std::max(received, end);
      FAsyncReceived = received;
      AddLog("ReceivePacket finished");
      retry = 0;
      // The request ends only when both directions are complete: the answer reached its announced
      // total and every request byte has gone out.
      if (end == h.Total && sent == length) FState = kStateFinished;
      // Progress follows the answer when a total is known. For example, end 300 of total 1200
      // gives 250. Without a total it follows the bytes sent, and it is 1000 when neither exists.
      int perMille = h.Total > 0 ? static_cast<int>(std::lround(static_cast<double>(end) * 1000.0 / h.Total))
                     : length > 0 ? static_cast<int>(std::lround(static_cast<double>(sent) * 1000.0 / length))
                                  : 1000;
      ReportProgress(perMille);
      MarkAnswer();
    } catch (const EOvraLinkError& e) {
      // A link that is gone, or a user who gave up, makes a retry pointless.
      if (retry >= kRetries || FAbort.load() || !IsConnected()) {
        // The state is set before Fail so the loop cannot go on even if Fail returns.
        FState = kStateFailed;
        try {
          // Errors from clearing are swallowed so the text that is passed on is the original
          // failure.
          ClearBuffers();
        } catch (const EOvraLinkError&) {
        }
        Fail(e.what());
      }
      ++retry;
      AddLog("N\xE4" "chster Versuch (" + std::to_string(retry) + ")");
    }
  }
  // The highest answer offset reached, counted from startOffset.
  return static_cast<int>(received);
}

// Only one asynchronous request may run. FAsyncReceived starts at startOffset, so a request that
// fails before any chunk arrives still reports the resume point it was given.
void TOvraTpMasterConnector::StartRequest(int number, std::vector<uint8_t> request, int maxAnswer, int startOffset) {
  if (FWorker.IsActive()) throw EOvraLinkError("Asynchron Transfer still active!");
  FAsyncAnswer.clear();
  FAsyncReceived = startOffset;
  FWorker.Start(
      [this, number, request = std::move(request), maxAnswer, startOffset] {
        try {
          // The worker fills FAsyncAnswer directly, so AsyncAnswer should be read only after
          // OnRequestDone.
          return RunRequest(number, request.data(), static_cast<int64_t>(request.size()), maxAnswer, FAsyncAnswer,
                            startOffset);
        } catch (const std::exception& e) {
          FWorker.SetLastError(e.what());
          // The bytes that did arrive stay usable: a cut download resumes
          // from the end of the last good chunk.
          return FAbort.load() ? -2 : static_cast<int>(FAsyncReceived.load());
        }
      },
      [this](int result) {
        // The second callable gets the value the first one returned: the answer length, −2, or the
        // resume offset.
        if (OnRequestDone) OnRequestDone(result);
      });
}

// Sends a single ESC as a kRawBytes message with no answer room, then records the retrigger.
void TOvraTpMasterConnector::SendTpRetrigger() {
  const uint8_t esc = 0x1B;
  uint8_t none = 0;
  Request(kRawBytes, &esc, 1, 0, &none);
  AddLog("Paket \xFC" "bertragen:  ESC");
  MarkRetrigger();
}

} // namespace plova
