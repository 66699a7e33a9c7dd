/*
 * Builds two small in-memory recordings for the export tests: one sampled at a fixed rate with
 * three channels, min/max values and states, and one with time stamps, sub-times and a single
 * channel. Each builder calls SetShape before it touches channels, value arrays, states or the
 * time base, then returns the recording with its visible range set.
 */
#include "ExportFixtures.h"

#include "common/TestHelpers.h"

namespace plova::test {

namespace {
// Writes the listed values to consecutive slots from index 0; slots past the list are not touched.
void Fill(TSampleArray& a, std::initializer_list<int32_t> values) {
  size_t i = 0;
  for (int32_t v : values) a.Set(i++, v);
}
}  // namespace

std::unique_ptr<TRecording> MakeSampledRecording() {
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = kSourceDevice;
  r->SampleRate = 5000;
  r->PreTriggerCount = 1;
  r->SetShape({.ChannelCount = 3, .RecordCount = 3, .HasMinMaxValues = true, .HasStates = true});
  r->FileName = "/data/sampled.cvrf";
  // Sets a channel's caption, unit and decimals and returns it, so the caller can go on filling
  // its arrays.
  auto channel = [&](int i, const char* name, const std::string& unit, int decimals) -> TRecordingSensorWrapper& {
    auto& ch = r->Channel(i);
    ch.CustomName = name;
    ch.MeasureUnit = unit;
    ch.Decimals = decimals;
    return ch;
  };
  auto& temp = channel(0, "Temp", L1("°C"), 1);
  // Values are raw integers scaled by Decimals: 215 with one decimal prints as 21.5, and
  // kVdr3NoValue prints as "---".
  Fill(temp.Values, {215, -3, kVdr3NoValue});
  Fill(temp.MinValues, {210, -5, kVdr3NoValue});
  Fill(temp.MaxValues, {220, 1, kVdr3NoValue});
  temp.ShowMinMax = true;
  Fill(channel(1, "Druck", "bar", 2).Values, {100, 125, -250});
  auto& aux = channel(2, "Aux", "", 0);
  Fill(aux.Values, {7, 8, 9});
  aux.Visible = false;
  // Setting 2 gives min/max columns only to channels with ShowMinMax on, here channel 0.
  r->ShowTableMinMax = 2;
  // Bit 0 is T1 and bit 2 is T3, so 0x0005 prints as "T1, T3"; 0x8000 makes row 2 a marked row.
  r->States->StateValues = {0x0001, 0x0005, 0x8000};
  r->TimeBase->FirstVisibleIndex = 0;
  r->TimeBase->LastVisibleIndex = 2;
  return r;
}

std::unique_ptr<TRecording> MakeStampedRecording() {
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = kSourceDevice;
  r->SetShape({.ChannelCount = 1, .RecordCount = 3, .HasTimeStamps = true, .HasSubTimes = true});
  r->FileName = "/data/stamped.cvrf";
  // 13 * 3600 + 62 = 46862 seconds into the day, which is 13:01:02.
  constexpr uint32_t k20010101At130102 = 366u * 86400u + 13u * 3600u + 62u;
  r->TimeBase->TimeStamps = {k20010101At130102, k20010101At130102 + 1, k20010101At130102 + 2};
  // Sub-times are in tenths of a millisecond: 50 prints as ",005" and 9990 as ",999".
  Fill(r->TimeBase->SubTimes->Values, {50, 9990, 0});
  r->TimeBase->TimeStampHasDate = false;
  auto& ch = r->Channel(0);
  // The quote and the semicolon test quote doubling and list separators inside a caption.
  ch.CustomName = "5\" Rohr;A";
  Fill(ch.Values, {1, 2, 3});
  r->TimeBase->FirstVisibleIndex = 1;
  r->TimeBase->LastVisibleIndex = 2;
  return r;
}

}  // namespace plova::test
