/*
 * Collects response times of the link exchanges and their error count behind one mutex. A
 * StartClock/StopClock pair times a good exchange; CountError counts a failed one. Each change
 * takes a copy of the figures under the lock, and Notify posts that copy to OnChange on the main
 * thread after the lock is released.
 */
#include "ovra/link/V24Monitor.h"

#include "base/Format.h"
#include "base/MainThread.h"
#include "base/Tick.h"

namespace plova {

void TOvraV24Monitor::StartClock() {
  std::lock_guard<std::mutex> lock(FMutex);
  FStartTick = GetTickCount32();
}

void TOvraV24Monitor::StopClock() {
  TOvraV24MonitorStats s;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // Unsigned subtraction before the cast keeps the elapsed time right across a wrap of the
    // 32-bit tick.
    int32_t last = static_cast<int32_t>(GetTickCount32() - FStartTick);
    FStats.Last = last;
    // A minimum of 0 counts as not yet set, so after Reset the first exchange becomes the minimum;
    // a 0 ms exchange is replaced by the next one.
    if (last < FStats.Minimum || FStats.Minimum <= 0) FStats.Minimum = last;
    if (last > FStats.Maximum) FStats.Maximum = last;
    FStats.Count++;
    FStats.Total += last;
    // Count was raised just before, so the division never sees zero; the average is whole
    // milliseconds, rounded down.
    FStats.Average = FStats.Total / FStats.Count;
    s = FStats;
  }
  // Called outside the lock because Notify takes the same non-recursive mutex itself.
  Notify(s);
}

void TOvraV24Monitor::CountError() {
  TOvraV24MonitorStats s;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FStats.Last = 0;
    FStats.ErrorCount++;
    s = FStats;
  }
  Notify(s);
}

void TOvraV24Monitor::Reset() {
  std::lock_guard<std::mutex> lock(FMutex);
  FStats.Count = 0;
  FStats.ErrorCount = 0;
  FStats.Maximum = 0;
  FStats.Minimum = 0;
  FStats.Total = 0;
}

TOvraV24MonitorStats TOvraV24Monitor::Stats() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FStats;
}

std::string TOvraV24Monitor::StatisticsText() const { return StatisticsText(Stats()); }

std::string TOvraV24Monitor::StatisticsText(const TOvraV24MonitorStats& s) {
  return Format("Count:%5d   Last:%5dms   Min:%5dms   Max:%5dms   Avg:%5dms   Error:%5d",
                {s.Count, s.Last, s.Minimum, s.Maximum, s.Average, s.ErrorCount});
}

void TOvraV24Monitor::SetOnChange(std::function<void(const TOvraV24MonitorStats&)> handler) {
  std::lock_guard<std::mutex> lock(FMutex);
  OnChange = std::move(handler);
}

void TOvraV24Monitor::Notify(const TOvraV24MonitorStats& s) {
  std::function<void(const TOvraV24MonitorStats&)> handler;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // The handler is copied under the lock so SetOnChange from another thread cannot change it
    // mid-call; the post then runs without the lock held.
    handler = OnChange;
  }
  if (!handler) return;
  PostToMainThread([handler, s] { handler(s); });
}

} // namespace plova
