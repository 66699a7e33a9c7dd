#pragma once
// Response-time statistics of the direct link. Exchanges may finish on the
// transfer worker while a window shows the figures, so the counters sit
// behind a lock and OnChange receives a copy, delivered on the UI thread.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace plova {

struct TOvraV24MonitorStats {
  int32_t Total = 0;    // sum of all response times, ms
  int32_t Average = 0;  // ms
  int32_t ErrorCount = 0;
  int32_t Count = 0;    // good exchanges
  int32_t Maximum = 0;  // ms
  int32_t Minimum = 0;  // ms
  int32_t Last = 0;     // ms
};

class TOvraV24Monitor {
public:
  void StartClock();
  // Stops the clock started last and counts a good exchange.
  void StopClock();
  void CountError();
  void Reset();
  TOvraV24MonitorStats Stats() const;
  // "Count:%5d   Last:%5dms   Min:%5dms   Max:%5dms   Avg:%5dms   Error:%5d"
  std::string StatisticsText() const;
  static std::string StatisticsText(const TOvraV24MonitorStats& s);

  // Called through PostToMainThread with a copy of the figures. Set it with
  // SetOnChange while transfers may run (a window opened or closed during a
  // download); the plain member is for set-up before any exchange.
  std::function<void(const TOvraV24MonitorStats&)> OnChange;
  void SetOnChange(std::function<void(const TOvraV24MonitorStats&)> handler);

private:
  void Notify(const TOvraV24MonitorStats& s);

  mutable std::mutex FMutex;
  uint32_t FStartTick = 0;
  TOvraV24MonitorStats FStats;
};

} // namespace plova
