#include "base/AsyncWorker.h"
#include "base/MainThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace plova;

namespace {

// A UI thread stand-in: completions queue here until drained.
struct TQueueFixture : ::testing::Test {
  TMainThreadQueue Queue;
  void SetUp() override { Queue.Install(); }
  void TearDown() override { SetMainThreadPoster(nullptr); }
  // Drains until the worker has reported, at most about five seconds.
  void DrainUntilIdle(TAsyncWorker& w) {
    for (int i = 0; i < 500 && w.IsActive(); ++i) Queue.WaitAndDrain(10);
  }
};

} // namespace

TEST_F(TQueueFixture, CompletionComesOnTheDrainingThreadAndEndsTheActiveState) {
  TAsyncWorker w;
  int answer = -1;
  bool activeInDone = true;
  w.Start([] { return 42; }, [&](int r) {
    answer = r;
    activeInDone = w.IsActive();
  });
  EXPECT_TRUE(w.IsActive());  // until the completion ran here
  DrainUntilIdle(w);
  EXPECT_EQ(answer, 42);
  EXPECT_FALSE(activeInDone);
  EXPECT_EQ(w.LastError(), "");
}

TEST_F(TQueueFixture, ARaisingJobAnswersTheFailedValueAndKeepsItsReason) {
  TAsyncWorker w;
  int answer = 0;
  w.Start([]() -> int { throw std::runtime_error("line gone"); }, [&](int r) { answer = r; }, -7);
  DrainUntilIdle(w);
  EXPECT_EQ(answer, -7);
  EXPECT_EQ(w.LastError(), "line gone");
}

TEST_F(TQueueFixture, AbortReachesTheLoopAndAnExternalFlagIsShared) {
  std::atomic<bool> linkAbort{true};  // a stale abort must not stop the new job
  TAsyncWorker w(&linkAbort);
  int loops = 0;
  int answer = 0;
  w.Start(
      [&] {
        while (!w.AbortRequested()) ++loops;
        return -2;
      },
      [&](int r) { answer = r; });
  EXPECT_FALSE(linkAbort.load());
  linkAbort = true;  // what the owner's synchronous abort does
  DrainUntilIdle(w);
  EXPECT_EQ(answer, -2);
  EXPECT_TRUE(w.AbortRequested());
}

TEST_F(TQueueFixture, AfterStopNoQueuedCompletionOrPostRuns) {
  bool ran = false;
  {
    TAsyncWorker w;
    w.Start(
        [&] {
          w.Post([&] { ran = true; });
          return 1;
        },
        [&](int) { ran = true; });
    w.AbortAndWait();  // the thread is gone, its completion still queued
    w.Stop();
  }
  Queue.Drain();
  EXPECT_FALSE(ran);
}

TEST(AsyncWorker, WithoutAUiLoopTheCompletionRunsOnTheWorkerAndTheNextStartJoinsIt) {
  SetMainThreadPoster(nullptr);
  TAsyncWorker w;
  std::atomic<int> done{0};
  for (int i = 1; i <= 3; ++i) {
    while (w.IsActive()) std::this_thread::yield();
    w.Start([i] { return i; }, [&](int r) { done += r; });
  }
  while (w.IsActive()) std::this_thread::yield();
  w.Stop();
  EXPECT_EQ(done.load(), 6);
}
