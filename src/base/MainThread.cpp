/*
 * Routes jobs to the UI thread: PostToMainThread hands each job to the poster set by
 * SetMainThreadPoster, or runs it inline when none is set. A TMainThreadQueue becomes that poster
 * after Install, and its owner runs the queued jobs with Drain or WaitAndDrain.
 */
#include "base/MainThread.h"

#include <chrono>

namespace plova {

namespace {
std::mutex gPosterMutex;
TMainThreadPoster gPoster;
} // namespace

void SetMainThreadPoster(TMainThreadPoster poster) {
  std::lock_guard<std::mutex> lock(gPosterMutex);
  gPoster = std::move(poster);
}

void PostToMainThread(std::function<void()> fn) {
  TMainThreadPoster poster;
  {
    std::lock_guard<std::mutex> lock(gPosterMutex);
    poster = gPoster;
  }
  if (poster)
    poster(std::move(fn));
  else
    fn();
}

void TMainThreadQueue::Post(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FJobs.push_back(std::move(fn));
  }
  FCond.notify_all();
}

int TMainThreadQueue::Drain() {
  std::deque<std::function<void()>> jobs;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // Swapping the deque out lets the jobs run without FMutex held, so a job may Post again; jobs
    // posted that way wait for the next Drain.
    jobs.swap(FJobs);
  }
  for (auto& j : jobs) j();
  return static_cast<int>(jobs.size());
}

int TMainThreadQueue::WaitAndDrain(int timeoutMs) {
  {
    std::unique_lock<std::mutex> lock(FMutex);
    FCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !FJobs.empty(); });
  }
  return Drain();
}

void TMainThreadQueue::Install() {
  SetMainThreadPoster([this](std::function<void()> fn) { Post(std::move(fn)); });
}

} // namespace plova
