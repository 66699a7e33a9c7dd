/*
 * Builds and edits a recording. It has per-channel sample arrays with optional min/max arrays, a
 * time base with optional stamps and sub-times, and optional state words. SetShape allocates all
 * arrays for a shape. FillFromDeviceLog fills them from a device log source, and the view range on
 * the time base picks the visible records through FindRecord. ViewSettingsText and
 * ApplyViewSettingsText turn the view into text: '|' separates fields, '#' starts each channel and
 * '@' comes before the visible remark ids. Extract, Append and the channel edits reshape the
 * arrays. Channel wrappers keep a reference to their recording to read its record count,
 * time-shift switch and time base.
 */
#include "recording/Recording.h"

#include "base/DataUtils.h"
#include "base/DateTimeFormat.h"
#include "base/Texts.h"
#include "base/XmlStream.h"
#include "recording/DeviceLogSource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace plova {

namespace {

constexpr int64_t kRangeLimit = kVdr3ValueLimit;
// Append refuses a result whose combined DataSize would exceed this many bytes.
constexpr int64_t kMaxAppendBytes = 20000000;

// A "\r" before each newline is dropped, and text ending in "\n" yields a final empty line.
// "a\r\nb\n" gives "a", "b" and "".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t e = text.find('\n', start);
    std::string line = text.substr(start, e == std::string::npos ? std::string::npos : e - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (e == std::string::npos) break;
    start = e + 1;
  }
  return lines;
}

// Always returns at least one part; "" gives [""] and "1||2" gives "1", "", "2".
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t e = s.find(sep, start);
    parts.push_back(s.substr(start, e == std::string::npos ? std::string::npos : e - start));
    if (e == std::string::npos) return parts;
    start = e + 1;
  }
}

// An absent field answers def. A present one is parsed by XmlStrToInt with def as its fallback.
int64_t Field(const std::vector<std::string>& f, size_t i, int64_t def) {
  return i < f.size() ? XmlStrToInt(f[i], def) : def;
}

int ClampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Removes bit `index` from a channel bit set and moves the higher bits down.
uint32_t DropBit(uint32_t set, int index) {
  // Example: set 0b1011 with index 1 gives low 0b1 and high 0b100, so the result is 0b101. For
  // index 31 the shift by 32 is avoided.
  uint32_t low = set & ((1u << index) - 1u);
  uint32_t high = index >= 31 ? 0u : (set >> (index + 1)) << index;
  return low | high;
}

} // namespace

// ---------------------------------------------------------------------------
// Channel

void TRecordingSensorWrapper::SetTimeShift(int shift) {
  // Only a real change marks the recording unsaved.
  if (shift != FTimeShift) FRecording->IsSaved = false;
  FTimeShift = shift;
}

int32_t TRecordingSensorWrapper::At(const TSampleArray& a, int i) const {
  int64_t k = i;
  // With shift 3, displayed record 5 reads stored sample 2. Indexes outside the record count or
  // the array give the no-value mark.
  if (FTimeShift != 0 && FRecording->ApplyTimeShift) k -= FTimeShift;
  if (k < 0 || k >= FRecording->RecordCount() || k >= static_cast<int64_t>(a.size())) return kVdr3NoValue;
  return a[static_cast<size_t>(k)];
}

std::string TRecordingSensorWrapper::FormatValue(int i, const TFormatSettings& fs) const {
  return SampleToStr(Value(i), Decimals, fs);
}

double TRecordingSensorWrapper::Normalized(int32_t v) const {
  if (v == kVdr3NoValue) return std::nan("");
  // The low range maps to 0 and the high range to 1; a missing value becomes NaN.
  return (static_cast<double>(v) - CurrentLoRange) / (static_cast<double>(CurrentHiRange) - CurrentLoRange);
}

int32_t TRecordingSensorWrapper::FromNormalized(double x) const {
  if (std::isnan(x)) return kVdr3NoValue;
  // The inverse of Normalized, rounded and clamped to the int32 range without its lowest value.
  double v = CurrentLoRange + std::round(x * (static_cast<double>(CurrentHiRange) - CurrentLoRange));
  return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
}

int32_t TRecordingSensorWrapper::ScaleToPixels(int32_t v, int top, int bottom) const {
  if (v == kVdr3NoValue) return kVdr3NoValue;
  double span = static_cast<double>(CurrentHiRange) - CurrentLoRange;
  // A zero span would divide by zero, so every value goes to top.
  if (span == 0) return top;
  // Example: range 0..100, top 200, bottom 0 and v 25 give 200 + round(25·(−200)/100) = 150.
  double p = top + std::round((static_cast<double>(v) - CurrentLoRange) * (bottom - top) / span);
  return static_cast<int32_t>(std::clamp(p, -2147483647.0, 2147483647.0));
}

void TRecordingSensorWrapper::VisibleMinMax(int32_t& lo, int32_t& hi) const {
  const auto& tb = *FRecording->TimeBase;
  // The start value may be the no-value mark, which the loop replaces with the first real value.
  // If every value is missing, both stay no-value.
  lo = hi = Value(tb.FirstVisibleIndex);
  for (int i = tb.FirstVisibleIndex; i <= tb.LastVisibleIndex; ++i) {
    int32_t v = Value(i);
    if (v == kVdr3NoValue) continue;
    if (lo == kVdr3NoValue || v < lo) lo = v;
    if (hi == kVdr3NoValue || v > hi) hi = v;
  }
}

// Spans wider than twice the limit are cut to the whole allowed range. Spans under 10 are widened
// to 10, unless the current range is already 10 wide, within the limits and contains the request.
// The result is then moved inside ±limit; 5..8 becomes 5..15.
void TRecordingSensorWrapper::SetCurrentRange(int32_t lo32, int32_t hi32) {
  if (lo32 == kVdr3NoValue || hi32 == kVdr3NoValue) return;
  int64_t lo = lo32, hi = hi32;
  int64_t span = hi - lo;
  // The span is computed in 64 bits so that hi − lo cannot overflow for extreme int32 inputs.
  if (span > 2 * kRangeLimit) {
    span = 2 * kRangeLimit;
    lo = -kRangeLimit;
  }
  if (span < 10) {
    int64_t curLo = CurrentLoRange, curHi = CurrentHiRange;
    if (curHi - curLo == 10 && curLo >= -kRangeLimit && curLo <= kRangeLimit && lo >= curLo && hi <= curHi) return;
    span = 10;
  }
  if (lo + span > kRangeLimit) lo = kRangeLimit - span;
  if (lo < -kRangeLimit) lo = -kRangeLimit;
  CurrentLoRange = static_cast<int32_t>(lo);
  CurrentHiRange = static_cast<int32_t>(lo + span);
}

std::string TRecordingSensorWrapper::ChannelCaption() const {
  std::string s = CustomName.empty() ? DeviceName : CustomName;
  return NoOriginalSensor ? "*" + s : s;
}

std::string TRecordingSensorWrapper::ChannelLongCaption() const {
  std::string s = CustomName.empty() ? DeviceName : CustomName + "(" + DeviceName + ")";
  return NoOriginalSensor ? "*" + s : s;
}

std::string TRecordingSensorWrapper::UnitCaption() const {
  return MeasureUnit.empty() ? std::string() : "[" + MeasureUnit + "]";
}

// Copies every per-channel setting and array but keeps this wrapper's own recording reference.
void TRecordingSensorWrapper::CopyFrom(const TRecordingSensorWrapper& o) {
  Values = o.Values;
  MinValues = o.MinValues;
  MaxValues = o.MaxValues;
  Style = o.Style;
  ColorIndex = o.ColorIndex;
  Has32BitSize = o.Has32BitSize;
  CustomName = o.CustomName;
  DeviceLoRange = o.DeviceLoRange;
  DeviceHiRange = o.DeviceHiRange;
  FullLoRange = o.FullLoRange;
  FullHiRange = o.FullHiRange;
  CurrentLoRange = o.CurrentLoRange;
  CurrentHiRange = o.CurrentHiRange;
  Decimals = o.Decimals;
  MeasureUnit = o.MeasureUnit;
  Visible = o.Visible;
  Comment = o.Comment;
  ShowMinMax = o.ShowMinMax;
  NoOriginalSensor = o.NoOriginalSensor;
  DeviceName = o.DeviceName;
  FTimeShift = o.FTimeShift;
}

int TRecordingTimeWrapper::SubTime(int i) const {
  // Without sub-times, or outside their array, the sub-time is 0.
  if (!SubTimes || i < 0 || i >= static_cast<int>(SubTimes->Values.size())) return 0;
  return SubTimes->Values[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------------------
// Construction

TRecording::TRecording() = default;
TRecording::~TRecording() = default;

void TRecording::SetShape(const TRecordingShape& shape) {
  FShape = shape;
  // Sub-times are kept only together with time stamps.
  FShape.ChannelCount = std::clamp(shape.ChannelCount, 0, kMaxChannels);
  FShape.RecordCount = std::max(shape.RecordCount, 0);
  FShape.HasSubTimes = shape.HasSubTimes && shape.HasTimeStamps;
  size_t n = static_cast<size_t>(RecordCount());
  // All channels are rebuilt, so earlier samples and settings are discarded.
  Channels.clear();
  for (int c = 0; c < ChannelCount(); ++c) {
    auto ch = std::make_unique<TRecordingSensorWrapper>(*this);
    ch->Values.assign(n, 0);
    if (HasMinMaxValues()) {
      ch->MinValues.assign(n, 0);
      ch->MaxValues.assign(n, 0);
    }
    Channels.push_back(std::move(ch));
  }
  TimeBase = std::make_unique<TRecordingTimeWrapper>(*this);
  if (HasTimeStamps()) {
    TimeBase->TimeStamps.assign(n, 0);
    if (HasSubTimes()) {
      TimeBase->SubTimes = std::make_unique<TRecordingSensorWrapper>(*this);
      TimeBase->SubTimes->Values.assign(n, 0);
    }
  }
  States.reset();
  if (HasStates()) {
    States = std::make_unique<TRecordingStateWrapper>(*this);
    States->StateValues.assign(n, 0);
  }
  // SetupTimeBase needs the new TimeBase, so it runs last.
  SetupTimeBase();
}

void TRecording::SetupTimeBase() {
  auto& tb = *TimeBase;
  auto samples = [&] {
    tb.TimeUnit = GetText(txt::Samples);
    tb.TimeFactor = 1;
    tb.TimeDecimals = 0;
  };
  if (HasTimeStamps()) {
    tb.TimeUnit.clear();
    tb.TimeFactor = 1;
    tb.TimeDecimals = 0;
    tb.TimeStampHasDate = true;
  } else if (RecordingSource == kSourceDevice || RecordingSource == kSourceTextImport) {
    samples();
    if (SampleRate > 0) {
      // From the coarsest row down, so a minute reads "60 s" rather than "1 min".
      for (int row = static_cast<int>(kVdr3SampleTable.size()) - 1; row >= 0; --row) {
        const auto& r = kVdr3SampleTable[static_cast<size_t>(row)];
        if (SampleRate % r.Period == 0) {
          tb.TimeUnit = r.Unit;
          tb.TimeDecimals = r.Decimals;
          tb.TimeFactor = SampleRate / r.Period * r.Factor;
          break;
        }
      }
    }
  } else if (SampleRate < 0 || SampleRate >= static_cast<int>(kVdr3SampleTable.size())) {
    samples();
  } else {
    const auto& r = kVdr3SampleTable[static_cast<size_t>(SampleRate)];
    tb.TimeUnit = r.Unit;
    tb.TimeFactor = r.Factor;
    tb.TimeDecimals = r.Decimals;
  }
}

void TRecording::FillFromDeviceLog(const TDeviceLogSource& log, const std::string& sensorId, bool autoName,
                                   const std::filesystem::path& folder, const std::filesystem::path& fileName) {
  SensorId = sensorId;
  RecordingSource = kSourceDevice;
  DeviceRecordingNumber = log.RecordingNumber();
  DeviceRecordingName = log.RecordingName();
  StartTime = log.StartTime();
  RecordingType = 3;
  if (autoName) {
    char buf[32];
    // The number is zero-padded to five digits, so 42 gives "name-00042". If that file exists,
    // "-1", "-2", … are tried until a free name is found.
    std::snprintf(buf, sizeof buf, "-%5.5d", DeviceRecordingNumber);
    std::string stem = DeviceRecordingName + buf;
    std::filesystem::path p = folder / (stem + ".cvrf");
    for (int k = 1; std::filesystem::exists(p); ++k) p = folder / (stem + "-" + std::to_string(k) + ".cvrf");
    FileName = p;
    HasFileName = true;
  } else {
    FileName = fileName;
    HasFileName = !fileName.empty();
  }
  SampleRate = log.SampleRate();
  // With stamps and sub-times, log channel 0 holds the sub-times, so recording channel c reads log
  // channel c + 1.
  int first = log.HasTimeStamps() && log.HasSubTimes() ? 1 : 0;
  PreTriggerCount = log.PreTriggerCount();
  Description.clear();
  IsSaved = false;
  SetShape({.ChannelCount = log.ChannelCount() - first,
            .RecordCount = std::max(log.RecordCount(), 1),
            .HasMinMaxValues = log.HasMinMaxValues(),
            .HasTimeStamps = log.HasTimeStamps(),
            .HasSubTimes = first == 1,
            .HasStates = log.HasStates()});
  // Axis words are channel bit sets: channel 0 goes on the left and channel 1, if present, on the
  // right.
  LeftYAxis = 1;
  RightYAxis = ChannelCount() >= 2 ? 2 : 0;
  XAxisIndex = -1;
  auto setup = [&](TRecordingSensorWrapper& ch, int logChannel, int index) {
    ch.Has32BitSize = log.ChannelSampleWidth(logChannel) == 4;
    ch.DeviceName = ch.CustomName = log.ChannelName(logChannel);
    ch.DeviceLoRange = ch.FullLoRange = log.ChannelLoRange(logChannel);
    ch.DeviceHiRange = ch.FullHiRange = log.ChannelHiRange(logChannel);
    // The device range may be widened or shifted to fit the allowed limits.
    ch.SetCurrentRange(ch.DeviceLoRange, ch.DeviceHiRange);
    ch.Decimals = log.ChannelDecimals(logChannel);
    ch.MeasureUnit = log.ChannelUnit(logChannel);
    ch.Visible = true;
    ch.ColorIndex = index % 10;
    ch.ShowMinMax = false;
    ch.Style = 0;
    ch.Comment.clear();
  };
  for (int c = 0; c < ChannelCount(); ++c) setup(Channel(c), c + first, c);
  if (HasSubTimes()) setup(*TimeBase->SubTimes, 0, 0);
  if (States) States->StateCodeId = log.StateCodeId();
  int logRecords = log.RecordCount();
  // Bounded by both counts, since the shape may hold one record more than the log.
  for (int i = 0; i < logRecords && i < RecordCount(); ++i) {
    size_t k = static_cast<size_t>(i);
    if (HasTimeStamps()) TimeBase->TimeStamps[k] = log.TimeStamp(i);
    if (HasSubTimes()) TimeBase->SubTimes->Values[k] = log.Value(0, i);
    if (HasStates()) States->StateValues[k] = log.State(i);
    for (int c = 0; c < ChannelCount(); ++c) {
      auto& ch = Channel(c);
      ch.Values[k] = log.Value(c + first, i);
      if (HasMinMaxValues() && !HasSubTimes()) {
        ch.MinValues[k] = log.MinValue(c + first, i);
        ch.MaxValues[k] = log.MaxValue(c + first, i);
      }
    }
  }
  // The view is reset once the data is in. The comment is then searched for a channel-name block,
  // and force lets its names replace the custom names.
  ResetView();
  ShowTableMinMax = 2;
  Comment = log.Comment();
  NormalizeAxes();
  TakeChannelNamesFromComment(true);
}

// ---------------------------------------------------------------------------
// Names

std::string TRecording::BaseName() const { return FileName.stem().string(); }

std::string TRecording::DisplayName() const {
  std::error_code ec;
  // A failure to get the current directory leaves the full path.
  auto cwd = std::filesystem::current_path(ec);
  std::string name = FileName.string();
  if (!ec) {
    std::string prefix = cwd.string();
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    if (name.rfind(prefix, 0) == 0) return name.substr(prefix.size());
  }
  return name;
}

std::string TRecording::ListName() const {
  // Text-imported recordings are marked with a leading '*'.
  return (RecordingSource == kSourceTextImport ? "*" : "") + FileName.string();
}

// ---------------------------------------------------------------------------
// Time base

int64_t TRecording::RecordTime(int i) const {
  if (HasTimeStamps() && TimeBase && !TimeBase->TimeStamps.empty()) {
    // The index is clamped to both the record count and the stamp array, so any i answers a stamp.
    int k = std::clamp(i, 0, std::max(RecordCount() - 1, 0));
    k = std::min(k, static_cast<int>(TimeBase->TimeStamps.size()) - 1);
    return TimeBase->TimeStamps[static_cast<size_t>(k)];
  }
  return i;
}

TDateTime TRecording::RecordDateTime(int i) const {
  if (!HasTimeStamps()) return 0;
  return SecondsToCalendar(static_cast<uint32_t>(RecordTime(i)));
}

std::string TRecording::TimeText(int i, const TFormatSettings& fs) const {
  if (!HasTimeStamps()) {
    // Without stamps the time is counted from the pre-trigger record, so the records before it
    // show negative times.
    int64_t v = (static_cast<int64_t>(i) - PreTriggerCount) * TimeBase->TimeFactor;
    std::string text = XmlFixedToStr(v, TimeBase->TimeDecimals);
    std::replace(text.begin(), text.end(), '.', fs.DecimalSeparator);
    return text;
  }
  std::string text;
  // A first stamp of 0 means relative times, shown as a time span rather than a date.
  if (RecordTime(0) == 0)
    text = TimeSpanToStr(static_cast<int32_t>(RecordTime(i)));
  else if (TimeBase->TimeStampHasDate)
    text = DateTimeToStr(RecordDateTime(i), fs);
  else
    text = TimeToStr(RecordDateTime(i), fs);
  if (HasSubTimes()) {
    // The sub-time divided by 10 is printed as three digits after a comma, clamped to 0..999. A
    // sub-time of 5670 adds ",567".
    int ms = TimeBase->SubTime(i) / 10;
    char buf[16];
    std::snprintf(buf, sizeof buf, ",%03d", std::clamp(ms, 0, 999));
    text += buf;
  }
  return text;
}

std::string TRecording::StateText(int i) const {
  if (!States || i < 0 || i >= RecordCount()) return "-";
  uint16_t w = States->StateValues[static_cast<size_t>(i)];
  std::string s;
  // Types 3 and 4 decode the word through the bit groups of StateCodeId. Other non-legacy sources
  // list bits 0–3 as trigger names, so 5 gives "T1, T3". Legacy files name codes 0 to 6.
  if (RecordingType == 3 || RecordingType == 4) {
    s = BitGroupsToStr(w, static_cast<uint32_t>(States->StateCodeId));
  } else if (RecordingSource != kSourceLegacyFile) {
    for (int b = 0; b < 4; ++b)
      if (w & (1u << b)) s += (s.empty() ? "T" : ", T") + std::to_string(b + 1);
  } else {
    static const char* kLegacy[] = {"MAN", "Tr1", "Tr2", "T12", "MIN", "MAX", "TAS"};
    if (w <= 6) s = kLegacy[w];
  }
  return s.empty() ? "-" : s;
}

int TRecording::FindRecord(int64_t t, bool upper, int subTime) const {
  int last = std::max(RecordCount() - 1, 0);
  // Without stamps a time is a record index, clamped into range.
  if (!HasTimeStamps()) return static_cast<int>(std::clamp<int64_t>(t, 0, last));
  const auto& ts = TimeBase->TimeStamps;
  if (ts.empty()) return 0;
  if (t < ts[0]) return 0;
  // Times outside the stamps snap to the ends. So for any t not found, lo lies past the first
  // record and after − 1 is never negative.
  if (t > ts[static_cast<size_t>(last)]) return last;
  auto begin = ts.begin(), end = ts.begin() + last + 1;
  // Binary search needs ascending stamps; CheckTimeStamps detects where they fall.
  auto lo = std::lower_bound(begin, end, static_cast<uint32_t>(t));
  if (lo != end && *lo == t) {
    auto hi = std::upper_bound(lo, end, static_cast<uint32_t>(t));
    int first = static_cast<int>(lo - begin), lastEq = static_cast<int>(hi - begin) - 1;
    // Among equal stamps, the last record whose sub-time is at most subTime is picked, or the
    // first if none is.
    if (HasSubTimes() && subTime >= 0) {
      int pick = first;
      for (int k = first; k <= lastEq; ++k)
        if (TimeBase->SubTime(k) <= subTime) pick = k;
      return pick;
    }
    return upper ? lastEq : first;
  }
  int after = static_cast<int>(lo - begin);
  // Example: stamps 10, 20, 20, 30 and t 25 give 3 when upper and 2 otherwise. For t 20 they give
  // 2 and 1.
  return upper ? after : after - 1;
}

void TRecording::SetViewRange(int64_t from, int64_t to) {
  auto& tb = *TimeBase;
  int64_t first = RecordTime(0);
  int64_t last = RecordTime(RecordCount() - 1);
  // Without stamps and with a record count divisible by 5, the end is one past the last index.
  if (!HasTimeStamps() && RecordCount() % 5 == 0) last = RecordCount();
  int64_t span = to - from;
  // A request longer than the recording shows the whole recording.
  if (span > last - first) {
    span = last - first;
    from = first;
  }
  if (!HasSubTimes()) {
    // Without sub-times a view is at least 10 wide. An existing 10-wide view that already contains
    // the request is kept unchanged.
    if (span < 10) {
      bool inside = from >= tb.LoRange && from + span <= tb.HiRange && tb.LoRange >= first && tb.HiRange <= last;
      if (tb.HiRange - static_cast<int64_t>(tb.LoRange) == 10 && inside) return;
      span = 10;
    }
  } else if (span <= 0) {
    span = 1;
  }
  // The range is moved back inside first..last, and the start wins if the span exceeds the whole.
  if (from + span > last) from = last - span;
  if (from < first) from = first;
  tb.LoRange = ClampInt(from);
  tb.HiRange = ClampInt(from + span);
  tb.FirstVisibleIndex = FindRecord(tb.LoRange, false);
  tb.LastVisibleIndex = FindRecord(tb.HiRange, true);
}

// RecordTime(RecordCount()) clamps to the last stamp, or gives the record count without stamps.
void TRecording::ResetView() { SetViewRange(RecordTime(0), RecordTime(RecordCount())); }

std::string TRecording::StepText() const {
  const auto& tb = *TimeBase;
  // Types above 2 show factor and unit; the others show the label of their table row.
  if (RecordingType > 2) return XmlFixedToStr(tb.TimeFactor, tb.TimeDecimals) + " " + tb.TimeUnit;
  if (SampleRate < 0 || SampleRate >= static_cast<int>(kVdr3SampleTable.size())) return GetText(txt::Samples);
  return kVdr3SampleTable[static_cast<size_t>(SampleRate)].Label;
}

std::string TRecording::TotalDurationText(const TFormatSettings& fs) const {
  if (HasTimeStamps()) return "";
  std::string s = XmlFixedToStr(static_cast<int64_t>(RecordCount()) * TimeBase->TimeFactor, TimeBase->TimeDecimals);
  for (char& c : s)
    if (c == '.') c = fs.DecimalSeparator;
  return s;
}

// ---------------------------------------------------------------------------
// View settings

void TRecording::NormalizeAxes() {
  // An X-axis index that is out of range or points at a hidden channel is dropped.
  if (XAxisIndex < -1 || XAxisIndex >= ChannelCount() || (XAxisIndex >= 0 && !Channel(XAxisIndex).Visible))
    XAxisIndex = -1;
  if (ChannelCount() == 0) return;
  for (int c = 0; c < ChannelCount(); ++c)
    if (c != XAxisIndex && Channel(c).Visible) return;
  // Nothing else is visible: channel 0 is shown when there is no X axis, or else the X axis is
  // dropped, so its visible channel is plotted again.
  if (XAxisIndex < 0)
    Channel(0).Visible = true;
  else
    XAxisIndex = -1;
}

std::string TRecording::ChannelSettingsText(int c) const {
  const auto& ch = Channel(c);
  char buf[128];
  // Fields: visible, low, high, style, color, min/max, time shift. The order must match the fields
  // ApplyViewSettingsText reads.
  std::snprintf(buf, sizeof buf, "%d|%d|%d|%d|%d|%d|%d", ch.Visible ? 1 : 0, ch.CurrentLoRange, ch.CurrentHiRange,
                ch.Style, ch.ColorIndex, ch.ShowMinMax ? 1 : 0, ch.TimeShift());
  return buf;
}

std::string TRecording::ViewSettingsText() const {
  char buf[160];
  // Example: "7|0|100|-1|1|2|2#1|0|500|0|3|0|0@4|9", which is the view fields, one '#' part per
  // channel, and the visible remark ids after '@'.
  std::snprintf(buf, sizeof buf, "%d|%d|%d|%d|%d|%d|%d", SerialNumber, TimeBase->LoRange, TimeBase->HiRange,
                XAxisIndex, static_cast<int>(LeftYAxis), static_cast<int>(RightYAxis), ShowTableMinMax);
  std::string s = buf;
  for (int c = 0; c < ChannelCount(); ++c) s += "#" + ChannelSettingsText(c);
  s += "@";
  bool firstId = true;
  for (const auto& r : Remarks) {
    if (!r.Visible || r.RemarkId == 0) continue;
    if (!firstId) s += "|";
    s += std::to_string(r.RemarkId);
    firstId = false;
  }
  return s;
}

void TRecording::ApplyViewSettingsText(const std::string& text) {
  // The remark part may itself hold "|" but never "#": cut it off first.
  size_t at = text.find('@');
  std::string viewPart = text.substr(0, at);
  auto parts = Split(viewPart, '#');
  auto general = Split(parts[0], '|');
  // A missing high end asks for the maximum, which SetViewRange cuts to the recording's end.
  SetViewRange(Field(general, 1, 0), Field(general, 2, 2147483647));
  XAxisIndex = ClampInt(Field(general, 3, -1));
  LeftYAxis = static_cast<uint32_t>(Field(general, 4, static_cast<int32_t>(LeftYAxis)));
  RightYAxis = static_cast<uint32_t>(Field(general, 5, static_cast<int32_t>(RightYAxis)));
  ShowTableMinMax = ClampInt(Field(general, 6, ShowTableMinMax));
  for (int c = 0; c < ChannelCount(); ++c) {
    auto& ch = Channel(c);
    std::vector<std::string> f;
    if (static_cast<size_t>(c + 1) < parts.size()) f = Split(parts[static_cast<size_t>(c + 1)], '|');
    // A channel without its part is hidden and gets its full range, style 0, color c mod 10 and no
    // shift.
    ch.Visible = Field(f, 0, 0) != 0;
    int64_t lo = Field(f, 1, ch.FullLoRange), hi = Field(f, 2, ch.FullHiRange);
    ch.SetCurrentRange(ClampInt(lo), ClampInt(hi));
    int style = ClampInt(Field(f, 3, 0));
    ch.Style = (style < 0 || style > 2) ? 0 : style;
    // The double modulo keeps negative values in 0..9, so −3 becomes 7.
    ch.ColorIndex = static_cast<int>(((Field(f, 4, c) % 10) + 10) % 10);
    ch.ShowMinMax = Field(f, 5, 0) != 0;
    ch.SetTimeShiftRaw(ClampInt(Field(f, 6, 0)));
  }
  // Remark visibility changes only when an '@' part exists. Then all remarks with an id are hidden
  // and the listed ids shown, and unknown ids are ignored.
  if (at != std::string::npos) {
    for (auto& r : Remarks)
      if (r.RemarkId != 0) r.Visible = false;
    for (const auto& id : Split(text.substr(at + 1), '|')) {
      int64_t v = XmlStrToInt(id, 0);
      if (v == 0) continue;
      int k = FindRemark(ClampInt(v));
      if (k >= 0) Remarks[static_cast<size_t>(k)].Visible = true;
    }
  }
  NormalizeAxes();
}

// ---------------------------------------------------------------------------
// Edits

std::unique_ptr<TRecording> TRecording::Extract() const {
  const auto& tb = *TimeBase;
  std::vector<int> copied;
  for (int c = 0; c < ChannelCount(); ++c)
    if (Channel(c).Visible || c == XAxisIndex) copied.push_back(c);
  if (copied.empty()) return nullptr;
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = RecordingSource;
  r->DeviceRecordingName = DeviceRecordingName;
  r->DeviceRecordingNumber = DeviceRecordingNumber;
  r->StartTime = StartTime;
  r->StopTime = StopTime;
  r->RecordingType = RecordingType;
  r->SimpleCurvMode = SimpleCurvMode;
  r->Comment = Comment;
  r->Description = Description;
  r->ApplyTimeShift = ApplyTimeShift;
  r->ShowTableMinMax = ShowTableMinMax;
  r->SampleRate = SampleRate;
  r->TriggerState = TriggerState;
  r->TriggerTime = TriggerTime;
  int from = tb.FirstVisibleIndex;
  r->IsSaved = false;
  r->HasFileName = false;
  // The pre-trigger count is kept, shifted by the start, only when the trigger point lies inside
  // the visible records. Otherwise the trigger state is cleared.
  if (from < PreTriggerCount && PreTriggerCount < tb.LastVisibleIndex) {
    r->PreTriggerCount = PreTriggerCount - from;
  } else {
    r->PreTriggerCount = 0;
    r->TriggerState = 0;
  }
  TRecordingShape shape = FShape;
  shape.RecordCount = std::max(tb.LastVisibleIndex - from + 1, 1);
  shape.ChannelCount = static_cast<int>(copied.size());
  r->SetShape(shape);
  // Copies from record `from` on. Slots past the source array or the record count get fill.
  auto take = [&](auto& dst, const auto& src, auto fill) {
    for (size_t k = 0; k < dst.size(); ++k) {
      size_t s = static_cast<size_t>(from) + k;
      dst[k] = s < src.size() && static_cast<int>(s) < RecordCount() ? src[s] : fill;
    }
  };
  if (HasTimeStamps()) {
    take(r->TimeBase->TimeStamps, tb.TimeStamps, 0u);
    if (HasSubTimes()) {
      // CopyFrom brings the whole sub-time array, so it is reset to the new length before the
      // visible part is taken.
      r->TimeBase->SubTimes->CopyFrom(*tb.SubTimes);
      r->TimeBase->SubTimes->Values.assign(static_cast<size_t>(r->RecordCount()), 0);
      take(r->TimeBase->SubTimes->Values, tb.SubTimes->Values, 0);
    }
  }
  r->TimeBase->TimeStampHasDate = tb.TimeStampHasDate;
  if (HasStates()) {
    r->States->StateCodeId = States->StateCodeId;
    take(r->States->StateValues, States->StateValues, uint16_t{0});
  }
  r->LeftYAxis = r->RightYAxis = 0;
  for (size_t n = 0; n < copied.size(); ++n) {
    int c = copied[n];
    auto& dst = r->Channel(static_cast<int>(n));
    dst.CopyFrom(Channel(c));
    dst.Visible = true;
    size_t cnt = static_cast<size_t>(r->RecordCount());
    dst.Values.assign(cnt, 0);
    take(dst.Values, Channel(c).Values, kVdr3NoValue);
    if (HasMinMaxValues()) {
      dst.MinValues.assign(cnt, 0);
      dst.MaxValues.assign(cnt, 0);
      take(dst.MinValues, Channel(c).MinValues, kVdr3NoValue);
      take(dst.MaxValues, Channel(c).MaxValues, kVdr3NoValue);
    }
    // Axis bits move from the old channel number to the new position; with channels 1 and 3
    // copied, bit 3 becomes bit 1.
    if (LeftYAxis & (1u << c)) r->LeftYAxis |= 1u << n;
    if (RightYAxis & (1u << c)) r->RightYAxis |= 1u << n;
    if (XAxisIndex == c) r->XAxisIndex = static_cast<int>(n);
  }
  r->ResetView();
  return r;
}

int64_t TRecording::DataSize() const {
  int64_t perRecord = 0;
  for (int c = 0; c < ChannelCount(); ++c)
    perRecord += (HasMinMaxValues() ? 3 : 1) * (Channel(c).Has32BitSize ? 4 : 2);
  if (HasTimeStamps()) perRecord += 4;
  if (HasStates()) perRecord += 2;
  return perRecord * RecordCount();
}

int TRecording::Append(const TRecording& other) {
  // The checks run in this order, so the first failing one decides the returned code.
  if (!other.HasTimeStamps() || !HasTimeStamps()) return AppendNoTimeStamps;
  if (other.ChannelCount() != ChannelCount()) return AppendChannelsDiffer;
  for (int c = 0; c < ChannelCount(); ++c)
    if (Channel(c).Decimals != other.Channel(c).Decimals) return AppendChannelsDiffer;
  if (other.HasStates() != HasStates()) return AppendStatesDiffer;
  if (other.HasMinMaxValues() != HasMinMaxValues()) return AppendMinMaxDiffer;
  if (DataSize() + other.DataSize() > kMaxAppendBytes) return AppendTooLarge;

  // Records are ordered by (stamp, sub-time); a missing sub-time counts as 0.
  struct TKey {
    uint32_t Stamp;
    int Sub;
  };
  auto keyThis = [&](int i) { return TKey{TimeBase->TimeStamps[static_cast<size_t>(i)], TimeBase->SubTime(i)}; };
  auto keyOther = [&](int j) {
    return TKey{other.TimeBase->TimeStamps[static_cast<size_t>(j)], HasSubTimes() ? other.TimeBase->SubTime(j) : 0};
  };
  auto less = [](TKey a, TKey b) { return a.Stamp < b.Stamp || (a.Stamp == b.Stamp && a.Sub < b.Sub); };
  int n = RecordCount(), m = other.RecordCount();

  // The resulting order: a non-negative entry is a record of this one, a
  // negative entry -(j+1) one of other.
  std::vector<int> order;
  order.reserve(static_cast<size_t>(n + m));
  int insertAt = -1;
  if (n >= 2) {
    TKey oFirst = keyOther(0), oLast = keyOther(m - 1), tFirst = keyThis(0), tLast = keyThis(n - 1);
    // If this one starts no earlier than the other ends, the other goes in front. Example: this
    // 300..400, other 100..200.
    if (!less(tFirst, oLast)) {
      insertAt = 0;
    } else if (!less(oFirst, tLast)) {
      insertAt = n;
    } else {
      // Otherwise a gap between neighbours i and i + 1 that can hold the whole other block is
      // searched from the end.
      for (int i = n - 2; i >= 0; --i)
        if (!less(oFirst, keyThis(i)) && !less(keyThis(i + 1), oLast)) {
          insertAt = i + 1;
          break;
        }
    }
  }
  if (insertAt >= 0) {
    for (int i = 0; i < insertAt; ++i) order.push_back(i);
    for (int j = 0; j < m; ++j) order.push_back(-(j + 1));
    for (int i = insertAt; i < n; ++i) order.push_back(i);
  } else {
    for (int i = 0; i < n; ++i) order.push_back(i);
    // No block position was found, so each record of the other is inserted before the first entry
    // whose key is not smaller.
    auto keyOf = [&](int e) { return e >= 0 ? keyThis(e) : keyOther(-e - 1); };
    for (int j = 0; j < m; ++j) {
      TKey k = keyOther(j);
      auto pos = std::find_if(order.begin(), order.end(), [&](int e) { return !less(keyOf(e), k); });
      order.insert(pos, -(j + 1));
    }
  }

  size_t total = order.size();
  // Each array is replaced by a new one of the merged length, built by following order.
  auto rebuild = [&](auto& arr, auto fromThis, auto fromOther) {
    std::remove_reference_t<decltype(arr)> out(total);
    for (size_t k = 0; k < total; ++k) out[k] = order[k] >= 0 ? fromThis(order[k]) : fromOther(-order[k] - 1);
    arr = std::move(out);
  };
  rebuild(TimeBase->TimeStamps, [&](int i) { return TimeBase->TimeStamps[static_cast<size_t>(i)]; },
          [&](int j) { return other.TimeBase->TimeStamps[static_cast<size_t>(j)]; });
  if (HasSubTimes())
    rebuild(TimeBase->SubTimes->Values, [&](int i) { return TimeBase->SubTime(i); },
            [&](int j) { return other.TimeBase->SubTime(j); });
  if (HasStates())
    rebuild(States->StateValues, [&](int i) { return States->StateValues[static_cast<size_t>(i)]; },
            [&](int j) { return other.States->StateValues[static_cast<size_t>(j)]; });
  for (int c = 0; c < ChannelCount(); ++c) {
    auto& ch = Channel(c);
    const auto& oc = other.Channel(c);
    // The merged channel is 32-bit if either side is.
    ch.Has32BitSize = ch.Has32BitSize || oc.Has32BitSize;
    // The other side reads through Value, so its time shift applies and missing samples become the
    // no-value mark.
    rebuild(ch.Values, [&](int i) { return ch.Values[static_cast<size_t>(i)]; }, [&](int j) { return oc.Value(j); });
    if (HasMinMaxValues()) {
      rebuild(ch.MinValues, [&](int i) { return ch.MinValues[static_cast<size_t>(i)]; },
              [&](int j) { return oc.MinValue(j); });
      rebuild(ch.MaxValues, [&](int i) { return ch.MaxValues[static_cast<size_t>(i)]; },
              [&](int j) { return oc.MaxValue(j); });
    }
  }
  // The record count changes only after every array is rebuilt, and ResetView then uses it.
  FShape.RecordCount = static_cast<int>(total);
  ResetView();
  return AppendOk;
}

bool TRecording::DeleteChannel(int index) {
  // The last remaining channel cannot be deleted.
  if (index < 0 || index >= ChannelCount() || ChannelCount() < 2) return false;
  Channels.erase(Channels.begin() + index);
  --FShape.ChannelCount;
  LeftYAxis = DropBit(LeftYAxis, index);
  RightYAxis = DropBit(RightYAxis, index);
  if (XAxisIndex == index)
    XAxisIndex = -1;
  else if (XAxisIndex > index)
    --XAxisIndex;
  std::vector<TRemarkData> kept;
  for (auto& r : Remarks) {
    // Remarks anchored to the deleted channel are dropped, and anchors above it move down one.
    if (r.IsAnchored && r.AnchorChannel == index) continue;
    if (r.IsAnchored && r.AnchorChannel > index) --r.AnchorChannel;
    kept.push_back(r);
  }
  Remarks = std::move(kept);
  // Stored views are cleared because their per-channel parts would no longer match the channels.
  FSnapshotCamera.Clear();
  FHistory.Clear();
  IsSaved = false;
  NormalizeAxes();
  return true;
}

void TRecording::AddChannel() {
  // The new channel copies channel 0, samples included. Stored views get it only through
  // ExtendViewsForNewChannel.
  if (ChannelCount() >= kMaxChannels || ChannelCount() == 0) return;
  auto ch = std::make_unique<TRecordingSensorWrapper>(*this);
  ch->CopyFrom(Channel(0));
  Channels.push_back(std::move(ch));
  ++FShape.ChannelCount;
}

void TRecording::RemoveLastChannel() {
  if (ChannelCount() < 1) return;
  Channels.pop_back();
  --FShape.ChannelCount;
  // Only the removed channel's own axis bits are cleared.
  LeftYAxis &= ~(1u << ChannelCount());
  RightYAxis &= ~(1u << ChannelCount());
  if (XAxisIndex >= ChannelCount()) XAxisIndex = -1;
}

void TRecording::ExtendViewsForNewChannel() {
  if (ChannelCount() == 0) return;
  auto& ch = Channel(ChannelCount() - 1);
  bool visible = ch.Visible;
  // Stored views get the new channel as hidden, so going back to an older view does not show it.
  // Its own visibility is then restored.
  ch.Visible = false;
  std::string text = ChannelSettingsText(ChannelCount() - 1);
  ch.Visible = visible;
  FSnapshotCamera.ExtendAll(text);
  FHistory.ExtendAll(text);
}

int TRecording::FindRemark(int remarkId) const {
  for (size_t i = 0; i < Remarks.size(); ++i)
    if (Remarks[i].RemarkId == remarkId) return static_cast<int>(i);
  return -1;
}

void TRecording::DeleteRemark(int index) {
  if (index < 0 || index >= static_cast<int>(Remarks.size())) return;
  Remarks.erase(Remarks.begin() + index);
  IsSaved = false;
}

int TRecording::RemarkRecord(const TRemarkData& remark) const {
  if (!ApplyTimeShift || remark.AnchorChannel < 0 || remark.AnchorChannel >= ChannelCount()) return remark.AnchorIndex;
  // Example: anchor 10 on a channel shifted by 3 is shown at record 13, and SetRemarkRecord with
  // 13 stores 10 again.
  return remark.AnchorIndex + Channel(remark.AnchorChannel).TimeShift();
}

void TRecording::SetRemarkRecord(TRemarkData& remark, int displayed) const {
  if (!ApplyTimeShift || remark.AnchorChannel < 0 || remark.AnchorChannel >= ChannelCount())
    remark.AnchorIndex = displayed;
  else
    remark.AnchorIndex = displayed - Channel(remark.AnchorChannel).TimeShift();
}

int TRecording::CheckTimeStamps() {
  RepairKind = 0;
  RepairIndex = 0;
  if (!HasTimeStamps()) return 0;
  const auto& ts = TimeBase->TimeStamps;
  // Finds the first backward step. Example: stamps 100, 105, 103 drop by 2, giving kind 2 at index
  // 2.
  for (int i = 0; i + 1 < RecordCount(); ++i) {
    int64_t drop = static_cast<int64_t>(ts[static_cast<size_t>(i)]) - ts[static_cast<size_t>(i + 1)];
    if (drop <= 0) continue;
    RepairKind = drop > 345600 ? 1 : (drop < 345600 ? 2 : 0);
    if (RepairKind == 0) continue;  // a drop of exactly four days passes
    RepairIndex = i + 1;
    break;
  }
  return RepairKind;
}

void TRecording::RepairTimeStamps() {
  // Kind 1 keeps only the records before the drop; the arrays keep their length.
  if (RepairKind == 1 && RepairIndex >= 1) {
    FShape.RecordCount = RepairIndex;
  } else if (RepairKind == 2) {
    auto& ts = TimeBase->TimeStamps;
    // Kind 2 renumbers from the drop on, so 100, 105, 103, 104 becomes 100, 105, 106, 107.
    for (int i = std::max(RepairIndex, 1); i < RecordCount(); ++i)
      ts[static_cast<size_t>(i)] = ts[static_cast<size_t>(i - 1)] + 1;
  }
  ResetView();
  // The stop time is taken from the last record left after the repair.
  StopTime = RecordDateTime(RecordCount() - 1);
}

// Lines between a "[Channels]" and an "[End]" line are taken as channel names: each trimmed and
// cut to 31 characters, then given to channels by position. The block is removed from the comment,
// whose lines are joined again with "\r\n". Without both markers nothing changes. An empty name
// line skips its channel.
void TRecording::TakeChannelNamesFromComment(bool force) {
  auto lines = SplitLines(Comment);
  int begin = -1, end = -1;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    std::string t = Trim(lines[static_cast<size_t>(i)]);
    if (begin < 0 && t == "[Channels]") begin = i;
    else if (begin >= 0 && t == "[End]") {
      end = i;
      break;
    }
  }
  if (begin < 0 || end < 0) return;
  std::vector<std::string> names;
  for (int i = begin + 1; i < end; ++i) names.push_back(Trim(lines[static_cast<size_t>(i)]).substr(0, 31));
  lines.erase(lines.begin() + begin, lines.begin() + end + 1);
  std::string rebuilt;
  for (size_t i = 0; i < lines.size(); ++i) rebuilt += (i ? "\r\n" : "") + lines[i];
  Comment = rebuilt;
  ChannelNames = names;
  // An empty block is still removed, but HasChannelNames stays as it was.
  if (names.empty()) return;
  HasChannelNames = true;
  for (int c = 0; c < ChannelCount(); ++c) {
    std::string name = c < static_cast<int>(names.size()) ? names[static_cast<size_t>(c)] : std::string();
    if (name.empty()) continue;
    auto& ch = Channel(c);
    ch.DeviceName = name;
    // Without force, only channels with no custom name take the name.
    if (force || ch.CustomName.empty()) ch.CustomName = name;
  }
}

} // namespace plova
