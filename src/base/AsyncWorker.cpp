#include "base/AsyncWorker.h"

#include "base/MainThread.h"

namespace plova {

TAsyncWorker::TAsyncWorker(std::atomic<bool>* abortFlag) : FAbort(abortFlag ? abortFlag : &FOwnAbort) {}

TAsyncWorker::~TAsyncWorker() { Stop(); }

void TAsyncWorker::Start(std::function<int()> job, std::function<void(int)> done, int failed) {
  JoinFinished();
  ClearAbort();
  SetLastError("");
  FActive = true;
  std::weak_ptr<int> alive = FAlive;
  FThread = std::thread([this, alive, failed, job = std::move(job), done = std::move(done)]() mutable {
    FId = std::this_thread::get_id();
    int result = failed;
    try {
      result = job();
    } catch (const std::exception& e) {
      // The owner reads the reason after the completion; a job that set its
      // own text before raising keeps it.
      if (LastError().empty()) SetLastError(e.what());
    }
    PostToMainThread([this, alive, result, done = std::move(done)]() mutable {
      if (alive.expired()) return;
      Complete(done, result);
    });
  });
}

void TAsyncWorker::Complete(std::function<void(int)>& done, int result) {
  // The thread's last act was to post this; wait until it is gone so nothing
  // of it outlives the job. Without a UI loop this runs on the worker itself,
  // which cannot join itself: the next start or Stop joins it.
  if (!OnWorker() && FThread.joinable()) {
    FThread.join();
    FId = std::thread::id();
  }
  FActive = false;
  if (done) done(result);
}

void TAsyncWorker::AbortAndWait() {
  if (!FThread.joinable() || OnWorker()) return;
  RequestAbort();
  FThread.join();
  FId = std::thread::id();
}

void TAsyncWorker::Stop() {
  AbortAndWait();
  FAlive.reset();
}

void TAsyncWorker::JoinFinished() {
  if (FThread.joinable() && !FActive.load()) {
    FThread.join();
    FId = std::thread::id();
  }
}

void TAsyncWorker::Post(std::function<void()> fn) {
  if (!OnWorker()) {
    fn();
    return;
  }
  std::weak_ptr<int> alive = FAlive;
  PostToMainThread([alive, fn = std::move(fn)] {
    if (!alive.expired()) fn();
  });
}

std::string TAsyncWorker::LastError() const {
  std::lock_guard<std::mutex> lock(FErrorMutex);
  return FLastError;
}

void TAsyncWorker::SetLastError(const std::string& text) {
  std::lock_guard<std::mutex> lock(FErrorMutex);
  FLastError = text;
}

} // namespace plova
