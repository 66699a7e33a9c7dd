#pragma once
// Request/answer exchanges with a remote master unit over the TP link. A
// request's payload goes out in chunks no larger than the peer accepts; the
// answer comes back in chunks the master sends from the offset asked for.
// Each step (one packet out, one packet in) is tried up to four times (the
// first attempt and three retries) before the request fails.
//
// Long requests run on a worker thread the connector owns: progress and
// completion are delivered on the UI thread (PostToMainThread), an abort
// is an atomic flag the loops poll, and the worker is joined before the
// connector goes away.

#include "base/AsyncWorker.h"
#include "ovra/link/TpConnector.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace plova {

class TOvraTpMasterConnector : public TOvraTpConnector {
public:
  enum : int { kStateFinished = 0, kStateRunning = 1, kStateFailed = 2 };
  static constexpr int kRetries = 3;
  // Remote-only messages: a raw frame to the master's sensor line and back,
  // and raw bytes to that line without an answer (the retrigger).
  static constexpr int kRawFrame = 256;
  static constexpr int kRawBytes = 257;

  explicit TOvraTpMasterConnector(TOvraV24Connector* serial);
  ~TOvraTpMasterConnector() override;

  // One remote message. The answer (at most maxAnswer bytes) replaces the
  // contents of answer; answers its length.
  int Request(int number, const std::vector<uint8_t>& request, int maxAnswer, std::vector<uint8_t>& answer);
  // The raw form: answer must have room for maxAnswer bytes.
  int Request(int number, const uint8_t* request, int length, int maxAnswer, uint8_t* answer);

  // Runs one Request on the worker, asking for the answer from startOffset
  // on (a download resumed after a cut). OnRequestDone receives the answer
  // length, −2 after an abort, or the end of the last good answer chunk
  // after another failure; AsyncAnswer holds the bytes then.
  void StartRequest(int number, std::vector<uint8_t> request, int maxAnswer, int startOffset = 0);
  bool IsTransferActive() const { return FWorker.IsActive(); }
  const std::vector<uint8_t>& AsyncAnswer() const { return FAsyncAnswer; }
  // The text of the failure that ended the last asynchronous request.
  std::string LastError() const;

  void SendTpRetrigger();
  int State() const { return FState.load(); }

  // Per mille; on the UI thread.
  std::function<void(int)> OnProgress;
  std::function<void(int)> OnRequestDone;

private:
  int RunRequest(int number, const uint8_t* request, int64_t length, int64_t maxAnswer,
                 std::vector<uint8_t>& answer, int64_t startOffset);
  void ReportProgress(int perMille);

  std::atomic<int> FState{kStateFinished};
  int64_t FPeerChunkLimit = 0;
  std::vector<uint8_t> FAsyncAnswer;
  std::atomic<int64_t> FAsyncReceived{0};
  // The request thread; it stops on the link's own abort flag, so an abort
  // also ends a synchronous request.
  TAsyncWorker FWorker{&FAbort};
};

} // namespace plova
