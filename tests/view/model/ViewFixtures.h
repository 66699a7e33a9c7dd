#pragma once
// Small recordings and a fixed-width text measure for the view model tests.

#include "recording/Recording.h"
#include "view/CommonView.h"

#include <memory>
#include <string>
#include <vector>

namespace plova::test {

// Every character 6 pixels wide, text 14 pixels high.
class TFixedMeasure : public ITextMeasure {
public:
  int TextWidth(const std::string& text) const override { return 6 * static_cast<int>(text.size()); }
  int TextHeight() const override { return 14; }
};

// A record-based recording (device source, no sample rate: one step per
// record): sample i of channel c is 100 * c + i; every channel 0…1000 in
// full and current range, visible; the whole time range shown.
inline std::unique_ptr<TRecording> MakeRecordBased(int channels, int records) {
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = kSourceDevice;
  r->SetShape({.ChannelCount = channels, .RecordCount = records});
  for (int c = 0; c < channels; ++c) {
    auto& ch = r->Channel(c);
    ch.DeviceName = "Ch" + std::to_string(c);
    ch.ColorIndex = c % 10;
    ch.FullLoRange = ch.CurrentLoRange = 0;
    ch.FullHiRange = ch.CurrentHiRange = 1000;
    for (int i = 0; i < records; ++i) ch.Values[static_cast<size_t>(i)] = 100 * c + i;
  }
  r->ResetView();
  return r;
}

// One channel over the given time stamps (and sub-times when given).
inline std::unique_ptr<TRecording> MakeStamped(const std::vector<uint32_t>& stamps,
                                               const std::vector<int32_t>& subTimes = {}) {
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = kSourceDevice;
  int n = static_cast<int>(stamps.size());
  r->SetShape({.ChannelCount = 1, .RecordCount = n, .HasTimeStamps = true, .HasSubTimes = !subTimes.empty()});
  r->TimeBase->TimeStamps = stamps;
  for (size_t i = 0; i < subTimes.size(); ++i) r->TimeBase->SubTimes->Values.Set(i, subTimes[i]);
  auto& ch = r->Channel(0);
  ch.FullHiRange = ch.CurrentHiRange = 1000;
  for (int i = 0; i < n; ++i) ch.Values[static_cast<size_t>(i)] = i;
  r->ResetView();
  return r;
}

} // namespace plova::test
