#pragma once
// One background job at a time, for an owner that must stay responsive while
// a long device transfer runs: the worker thread, the abort flag the job's
// loops poll, the join, and the completion delivered on the UI thread
// (PostToMainThread).
//
// The owner keeps a TAsyncWorker as a member and stops it first thing in its
// destructor (Stop), before the members the job uses go away. Completions and
// posts that arrive after the worker is gone do nothing, so a window may close
// while its transfer's completion is still queued.
//
// Threads: Start, Stop, AbortAndWait and IsActive are for the owner's thread;
// RequestAbort, AbortRequested, Post and the error text may be used from any
// thread.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace plova {

class TAsyncWorker {
public:
  // abortFlag: an owner whose synchronous paths poll a flag of their own
  // passes it, so one flag stops both; otherwise the worker keeps its own.
  explicit TAsyncWorker(std::atomic<bool>* abortFlag = nullptr);
  ~TAsyncWorker();
  TAsyncWorker(const TAsyncWorker&) = delete;
  TAsyncWorker& operator=(const TAsyncWorker&) = delete;

  // Runs job on a new thread (after joining a finished one) and then done
  // with the job's answer on the UI thread; the worker counts as active until
  // done has been called. The abort flag is cleared here, not on the thread,
  // so an abort asked for right after the start is not lost. A job that
  // raises answers `failed`, its reason in LastError (cleared here).
  // Precondition: not active (the owner raises its own message first).
  void Start(std::function<int()> job, std::function<void(int)> done, int failed = 0);
  bool IsActive() const { return FActive.load(); }
  // Whether the calling thread is the worker's.
  bool OnWorker() const { return FId.load() == std::this_thread::get_id(); }

  void RequestAbort() { FAbort->store(true); }
  void ClearAbort() { FAbort->store(false); }
  bool AbortRequested() const { return FAbort->load(); }
  const std::atomic<bool>& AbortFlag() const { return *FAbort; }

  // Asks a running job to stop and waits until its thread is gone, for an
  // owner that goes away with the job's buffers. The completion still comes
  // later on the UI thread. Does nothing on the worker itself.
  void AbortAndWait();
  // AbortAndWait, and no queued completion or post runs any more.
  void Stop();

  // From the worker: fn runs on the UI thread unless the worker is gone by
  // then. From any other thread fn runs at once.
  void Post(std::function<void()> fn);

  // The text of the failure that ended the last job ("" after a clean one),
  // written by the job, read by the owner.
  std::string LastError() const;
  void SetLastError(const std::string& text);

private:
  void JoinFinished();
  void Complete(std::function<void(int)>& done, int result);

  std::atomic<bool> FOwnAbort{false};
  std::atomic<bool>* FAbort;
  std::thread FThread;
  std::atomic<std::thread::id> FId{};
  std::atomic<bool> FActive{false};
  mutable std::mutex FErrorMutex;
  std::string FLastError;
  // Queued completions hold a weak reference: once this is reset they do
  // nothing.
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

} // namespace plova
