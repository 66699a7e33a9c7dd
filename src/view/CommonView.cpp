/*
 * Turns a recording's records and raw values into pixels and texts for a drawing, either on a time
 * axis (channel -1) or on a channel used as X axis. XAxisChannel decides which: any XAxisIndex
 * that is not a channel of the recording falls back to time. SetRecording copies the counts and
 * rebuilds the visible-channel and whisker lists. SetPlotSize fixes the pixel geometry and the
 * label steps from the value texts of the recording attached at that moment, so it is called again
 * after a new recording is attached. Every text uses FFormat.
 */
#include "view/CommonView.h"

#include "base/DataUtils.h"
#include "base/DateTimeFormat.h"
#include "base/Texts.h"
#include "base/Vdr3Utils.h"
#include "base/XmlStream.h"
#include "recording/Recording.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace plova {

namespace {

constexpr std::array<uint32_t, kColorCount> kChannelRgb = {
    0xFF0000, 0x0000A0, 0x008000, 0xFFAA00, 0xD000D0, 0x6060FF, 0x00FFFF, 0xE0E000, 0xB0B0B0, 0x000000,
};

// Pixels far outside the plot stay far outside, but clear of kNoPixel and of
// overflow when a painter takes differences of them.
constexpr double kPixelLimit = 1 << 30;

int ToPixel(double p) { return static_cast<int>(std::clamp(std::round(p), -kPixelLimit, kPixelLimit)); }

// A fixed-point number in the decimal separator of fs.
std::string FixedText(int64_t v, int decimals, const TFormatSettings& fs) {
  std::string s = XmlFixedToStr(v, decimals);
  // Every '.' in the text takes the separator, whatever the number of decimals.
  for (char& c : s)
    if (c == '.') c = fs.DecimalSeparator;
  return s;
}

} // namespace

uint32_t ChannelColorRgb(int colorIndex) {
  // An index outside 0…kColorCount−1 gives 0 and never reads past the table.
  if (colorIndex < 0 || colorIndex >= kColorCount) return 0;
  return kChannelRgb[static_cast<size_t>(colorIndex)];
}

// Clamping maps any index to a valid text: -3 gives the first colour's text and 12 gives the last.
int ChannelColorTextId(int colorIndex) { return txt::ChannelColorFirst + std::clamp(colorIndex, 0, kColorCount - 1); }

int LineStyleTextId(int style) { return txt::LineStyleFirst + std::clamp(style, 0, 2); }

// ---------------------------------------------------------------------------
// Recording and geometry

void TCommonView::SetRecording(TRecording* recording) {
  // Set before the rebuild, which reads FRecording.
  FRecording = recording;
  RebuildVisibleChannels();
}

void TCommonView::SetPlotSize(int width, int height, const ITextMeasure& measure) {
  // Storing size minus one makes pixel coordinates run 0…FWidth over width pixels; the floor of 1
  // keeps a collapsed widget from giving a zero-sized plot.
  FWidth = std::max(width - 1, 1);
  FHeight = std::max(height - 1, 1);
  int widest = 0;
  int axis = XAxisChannel();
  // Eleven labels at fractions 0, 0.1 … 1 of the X axis are measured and the widest decides the
  // step; on a time axis these are time texts.
  for (int i = 0; i <= 10; ++i) widest = std::max(widest, measure.TextWidth(ValueTextAtFraction(axis, i / 10.0)));
  FXLabelStep = XStepFor(widest, FWidth);
  FYLabelStep = YStepFor(measure.TextHeight(), FHeight);
}

namespace {

// The largest step whose labels fit: room for `room[k]` texts gives kSteps[k].
int StepFor(int size, int plot, const std::array<int, 3>& room) {
  static constexpr std::array<int, 3> kSteps = {10, 5, 2};
  for (size_t k = 0; k < room.size(); ++k)
    if (static_cast<int64_t>(room[k]) * size < plot) return kSteps[k];
  // Even the smallest room does not fit: one label's worth.
  return 1;
}

} // namespace

int TCommonView::XStepFor(int widestText, int plotWidth) { return StepFor(widestText, plotWidth, {13, 8, 4}); }

int TCommonView::YStepFor(int textHeight, int plotHeight) { return StepFor(textHeight, plotHeight, {12, 6, 3}); }

void TCommonView::RebuildVisibleChannels() {
  FVisible.clear();
  FWhiskers.clear();
  // Without a recording both counts are 0 and both lists stay empty.
  FChannelCount = FRecording ? FRecording->ChannelCount() : 0;
  FRecordCount = FRecording ? FRecording->RecordCount() : 0;
  if (!FRecording) return;
  const TRecording& r = *FRecording;
  for (int c = 0; c < FChannelCount; ++c) {
    const auto& ch = r.Channel(c);
    if (!ch.Visible) continue;
    FVisible.push_back(c);
    // FWhiskers runs parallel to FVisible. ShowTableMinMax 1 turns whiskers on for every visible
    // channel, and 2 only for those with ShowMinMax. Both need the recording to have min/max
    // values.
    FWhiskers.push_back(r.HasMinMaxValues() && (r.ShowTableMinMax == 1 || (r.ShowTableMinMax == 2 && ch.ShowMinMax)));
  }
}

bool TCommonView::IsVisibleChannel(int channel) const {
  return std::find(FVisible.begin(), FVisible.end(), channel) != FVisible.end();
}

bool TCommonView::HasData() const { return FRecording && FRecording->TimeBase; }

bool TCommonView::IsChannel(int channel) const { return FRecording && channel >= 0 && channel < FRecording->ChannelCount(); }

// ---------------------------------------------------------------------------
// The X axis

int TCommonView::XAxisChannel() const {
  if (!FRecording) return -1;
  // An XAxisIndex that is out of range falls back to the time axis.
  return IsChannel(FRecording->XAxisIndex) ? FRecording->XAxisIndex : -1;
}

int64_t TCommonView::TimeSpan() const {
  const auto& tb = *FRecording->TimeBase;
  int64_t span = static_cast<int64_t>(tb.HiRange) - tb.LoRange;
  // The floor (1 with sub-times, 10 without) keeps the divisions in XPixelOfRecord and
  // SpanText-like arithmetic off zero; the 64-bit difference cannot overflow.
  return std::max<int64_t>(span, FRecording->HasSubTimes() ? 1 : 10);
}

int TCommonView::XPixelOfRecord(int record) const {
  if (!HasData()) return kNoPixel;
  int axis = XAxisChannel();
  if (axis >= 0) {
    int32_t v = FRecording->Channel(axis).Value(record);
    if (v == kVdr3NoValue) return kNoPixel;
    return RangePixel(axis, v, FWidth);
  }
  const auto& tb = *FRecording->TimeBase;
  double span = static_cast<double>(TimeSpan());
  // x = round(W·(t − Lo)/span). Example with W = 999, Lo = 0, span = 10 and t = 5: 499.5 rounds to
  // 500.
  double x = std::round(FWidth * static_cast<double>(FRecording->RecordTime(record) - tb.LoRange) / span);
  // Sub-times are in 0.1 ms. Continuing the example with sub-time 5000: round(999·5000/100000) =
  // 50, so x = 550.
  if (FRecording->HasSubTimes()) x += std::round(FWidth * tb.SubTime(record) / (span * 10000.0));
  return ToPixel(x);
}

TCommonView::TTimePoint TCommonView::TimeAtFraction(double fraction) const {
  const auto& tb = *FRecording->TimeBase;
  double width = static_cast<double>(tb.HiRange) - tb.LoRange;
  // Without sub-times the fraction lands on a whole second or record index, and the sub-time is
  // -1.
  if (!FRecording->HasSubTimes()) return {tb.LoRange + static_cast<int64_t>(std::round(fraction * width)), -1};
  double t = tb.LoRange + fraction * width;
  double seconds = std::floor(t);
  int sub = static_cast<int>(std::round((t - seconds) * 10000.0));
  // Rounding can carry into the next second. Example: t = 4.99996 gives round(9999.6) = 10000,
  // which becomes 5 s with sub-time 0.
  if (sub >= 10000) {
    seconds += 1;
    sub = 0;
  }
  return {static_cast<int64_t>(seconds), sub};
}

int TCommonView::RecordAtFraction(double fraction) const {
  if (!HasData()) return 0;
  TTimePoint t = TimeAtFraction(fraction);
  return FRecording->FindRecord(t.Seconds, false, t.SubTime);
}

std::string TCommonView::TimeTextAt(int64_t t, int subTime) const {
  const TRecording& r = *FRecording;
  // Without time stamps, t is a record index: it is shifted by the pre-trigger count, then scaled
  // by TimeFactor with TimeDecimals.
  if (!r.HasTimeStamps())
    return FixedText((t - r.PreTriggerCount) * r.TimeBase->TimeFactor, r.TimeBase->TimeDecimals, FFormat);
  std::string text;
  // Clamped to the unsigned 32-bit range before the calendar conversion.
  uint32_t seconds = static_cast<uint32_t>(std::clamp<int64_t>(t, 0, UINT32_MAX));
  // A first record stamped 0 marks relative times, which are shown as a span.
  if (r.RecordTime(0) == 0)
    text = TimeSpanToStr(static_cast<int32_t>(std::min<int64_t>(t, INT32_MAX)));
  else if (r.TimeBase->TimeStampHasDate)
    text = DateTimeToStr(SecondsToCalendar(seconds), FFormat);
  else
    text = TimeToStr(SecondsToCalendar(seconds), FFormat);
  if (r.HasSubTimes() && subTime >= 0) {
    char buf[16];
    // The sub-time in 0.1 ms becomes three millisecond digits after a comma. Example: 1234 gives
    // ",123".
    std::snprintf(buf, sizeof buf, ",%03d", std::clamp(subTime / 10, 0, 999));
    text += buf;
  }
  return text;
}

std::string TCommonView::XValueText(int record) const { return ValueText(XAxisChannel(), record); }

std::string TCommonView::XUnitText() const { return ChannelUnit(XAxisChannel()); }

std::string TCommonView::XSpanText(double fraction) const { return SpanText(XAxisChannel(), fraction); }

std::string TCommonView::SpanText(int axis, double fraction) const {
  if (!HasData()) return "";
  if (IsChannel(axis)) {
    const auto& ch = FRecording->Channel(axis);
    double raw = std::round(fraction * (static_cast<double>(ch.CurrentHiRange) - ch.CurrentLoRange));
    // The value is clamped so the cast to 32 bits cannot overflow on a huge range.
    return SampleToStrPlain(static_cast<int32_t>(std::clamp(raw, -2147483647.0, 2147483647.0)), ch.Decimals, FFormat);
  }
  const TRecording& r = *FRecording;
  const auto& tb = *r.TimeBase;
  double span = fraction * (static_cast<double>(tb.HiRange) - tb.LoRange);
  // With record indices the rounded span is scaled like TimeTextAt's times.
  if (!r.HasTimeStamps()) return FixedText(static_cast<int64_t>(std::round(span)) * tb.TimeFactor, tb.TimeDecimals, FFormat);
  if (!r.HasSubTimes()) return TimeSpanToStr(static_cast<int32_t>(std::round(span)));
  // Below a second the milliseconds carry the information.
  double seconds = std::trunc(span);
  // Both the rounding and fabs act on the fraction, so negative spans keep their sign in the
  // seconds part.
  int ms = static_cast<int>(std::round(std::fabs(span - seconds) * 1000.0));
  if (ms >= 1000) {
    // Example: span 2.9996 gives seconds 2 and ms round(999.6) = 1000, which carries to 3 s and
    // ",000".
    seconds += span < 0 ? -1 : 1;
    ms = 0;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, ",%03d", ms);
  return TimeSpanToStr(static_cast<int32_t>(seconds)) + buf;
}

// ---------------------------------------------------------------------------
// Channels

int TCommonView::RangePixel(int channel, int32_t raw, int size) const {
  const auto& ch = FRecording->Channel(channel);
  double lo = ch.CurrentLoRange, span = static_cast<double>(ch.CurrentHiRange) - lo;
  // A zero-width range gives pixel 0 instead of dividing by zero.
  if (span == 0) return 0;
  return ToPixel(size * (raw - lo) / span);
}

int TCommonView::YPixelOfValue(int channel, int32_t raw) const {
  if (raw == kVdr3NoValue || !IsChannel(channel)) return kNoPixel;
  // Flipped, so the range's high end lands at y 0 (the top) and the low end at FHeight.
  return FHeight - RangePixel(channel, raw, FHeight);
}

int TCommonView::YPixel(int channel, int record) const {
  if (!IsChannel(channel)) return kNoPixel;
  return YPixelOfValue(channel, FRecording->Channel(channel).Value(record));
}

std::string TCommonView::ValueTextAtFraction(int channel, double fraction) const {
  if (!HasData()) return "";
  if (IsChannel(channel)) {
    const auto& ch = FRecording->Channel(channel);
    return SampleToStr(ch.FromNormalized(fraction), ch.Decimals, FFormat);
  }
  TTimePoint t = TimeAtFraction(fraction);
  return TimeTextAt(t.Seconds, t.SubTime);
}

std::string TCommonView::YSpanText(int channel, double fraction) const { return SpanText(channel, fraction); }

std::string TCommonView::ValueText(int channel, int record) const {
  if (!HasData()) return "";
  if (IsChannel(channel)) return FRecording->Channel(channel).FormatValue(record, FFormat);
  // On the time axis the record's own stamp and sub-time are used.
  return TimeTextAt(FRecording->RecordTime(record), FRecording->TimeBase->SubTime(record));
}

uint32_t TCommonView::ChannelRgb(int channel) const {
  return IsChannel(channel) ? ChannelColorRgb(FRecording->Channel(channel).ColorIndex) : 0;
}

std::string TCommonView::ChannelName(int channel) const {
  return IsChannel(channel) ? FRecording->Channel(channel).ChannelCaption() : GetText(txt::TimeCaption);
}

std::string TCommonView::ChannelUnit(int channel) const {
  if (IsChannel(channel)) return FRecording->Channel(channel).MeasureUnit;
  // The time unit exists only with a time base, so without data it is empty.
  return HasData() ? FRecording->TimeBase->TimeUnit : std::string();
}

std::string TCommonView::ChannelCaption(int channel) const {
  std::string unit = ChannelUnit(channel);
  // The blank is added only when there is a unit to follow it.
  return unit.empty() ? ChannelName(channel) : ChannelName(channel) + " " + unit;
}

} // namespace plova
