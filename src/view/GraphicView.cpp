/*
 * Keeps the graph's view state and changes it for the tools and commands. It holds the selection,
 * the two cursor records, the tool mode, the scaling and zoom of the channel ranges, the view
 * history, remark placement in pixels, and the scale and remark preset settings. Most changes to
 * the recording end in MarkViewChanged, which flags the view as changed and marks the recording
 * unsaved. History entries are added only outside navigator mode; leaving the navigator adds one
 * entry for its end result.
 */
#include "view/GraphicView.h"

#include "base/IniList.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace plova {

namespace {

// Axes of 16-bit channels hold what their samples can hold in the files.
constexpr int64_t k16BitAxisLimit = 30000;
// Units told apart when scaling channels together; further units scale alone.
constexpr size_t kMaxScaleUnits = 33;

// An anchor is hit within 5 pixels each way, which is an 11 × 11 pixel square around it.
constexpr int kAnchorHitRadius = 5;

// The bounds are symmetric, so INT32_MIN never results.
int32_t ClampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX)); }

// Rounds half away from zero, for example 0.34 gives 3.4, which rounds to 3 and returns 0.3.
double RoundToTenth(double v) { return std::round(v * 10.0) / 10.0; }

// Index of the grid line at or before p (down) or at or after it (up) among
// the lines round(i · size / 10), i = 0…10.
int SnapToGrid(int p, int size, bool up) {
  // Example with size 95: line(3) = lround(28.5) = 29 and line(4) = 38, so p = 30 snaps down to 29
  // and up to 38.
  auto line = [size](int i) { return static_cast<int>(std::lround(i * static_cast<double>(size) / 10.0)); };
  if (up) {
    for (int i = 0; i <= 10; ++i)
      if (line(i) >= p) return line(i);
    // A p beyond every line (p > size) snaps up to size.
    return size;
  }
  for (int i = 10; i >= 0; --i)
    if (line(i) <= p) return line(i);
  // Reached only for p < 0, since line(0) is 0.
  return 0;
}

// An unset handler is skipped, so events are optional.
void Fire(const std::function<void()>& event) {
  if (event) event();
}

} // namespace

TGraphicView::TGraphicView() = default;

void TGraphicView::SetRecording(TRecording* recording) {
  TCommonView::SetRecording(recording);
  // The stored remark boxes belong to the previous recording's remarks.
  FRemarkBoxes.clear();
  FToolInUse = false;
}

// ---------------------------------------------------------------------------
// Selection and cursors

void TGraphicView::SetSelection(int x1, int y1, int x2, int y2) {
  // Coordinates are clamped to 0…width and 0…height inclusive before the comparison, so a request
  // that equals the current selection after clamping fires no event.
  TSelection s{std::clamp(x1, 0, FWidth), std::clamp(y1, 0, FHeight), std::clamp(x2, 0, FWidth),
               std::clamp(y2, 0, FHeight)};
  if (s == FSelection) return;
  FSelection = s;
  Fire(OnSelectionChange);
}

TPixelRect TGraphicView::SnappedSelection() const {
  const TSelection& s = FSelection;
  // Corners are sorted first, so the drag direction does not matter. Lower edges snap down and
  // upper edges snap up, so the snapped rectangle always encloses the selection.
  return {SnapToGrid(std::min(s.X1, s.X2), FWidth, false), SnapToGrid(std::min(s.Y1, s.Y2), FHeight, false),
          SnapToGrid(std::max(s.X1, s.X2), FWidth, true), SnapToGrid(std::max(s.Y1, s.Y2), FHeight, true)};
}

void TGraphicView::SetFirstCursor(int record) {
  // Only a real change fires; both cursors share OnSelectionChange.
  if (record == FFirstCursor) return;
  FFirstCursor = record;
  Fire(OnSelectionChange);
}

void TGraphicView::SetSecondCursor(int record) {
  if (record == FSecondCursor) return;
  FSecondCursor = record;
  Fire(OnSelectionChange);
}

// ---------------------------------------------------------------------------
// Tools and change tracking

void TGraphicView::SetToolMode(int mode) {
  // Choosing the active mode again switches the tool off; ToolsOff relies on this toggle.
  if (mode == FToolMode) mode = tmNone;
  bool leavingNavigator = FToolMode == tmNavigator && mode != tmNavigator;
  FToolMode = mode;
  FToolInUse = false;
  // The navigator moves the view without history entries; its end result is one.
  if (leavingNavigator) RecordHistory();
  Fire(OnToolChange);
}

void TGraphicView::ToolsOff() {
  // Passing the current mode turns it into tmNone through SetToolMode's toggle.
  if (FToolMode != tmNone) SetToolMode(FToolMode);
}

void TGraphicView::MarkViewChanged() {
  FViewChanged = true;
  if (FRecording) FRecording->IsSaved = false;
}

void TGraphicView::ResumePainting() {
  FSuspended = false;
  MarkRedraw();
}

// ---------------------------------------------------------------------------
// Scaling and zoom

void TGraphicView::SetScaleRaster(int grade) { FScaleRaster = std::clamp(grade, 0, 4); }

void TGraphicView::FullScale() {
  if (!HasData()) return;
  FRecording->ResetView();
  // Every channel is reset, not only the visible ones.
  for (int c = 0; c < FRecording->ChannelCount(); ++c) FRecording->Channel(c).ResetCurrentRange();
  MarkViewChanged();
}

std::vector<int> TGraphicView::ScaledChannels() const {
  std::vector<int> channels = FVisible;
  int x = XAxisChannel();
  // On an X axis that is a channel but not shown, that channel is rescaled as well.
  if (x >= 0 && !IsVisibleChannel(x)) channels.push_back(x);
  return channels;
}

void TGraphicView::SetScaledRange(int channel, int64_t lo, int64_t hi) {
  auto& ch = FRecording->Channel(channel);
  // lo and hi are adjusted by NiceAxisRange at the raster grade before they are narrowed to 32
  // bits.
  NiceAxisRange(lo, hi, FScaleRaster);
  ch.SetCurrentRange(ClampToInt32(lo), ClampToInt32(hi));
}

void TGraphicView::Scale() {
  if (!HasData()) return;
  // Physical range of each unit when channels of one unit share their axis.
  struct TUnitRange {
    double Lo, Hi;
  };
  std::map<std::string, TUnitRange> units;
  struct TFound {
    int Channel;
    int32_t Lo, Hi;
  };
  std::vector<TFound> found;
  // First pass: collect each scaled channel's visible extremes and, when scaling together, widen
  // each unit's physical range.
  for (int c : ScaledChannels()) {
    const auto& ch = FRecording->Channel(c);
    int32_t lo, hi;
    ch.VisibleMinMax(lo, hi);
    // A channel with no value in view is skipped and keeps its current range.
    if (lo == kVdr3NoValue || hi == kVdr3NoValue) continue;
    found.push_back({c, lo, hi});
    // With scaling together off, units stays empty, so every channel is scaled alone in the second
    // pass.
    if (!FScaleTogether) continue;
    double pLo = SampleToFloat(lo, ch.Decimals), pHi = SampleToFloat(hi, ch.Decimals);
    auto it = units.find(ch.MeasureUnit);
    if (it != units.end()) {
      it->second.Lo = std::min(it->second.Lo, pLo);
      it->second.Hi = std::max(it->second.Hi, pHi);
    } else if (units.size() < kMaxScaleUnits) {
      units.emplace(ch.MeasureUnit, TUnitRange{pLo, pHi});
    }
  }
  for (const TFound& f : found) {
    const auto& ch = FRecording->Channel(f.Channel);
    auto it = units.find(ch.MeasureUnit);
    if (it == units.end()) {
      SetScaledRange(f.Channel, f.Lo, f.Hi);
      continue;
    }
    SetTogetherRange(f.Channel, it->second.Lo, it->second.Hi);
  }
  MarkViewChanged();
}

void TGraphicView::SetTogetherRange(int channel, double physLo, double physHi) {
  auto& ch = FRecording->Channel(channel);
  // Outward to whole raw steps; the tolerance keeps 1.2 · 10 from becoming 13.
  double scale = std::pow(10.0, ch.Decimals), limit = 4e18;
  // The ±4e18 limit keeps the double within int64 before the cast.
  int64_t lo = static_cast<int64_t>(std::clamp(std::floor(physLo * scale + 1e-6), -limit, limit));
  int64_t hi = static_cast<int64_t>(std::clamp(std::ceil(physHi * scale - 1e-6), -limit, limit));
  // Far beyond anything an axis takes; keeps NiceAxisRange in its safe range.
  constexpr int64_t kSafe = int64_t{1} << 40;
  lo = std::clamp(lo, -kSafe, kSafe);
  // hi is clamped to no less than lo, so an inverted range collapses to lo.
  hi = std::clamp(hi, lo, kSafe);
  NiceAxisRange(lo, hi, FScaleRaster);
  // 16-bit channels cannot hold more in their files; 32-bit channels keep
  // the bounds every current range has.
  if (!ch.Has32BitSize) {
    lo = std::clamp(lo, -k16BitAxisLimit, k16BitAxisLimit);
    hi = std::clamp(hi, -k16BitAxisLimit, k16BitAxisLimit);
  }
  ch.SetCurrentRange(ClampToInt32(lo), ClampToInt32(hi));
}

void TGraphicView::ZoomRange(int axis, double factor, double shift) {
  // Factor and shift are rounded to tenths; a factor such as 0.04 becomes 0 and the call only
  // pans.
  factor = RoundToTenth(factor);
  shift = RoundToTenth(shift);
  // An axis that is not a channel is the time axis.
  bool time = !IsChannel(axis);
  int64_t low, width;
  if (time) {
    low = FRecording->TimeBase->LoRange;
    // The width is computed in 64 bits so hi − lo cannot overflow.
    width = static_cast<int64_t>(FRecording->TimeBase->HiRange) - low;
  } else {
    low = FRecording->Channel(axis).CurrentLoRange;
    width = static_cast<int64_t>(FRecording->Channel(axis).CurrentHiRange) - low;
  }
  double w = static_cast<double>(width);
  // Factor 0 pans by shift widths, a positive factor multiplies the width, and a negative one
  // divides it. Example: 0…1000 with factor 2, shift −0.5 gives −500…1500. With factor −2, shift
  // −0.5 the width is 500 and low moves by +250, giving 250…750. Both zoom about the centre.
  if (factor == 0) {
    low += std::llround(w * shift);
  } else if (factor > 0) {
    width = std::llround(factor * w);
    low += std::llround(w * shift);
  } else {
    width = std::llround(w / -factor);
    low -= std::llround(shift * static_cast<double>(width));
  }
  // The time range is passed as computed; channel ranges are clamped to 32 bits.
  if (time)
    FRecording->SetViewRange(low, low + width);
  else
    FRecording->Channel(axis).SetCurrentRange(ClampToInt32(low), ClampToInt32(low + width));
}

void TGraphicView::ZoomAxis(int axis, double factor, double shift) {
  // Adds no history entry by itself.
  if (!HasData()) return;
  ZoomRange(axis, factor, shift);
  MarkViewChanged();
}

void TGraphicView::ZoomAll(double yFactor, double yShift, double xFactor, double xShift) {
  if (!HasData()) return;
  int x = XAxisChannel();
  ZoomRange(x, xFactor, xShift);
  // The X channel is skipped here so it is not zoomed twice, once with the Y factors.
  for (int c : FVisible)
    if (c != x) ZoomRange(c, yFactor, yShift);
  MarkViewChanged();
}

// ---------------------------------------------------------------------------
// History

void TGraphicView::RecordHistory() {
  // SetToolMode calls this after FToolMode has changed, so leaving the navigator does record.
  if (!HasData() || FToolMode == tmNavigator) return;
  FRecording->History().Add(FRecording->ViewSettingsText());
}

bool TGraphicView::CanGoBack() const { return FRecording && FRecording->History().CanGoBack(); }

bool TGraphicView::CanGoForward() const { return FRecording && FRecording->History().CanGoForward(); }

void TGraphicView::Back() {
  if (!CanGoBack()) return;
  ApplyView(FRecording->History().Back());
  ToolsOff();
}

void TGraphicView::Forward() {
  if (!CanGoForward()) return;
  ApplyView(FRecording->History().Forward());
  ToolsOff();
}

void TGraphicView::ApplyView(const std::string& viewText) {
  if (!HasData()) return;
  // A copy: the text may live in the history that applying adds to.
  std::string text = viewText;
  FRecording->ApplyViewSettingsText(text);
  // The applied text can change which channels are shown.
  RebuildVisibleChannels();
  MarkViewChanged();
}

// ---------------------------------------------------------------------------
// Graph settings

bool TGraphicView::OpenSettings(int channel) {
  // Without an EditSettings handler nothing opens and false is returned.
  if (!FRecording || !EditSettings) return false;
  // A cancelled dialog leaves the tool, the channels and the change flag untouched.
  if (!EditSettings(*FRecording, channel)) return false;
  ToolsOff();
  RebuildVisibleChannels();
  MarkViewChanged();
  return true;
}

// ---------------------------------------------------------------------------
// Remarks

bool TGraphicView::IsRemark(int index) const {
  // Valid indices are 0…count−1; false without a recording.
  return FRecording && index >= 0 && index < static_cast<int>(FRecording->Remarks.size());
}

void TGraphicView::PutRemark(const TRemarkData& remark, int index) {
  if (!FRecording) return;
  // A valid index replaces that remark; any other index, such as −1, appends a new one.
  if (IsRemark(index))
    FRecording->Remarks[static_cast<size_t>(index)] = remark;
  else
    FRecording->Remarks.push_back(remark);
  MarkViewChanged();
}

TRemarkPlacement TGraphicView::PlaceRemark(int index) const {
  TRemarkPlacement p;
  if (!HasData() || !IsRemark(index)) return p;
  const TRemarkData& r = FRecording->Remarks[static_cast<size_t>(index)];
  // Offsets are stored in thousandths of the plot's width and height. Example: XPosition 250 on an
  // 800-pixel width gives dx 200.
  int dx = static_cast<int>(std::lround(r.XPosition * static_cast<double>(FWidth) / 1000.0));
  int dy = static_cast<int>(std::lround(r.YPosition * static_cast<double>(FHeight) / 1000.0));
  p.Anchored = r.IsAnchored;
  // Shown only when visible, belonging to the current X axis, and, if anchored, when its anchor
  // channel is visible.
  p.Shown = r.Visible && r.XAxisIndex == XAxisChannel() && (!r.IsAnchored || IsVisibleChannel(r.AnchorChannel));
  if (r.IsAnchored && IsChannel(r.AnchorChannel)) {
    int record = FRecording->RemarkRecord(r);
    p.AnchorX = XPixelOfRecord(record);
    p.AnchorY = YPixel(r.AnchorChannel, record);
    p.AnchorValid = p.AnchorX != kNoPixel && p.AnchorY != kNoPixel;
  }
  if (p.AnchorValid) {
    p.X = p.AnchorX + dx;
    // Pixel y grows downward, so a positive offset moves the remark up.
    p.Y = p.AnchorY - dy;
  } else {
    // Without an anchor point (no value there) the offset counts from the
    // plot's lower left corner, so the text stays readable.
    p.X = dx;
    p.Y = FHeight - dy;
  }
  return p;
}

void TGraphicView::StoreRemarkBox(int index, const TPixelRect& box) {
  // Negative indices are ignored. The vector grows as needed, leaving default boxes in any gaps.
  if (index < 0) return;
  if (static_cast<size_t>(index) >= FRemarkBoxes.size()) FRemarkBoxes.resize(static_cast<size_t>(index) + 1);
  FRemarkBoxes[static_cast<size_t>(index)] = box;
}

TPixelRect TGraphicView::RemarkBox(int index) const {
  // Unknown indices give a default rectangle.
  if (index < 0 || static_cast<size_t>(index) >= FRemarkBoxes.size()) return {};
  return FRemarkBoxes[static_cast<size_t>(index)];
}

int TGraphicView::RemarkAtAnchor(int x, int y) const {
  if (!FRecording) return -1;
  // The last drawn remark lies on top.
  for (int i = static_cast<int>(FRecording->Remarks.size()) - 1; i >= 0; --i) {
    TRemarkPlacement p = PlaceRemark(i);
    if (p.Shown && p.AnchorValid && std::abs(x - p.AnchorX) <= kAnchorHitRadius &&
        std::abs(y - p.AnchorY) <= kAnchorHitRadius)
      return i;
  }
  return -1;
}

int TGraphicView::RemarkAtBox(int x, int y) const {
  if (!FRecording) return -1;
  // Searches top-down like RemarkAtAnchor and considers only shown remarks.
  for (int i = static_cast<int>(FRecording->Remarks.size()) - 1; i >= 0; --i)
    if (PlaceRemark(i).Shown && RemarkBox(i).Contains(x, y)) return i;
  return -1;
}

bool TGraphicView::OnRemarkEditButton(int index, int x, int y) const {
  TPixelRect box = RemarkBox(index);
  // The edit button is the 16 × 16 pixel square from Right−20…Right−5 and Bottom−15…Bottom,
  // inclusive.
  return x >= box.Right - 20 && x <= box.Right - 5 && y >= box.Bottom - 15 && y <= box.Bottom;
}

void TGraphicView::MoveRemark(int index, int x, int y) {
  if (!HasData() || !IsRemark(index)) return;
  TRemarkPlacement p = PlaceRemark(index);
  // This inverts PlaceRemark. Example: anchor at x 100, pointer at 300, width 800 gives dx 200 and
  // XPosition 250.
  int dx = p.AnchorValid ? x - p.AnchorX : x;
  int dy = p.AnchorValid ? p.AnchorY - y : FHeight - y;
  TRemarkData& r = FRecording->Remarks[static_cast<size_t>(index)];
  r.XPosition = static_cast<int>(std::lround(dx * 1000.0 / FWidth));
  r.YPosition = static_cast<int>(std::lround(dy * 1000.0 / FHeight));
  MarkViewChanged();
}

// ---------------------------------------------------------------------------
// Settings

void TGraphicView::LoadSettings(TIniList& settings) {
  settings.SelectSection("ScaleSettings");
  int64_t raster = settings.GetInt("ScaleRaster", 0);
  // An out-of-range raster falls back to 0 rather than being clamped.
  FScaleRaster = raster < 0 || raster > 4 ? 0 : static_cast<int>(raster);
  FScaleTogether = settings.GetBool("ScaleTogether", false);
  settings.SelectSection("RemarkPreSettings");
  // Font size is limited to 6…60 and the colour to a palette index.
  FRemarkPresets.FontSize = static_cast<int>(std::clamp<int64_t>(settings.GetInt("FontSize", 8), 6, 60));
  FRemarkPresets.FontColor = static_cast<int>(std::clamp<int64_t>(settings.GetInt("FontColor", 0), 0, kColorCount - 1));
  FRemarkPresets.IsBold = settings.GetBool("IsBold", false);
  FRemarkPresets.IsItalic = settings.GetBool("IsItalic", false);
  FRemarkPresets.IsUnderlined = settings.GetBool("IsUnderlined", false);
}

void TGraphicView::SaveSettings(TIniList& settings) const {
  // Writes the same sections and keys that LoadSettings reads.
  settings.SelectSection("ScaleSettings");
  settings.SetInt("ScaleRaster", FScaleRaster);
  settings.SetBool("ScaleTogether", FScaleTogether);
  settings.SelectSection("RemarkPreSettings");
  settings.SetInt("FontSize", FRemarkPresets.FontSize);
  settings.SetInt("FontColor", FRemarkPresets.FontColor);
  settings.SetBool("IsBold", FRemarkPresets.IsBold);
  settings.SetBool("IsItalic", FRemarkPresets.IsItalic);
  settings.SetBool("IsUnderlined", FRemarkPresets.IsUnderlined);
}

} // namespace plova
