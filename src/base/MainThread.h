#pragma once
// Completion of worker-thread jobs on the UI thread. The desktop program
// installs a poster built on Qt's queued invocation; the command line and the
// tests install a TMainThreadQueue and drain it.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace plova {

using TMainThreadPoster = std::function<void(std::function<void()>)>;

// Installs the poster used by PostToMainThread (thread-safe).
void SetMainThreadPoster(TMainThreadPoster poster);

// Runs fn on the UI thread. Without an installed poster fn runs at once on
// the calling thread.
void PostToMainThread(std::function<void()> fn);

// A simple queue for programs without an event loop.
class TMainThreadQueue {
public:
  void Post(std::function<void()> fn);
  // Runs every queued job; answers how many ran.
  int Drain();
  // Waits up to timeoutMs for at least one job, then drains. Answers how many ran.
  int WaitAndDrain(int timeoutMs);
  // Installs this queue as the main-thread poster.
  void Install();

private:
  std::mutex FMutex;
  std::condition_variable FCond;
  std::deque<std::function<void()>> FJobs;
};

} // namespace plova
