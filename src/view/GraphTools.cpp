/*
 * Implements the pointer and key tools of a graph view. Each tool turns presses, drags, releases
 * and arrow keys into writes on the view: the selection, the cursors, the remarks or a zoom. Each
 * tool also describes its marks as overlay items for the host to paint. TGraphTool keeps
 * FOverlayShown: Overlay() returns items only while it is set, and showing or hiding asks the host
 * to repaint. The tracker tools mirror the view's cursors with the positions of a host tracker
 * window, and the navigator turns its window's steps into ZoomAll calls. CreateGraphTool builds
 * the tool for a mode and calls Create on it before returning it.
 */
#include "view/GraphTools.h"

#include "view/TrackerModel.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace plova {

namespace {

// A line or edge this close to the pointer is grabbed.
constexpr int kGrabTolerance = 4;
// The band of a magnifier is widened to at least this many pixels.
constexpr int kMinZoomPixels = 20;
// A resized remark box keeps at least this width (frame included).
constexpr int kMinRemarkBox = 30;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kYellow = 0xFFFF00;

// A missing pixel is never grabbed. The subtraction is done in long long, so extreme ints cannot
// overflow. For example, p = 103 and c = 100 differ by 3, which is within 4, so it counts as
// grabbed.
bool Near(int p, int c) { return p != kNoPixel && std::abs(static_cast<long long>(p) - c) <= kGrabTolerance; }

// Rect is stored as left, top, right, bottom. By default the pen is 1 pixel wide and Invert is
// set; the remark highlights pass false.
TOverlayItem Item(TOverlayKind kind, int l, int t, int r, int b, uint32_t rgb, int pen = 1, bool invert = true) {
  TOverlayItem item;
  item.Kind = kind;
  item.Rect = {l, t, r, b};
  item.Rgb = rgb;
  item.PenWidth = pen;
  item.Invert = invert;
  return item;
}

// A square of side 2·half around (x, y).
TOverlayItem SquareAround(int x, int y, int half, uint32_t rgb) {
  return Item(TOverlayKind::Frame, x - half, y - half, x + half, y + half, rgb);
}

// Arrow keys as one-pixel steps.
std::pair<int, int> PixelStep(TToolKey key) {
  switch (key) {
    case TToolKey::Left: return {-1, 0};
    case TToolKey::Right: return {1, 0};
    case TToolKey::Up: return {0, -1};
    case TToolKey::Down: return {0, 1};
    case TToolKey::Other: break;
  }
  return {0, 0};
}

bool TimeBaseExists(const TGraphicView& view) { return view.Recording() && view.Recording()->TimeBase; }

} // namespace

// Left and Right step the second value by ±0.1. Up and Down step the first value, and inWindow
// flips their sign: Up gives {0.1, 0} from the keyboard and {-0.1, 0} from the window.
std::pair<double, double> NavigatorStep(TToolKey key, bool inWindow) {
  const double up = inWindow ? -0.1 : 0.1;
  switch (key) {
    case TToolKey::Left: return {0, -0.1};
    case TToolKey::Right: return {0, 0.1};
    case TToolKey::Up: return {up, 0};
    case TToolKey::Down: return {-up, 0};
    case TToolKey::Other: break;
  }
  return {0, 0};
}

// --- TGraphTool

void TGraphTool::Create() {
  // FOverlayShown is cleared before ResetTool, so creating a tool never triggers a repaint.
  FPressed = false;
  FOverlayShown = false;
  ResetTool();
}

// The host repaints only if marks were on screen, so that they disappear.
void TGraphTool::ResetTool() {
  FView.SetToolInUse(false);
  if (FOverlayShown) FHost.Repaint();
  FOverlayShown = false;
  FHost.SetPointer(TPointerShape::Default);
}

// The base tool handles no key, so the caller keeps it.
bool TGraphTool::HandleKey(TToolKey, bool) { return false; }

// Overlay is empty while hidden; the subclasses fill it through BuildOverlay.
std::vector<TOverlayItem> TGraphTool::Overlay() const {
  std::vector<TOverlayItem> items;
  if (FOverlayShown) BuildOverlay(items);
  return items;
}

void TGraphTool::ShowOverlay(bool repaint) {
  FOverlayShown = true;
  if (repaint) FHost.Repaint();
}

// Repaints only when marks were shown, to erase them.
void TGraphTool::HideOverlay() {
  if (FOverlayShown) FHost.Repaint();
  FOverlayShown = false;
}

int TGraphTool::ClampX(int x) const { return std::clamp(x, 0, FView.Width()); }
int TGraphTool::ClampY(int y) const { return std::clamp(y, 0, FView.Height()); }
// A point counts as outside when clamping would change either coordinate: x = −3 clamps to 0, so
// it is outside.
bool TGraphTool::OutsidePlot(int x, int y) const { return x != ClampX(x) || y != ClampY(y); }

// Gives a fraction from 0 to 1. With width 400, x = 100 gives 0.25, and x = 500 is clamped to 400
// and gives 1.0.
double TGraphTool::FractionOfWidth(int x) const {
  return static_cast<double>(ClampX(x)) / FView.Width();
}

// Moves only the first corner, clamped to the plot, and keeps the second corner. FOutside records
// whether the raw point lay beyond the plot.
void TGraphTool::FollowPointer(int x, int y) {
  FOutside = OutsidePlot(x, y);
  const TSelection s = FView.Selection();
  FView.SetSelection(ClampX(x), ClampY(y), s.X2, s.Y2);
}

// These lines span the full plot height, or the full width for horizontal ones, in black.
void TGraphTool::AddVerticalLine(std::vector<TOverlayItem>& items, int x) const {
  items.push_back(Item(TOverlayKind::Line, x, 0, x, FView.Height(), kBlack));
}

void TGraphTool::AddHorizontalLine(std::vector<TOverlayItem>& items, int y) const {
  items.push_back(Item(TOverlayKind::Line, 0, y, FView.Width(), y, kBlack));
}

// --- TRuler

void TRuler::UpdateGrab(int x, int y) {
  // Lines can be grabbed only while they are shown. The vertical line wins when the pointer is
  // near both lines.
  const TSelection& s = FView.Selection();
  FGrabVertical = FOverlayShown && Near(s.X1, x);
  FGrabHorizontal = FOverlayShown && !FGrabVertical && Near(s.Y1, y);
  FHost.SetPointer(FGrabVertical     ? TPointerShape::HorizontalResize
                   : FGrabHorizontal ? TPointerShape::VerticalResize
                                     : TPointerShape::Ruler);
}

void TRuler::MoveTo(int x, int y) {
  // The ruler uses only the first corner, so the second is zeroed.
  FView.SetSelection(x, y, 0, 0);
  ShowOverlay();
}

void TRuler::PointerDown(int x, int y) {
  // The grab is decided once at the press and then held through the drag, because PointerMove does
  // not call UpdateGrab while pressed.
  UpdateGrab(x, y);
  FPressed = true;
  FView.SetToolInUse(true);
  PointerMove(x, y);
}

void TRuler::PointerMove(int x, int y) {
  if (!FPressed) {
    UpdateGrab(x, y);
    return;
  }
  const TSelection& s = FView.Selection();
  // A grabbed line moves along one axis only: the vertical line keeps y, the horizontal line keeps
  // x.
  if (FGrabVertical) y = s.Y1;
  if (FGrabHorizontal) x = s.X1;
  MoveTo(x, y);
}

void TRuler::PointerUp(int x, int y) {
  FPressed = false;
  UpdateGrab(x, y);
}

bool TRuler::HandleKey(TToolKey key, bool) {
  // Keys work only after a press has put the tool in use. Any other key is swallowed, because true
  // is returned. The pointer is then moved onto the new crossing.
  if (!FView.ToolInUse()) return false;
  const auto [dx, dy] = PixelStep(key);
  if (dx != 0 || dy != 0) {
    const TSelection& s = FView.Selection();
    MoveTo(s.X1 + dx, s.Y1 + dy);
    FHost.MovePointer(FView.Selection().X1, FView.Selection().Y1);
  }
  return true;
}

void TRuler::PaintOverlay() {
  if (FView.ToolInUse()) ShowOverlay(false);
}

void TRuler::BuildOverlay(std::vector<TOverlayItem>& items) const {
  const TSelection& s = FView.Selection();
  AddHorizontalLine(items, s.Y1);
  AddVerticalLine(items, s.X1);
}

// --- TCaliper

void TCaliper::UpdateGrab(int x, int y) {
  const TSelection& s = FView.Selection();
  // At most one edge is grabbed, tried in the order X1, X2, Y1, Y2.
  FGrabX1 = FGrabX2 = FGrabY1 = FGrabY2 = false;
  if (FOverlayShown) {
    if (Near(s.X1, x)) FGrabX1 = true;
    else if (Near(s.X2, x)) FGrabX2 = true;
    else if (Near(s.Y1, y)) FGrabY1 = true;
    else if (Near(s.Y2, y)) FGrabY2 = true;
  }
  FHost.SetPointer(FGrabX1 || FGrabX2   ? TPointerShape::HorizontalResize
                   : FGrabY1 || FGrabY2 ? TPointerShape::VerticalResize
                                        : TPointerShape::Caliper);
}

void TCaliper::Select(const TSelection& s) {
  FView.SetSelection(s.X1, s.Y1, s.X2, s.Y2);
  ShowOverlay();
}

void TCaliper::PointerDown(int x, int y) {
  FView.SetToolInUse(true);
  UpdateGrab(x, y);
  FPressed = true;
  const bool grabbed = FGrabX1 || FGrabX2 || FGrabY1 || FGrabY2;
  HideOverlay();
  // Without a grab, a new box starts 2 pixels around the press. A press at (50, 60) gives (49,
  // 59)–(51, 61), and the following PointerMove puts the second corner on the pointer while the
  // first corner stays at (49, 59).
  if (!grabbed) FView.SetSelection(x - 1, y - 1, x + 1, y + 1);
  PointerMove(x, y);
}

void TCaliper::PointerMove(int x, int y) {
  if (!FPressed) {
    UpdateGrab(x, y);
    return;
  }
  TSelection s = FView.Selection();
  // Only the grabbed edge follows the pointer. A drag without a grab moves the second corner, and
  // every edge is clamped into the plot.
  if (FGrabX1) s.X1 = ClampX(x);
  else if (FGrabY1) s.Y1 = ClampY(y);
  else if (FGrabX2) s.X2 = ClampX(x);
  else if (FGrabY2) s.Y2 = ClampY(y);
  else {
    s.X2 = ClampX(x);
    s.Y2 = ClampY(y);
  }
  Select(s);
}

void TCaliper::PointerUp(int x, int y) {
  FPressed = false;
  UpdateGrab(x, y);
}

bool TCaliper::HandleKey(TToolKey key, bool shiftOnly) {
  if (!FView.ToolInUse()) return false;
  const auto [dx, dy] = PixelStep(key);
  if (dx != 0 || dy != 0) {
    TSelection s = FView.Selection();
    // With Shift alone only the second corner moves, which resizes the box; otherwise the whole
    // box shifts. The pointer follows the second corner.
    if (!shiftOnly) {
      s.X1 += dx;
      s.Y1 += dy;
    }
    s.X2 += dx;
    s.Y2 += dy;
    Select(s);
    FHost.MovePointer(FView.Selection().X2, FView.Selection().Y2);
  }
  return true;
}

void TCaliper::PaintOverlay() {
  if (FView.ToolInUse()) ShowOverlay(false);
}

void TCaliper::BuildOverlay(std::vector<TOverlayItem>& items) const {
  const TSelection& s = FView.Selection();
  AddHorizontalLine(items, s.Y1);
  AddVerticalLine(items, s.X1);
  AddHorizontalLine(items, s.Y2);
  AddVerticalLine(items, s.X2);
}

// --- TTracker

TTracker::~TTracker() = default;

void TTracker::OpenWindow(bool twoRows) {
  // Without a time base no window opens. The window's range is the visible indices, and its start
  // position is the first visible index. Closing the window turns the tool mode off.
  if (!TimeBaseExists(FView)) return;
  const auto& tb = *FView.Recording()->TimeBase;
  FWindow = FHost.CreateTrackerWindow(twoRows, tb.FirstVisibleIndex, tb.LastVisibleIndex, tb.FirstVisibleIndex);
  if (!FWindow) return;
  FWindow->OnClose = [this] { FView.SetToolMode(tmNone); };
}

void TTracker::Create() {
  TGraphTool::Create();
  OpenWindow(false);
  if (!FWindow) return;
  // Each change of the window moves the first cursor to row 0's record. The direct MoveTo call
  // syncs the cursor once at the start.
  FWindow->OnChange = [this](int) { MoveTo(FWindow->Model().Position(0)); };
  MoveTo(FWindow->Model().Position(0));
}

bool TTracker::FollowVisibleRange() {
  // Answers false when there is no window or no time base, so the callers then leave the cursor
  // where it is.
  if (!FWindow || !TimeBaseExists(FView)) return false;
  const auto& tb = *FView.Recording()->TimeBase;
  FWindow->Model().SetRange(tb.FirstVisibleIndex, tb.LastVisibleIndex);
  return true;
}

void TTracker::ViewChanged() {
  if (FollowVisibleRange()) MoveTo(FWindow->Model().Position(0));
}

void TTracker::MoveTo(int record) {
  FView.SetToolInUse(true);
  FView.SetFirstCursor(record);
  ShowOverlay();
  // Row 0 of the window shows the record's x value followed by the unit.
  if (FWindow) FWindow->ShowValue(0, FView.XValueText(record) + " " + FView.XUnitText());
}

void TTracker::PointerDown(int x, int y) {
  // The tracker ignores the pointer unless the x axis is time.
  if (!FView.XIsTime()) return;
  FView.SetToolInUse(true);
  FPressed = true;
  PointerMove(x, y);
}

void TTracker::PointerMove(int x, int) {
  if (!FView.XIsTime()) return;
  FHost.SetPointer(TPointerShape::Tracker);
  // Dragging only writes the record under the pointer into row 0 of the window. The cursor itself
  // is moved by the OnChange handler set in Create.
  if (FPressed && FWindow) FWindow->Model().SetPosition(0, FView.RecordAtFraction(FractionOfWidth(x)));
}

void TTracker::PointerUp(int, int) {
  if (!FView.XIsTime()) return;
  FPressed = false;
  if (FWindow) FWindow->FocusEdit();
}

void TTracker::PaintOverlay() { ShowOverlay(false); }

void TTracker::AddCursorMarks(std::vector<TOverlayItem>& items, int record, int column) const {
  // Each visible channel except the X channel gets a frame in its colour from column−3 to column+5
  // around its value, drawn with a 2-pixel pen. A channel is skipped when it has no value at the
  // record or its value lies off the plot.
  const int xChannel = FView.XAxisChannel();
  for (int channel : FView.VisibleChannels()) {
    if (channel == xChannel) continue;
    const int d = FView.YPixel(channel, record);
    if (d == kNoPixel || d < 0 || d > FView.Height()) continue;
    items.push_back(Item(TOverlayKind::Frame, column - 3, d - 3, column + 5, d + 5, FView.ChannelRgb(channel), 2));
  }
  if (FView.XIsTime()) AddVerticalLine(items, column);
}

void TTracker::BuildOverlay(std::vector<TOverlayItem>& items) const {
  const int record = FView.FirstCursor();
  const int c = FView.XPixelOfRecord(record);
  // Draws nothing when the cursor's column is off the plot.
  if (c == kNoPixel || c < 0 || c > FView.Width()) return;
  AddCursorMarks(items, record, c);
}

// --- TDeltaTracker

void TDeltaTracker::Create() {
  TGraphTool::Create();
  OpenWindow(true);
  if (!FWindow) return;
  // A change that arrives while SetWindowRow writes a row is skipped and clears the flag.
  // PointerMove then calls Update once, after both rows are written.
  FWindow->OnChange = [this](int) {
    if (FIgnoreEcho) {
      FIgnoreEcho = false;
      return;
    }
    Update();
  };
  Update();
}

void TDeltaTracker::ViewChanged() {
  if (FollowVisibleRange()) Update();
}

void TDeltaTracker::Update() {
  if (!FWindow) return;
  const int a = FWindow->Model().Position(0), b = FWindow->Model().Position(1);
  FView.SetToolInUse(true);
  FView.SetFirstCursor(a);
  FView.SetSecondCursor(b);
  ShowOverlay();
  const std::string unit = " " + FView.XUnitText();
  FWindow->ShowValue(0, FView.XValueText(a) + unit);
  FWindow->ShowValue(1, FView.XValueText(b) + unit);
  const int pa = FView.XPixelOfRecord(a), pb = FView.XPixelOfRecord(b);
  // The span is the pixel distance as a fraction of the width: columns 100 and 300 on a width of
  // 400 give 0.5. A missing column gives 0.
  const double span = pa == kNoPixel || pb == kNoPixel ? 0.0 : std::abs(pa - pb) / static_cast<double>(FView.Width());
  FWindow->ShowDifference(FView.XSpanText(span) + unit);
}

void TDeltaTracker::UpdateGrab(int x) {
  // The first cursor wins when the pointer is near both.
  FGrabA = FOverlayShown && Near(FView.XPixelOfRecord(FView.FirstCursor()), x);
  FGrabB = FOverlayShown && !FGrabA && Near(FView.XPixelOfRecord(FView.SecondCursor()), x);
  FHost.SetPointer(FGrabA || FGrabB ? TPointerShape::HorizontalResize : TPointerShape::DeltaTracker);
}

void TDeltaTracker::SetWindowRow(int row, int column) {
  FIgnoreEcho = true;
  FWindow->Model().SetPosition(row, FView.RecordAtFraction(FractionOfWidth(column)));
  FIgnoreEcho = false;
}

void TDeltaTracker::PointerDown(int x, int y) {
  if (!FView.XIsTime()) return;
  FView.SetToolInUse(true);
  UpdateGrab(x);
  FPressed = true;
  HideOverlay();
  // A grab starts from both cursors' current columns. Otherwise a new pair is placed 1 pixel
  // either side of the pointer, clamped: x = 0 gives A = 0 and B = 1.
  if (FGrabA || FGrabB) {
    FColumnA = FView.XPixelOfRecord(FView.FirstCursor());
    FColumnB = FView.XPixelOfRecord(FView.SecondCursor());
  } else {
    FColumnA = ClampX(x - 1);
    FColumnB = ClampX(x + 1);
  }
  PointerMove(x, y);
}

void TDeltaTracker::PointerMove(int x, int) {
  if (!FView.XIsTime()) return;
  if (!FPressed) {
    UpdateGrab(x);
    return;
  }
  if (!FWindow) return;
  (FGrabA ? FColumnA : FColumnB) = ClampX(x);
  SetWindowRow(0, FColumnA);
  SetWindowRow(1, FColumnB);
  Update();
}

void TDeltaTracker::PointerUp(int x, int) {
  if (!FView.XIsTime()) return;
  FPressed = false;
  UpdateGrab(x);
}

void TDeltaTracker::BuildOverlay(std::vector<TOverlayItem>& items) const {
  const int a = FView.FirstCursor(), b = FView.SecondCursor();
  const int ca = FView.XPixelOfRecord(a), cb = FView.XPixelOfRecord(b);
  const auto outside = [&](int c) { return c == kNoPixel || c < 0 || c > FView.Width(); };
  if (outside(ca) || outside(cb)) return;
  AddCursorMarks(items, a, ca);
  // The second marks are skipped when both cursors fall on one column, so the same marks are not
  // drawn twice.
  if (cb != ca) AddCursorMarks(items, b, cb);
}

// --- TMagnifier

void TMagnifier::ShowToolCursor() { FHost.SetPointer(TPointerShape::Magnifier); }
void TInversMagnifier::ShowToolCursor() { FHost.SetPointer(TPointerShape::InverseMagnifier); }

void TMagnifier::PointerDown(int x, int y) {
  FPressed = true;
  // The press point is stored as the second corner, and FollowPointer then moves the first corner
  // with the pointer. Marks are shown only while the pointer is inside the plot.
  FView.SetSelection(x, y, x, y);
  FollowPointer(x, y);
  if (!FOutside) ShowOverlay();
}

void TMagnifier::PointerMove(int x, int y) {
  if (!FPressed) {
    ShowToolCursor();
    return;
  }
  // The overlay is hidden and shown again on every move, so the frame is repainted at the new
  // pointer.
  HideOverlay();
  FollowPointer(x, y);
  if (!FOutside) ShowOverlay();
}

void TMagnifier::PointerUp(int x, int y) {
  if (!FPressed) return;
  HideOverlay();
  FollowPointer(x, y);
  // The zoom uses the release point; ApplyZoom does nothing when that point is outside the plot.
  ApplyZoom();
  FPressed = false;
}

void TMagnifier::BuildOverlay(std::vector<TOverlayItem>& items) const {
  const TPixelRect r = FView.SnappedSelection();
  items.push_back(Item(TOverlayKind::FocusFrame, r.Left, r.Top, r.Right, r.Bottom, kBlack));
  // An inner frame is added only when the box leaves room for it.
  if (r.Right - 1 > r.Left + 1 && r.Bottom - 1 > r.Top + 1)
    items.push_back(Item(TOverlayKind::FocusFrame, r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1, kBlack));
}

TPixelRect TMagnifier::ZoomRect() const {
  TPixelRect r = FView.SnappedSelection();
  // A narrow band is widened evenly on both sides, with integer halves. A width of 6 gives d = 7
  // and a width of 20; a width of 7 gives d = 6 and a width of 19.
  if (r.Right - r.Left < kMinZoomPixels) {
    const int d = (kMinZoomPixels - (r.Right - r.Left)) / 2;
    r.Left -= d;
    r.Right += d;
  }
  if (r.Bottom - r.Top < kMinZoomPixels) {
    const int d = (kMinZoomPixels - (r.Bottom - r.Top)) / 2;
    r.Top -= d;
    r.Bottom += d;
  }
  return r;
}

void TMagnifier::ApplyZoom() {
  if (FOutside) return;
  const TPixelRect r = ZoomRect();
  const double w = FView.Width(), h = FView.Height();
  // The rectangle is passed as fractions of the plot: its height, its bottom's distance above the
  // plot bottom, its width and its left edge. For example, x 100–200 on a width of 400 gives width
  // 0.25 and left 0.25.
  FView.ZoomAll((r.Bottom - r.Top) / h, (h - r.Bottom) / h, (r.Right - r.Left) / w, r.Left / w);
}

void TInversMagnifier::ApplyZoom() {
  if (FOutside) return;
  const TPixelRect r = ZoomRect();
  const double w = FView.Width(), h = FView.Height();
  // Negative factors fit the current range into the rectangle.
  FView.ZoomAll((r.Top - r.Bottom) / h, (h - r.Bottom) / h, (r.Left - r.Right) / w, r.Left / w);
}

// --- THand

void THand::PointerDown(int x, int y) {
  // The selection starts with both corners at the press. FDx and FDy hold the last displacement
  // sent to the host.
  FPressed = true;
  FView.SetSelection(x, y, x, y);
  FollowPointer(x, y);
  FDx = FDy = 0;
}

void THand::PointerMove(int x, int y) {
  if (!FPressed) {
    FHost.SetPointer(TPointerShape::Hand);
    return;
  }
  FollowPointer(x, y);
  const TSelection& s = FView.Selection();
  // The displacement is the current pointer minus the press point: a press at x = 100 with the
  // pointer now at 130 gives 30. Outside the plot it is 0, and the host is called only when the
  // displacement changes.
  const int dx = FOutside ? 0 : s.X1 - s.X2;
  const int dy = FOutside ? 0 : s.Y1 - s.Y2;
  if (dx == FDx && dy == FDy) return;
  FDx = dx;
  FDy = dy;
  FHost.ShowDisplaced(dx, dy);
}

void THand::PointerUp(int x, int y) {
  if (!FPressed) return;
  FollowPointer(x, y);
  if (!FOutside) {
    const TSelection& s = FView.Selection();
    // Factor 0 keeps the widths; the shifts move by whole tenths of a range.
    FView.ZoomAll(0, (s.Y1 - s.Y2) / static_cast<double>(FView.Height()), 0,
                  -(s.X1 - s.X2) / static_cast<double>(FView.Width()));
  }
  FPressed = false;
  FDx = FDy = 0;
  // Clears the displacement before the repaint, so the new ranges are drawn unshifted.
  FHost.ShowDisplaced(0, 0);
  FHost.Repaint();
  FHost.SetPointer(TPointerShape::Hand);
}

// --- TNavigator

TNavigator::~TNavigator() = default;

void TNavigator::Create() {
  TGraphTool::Create();
  FWindow = FHost.CreateNavigatorWindow();
  if (!FWindow) return;
  FWindow->OnStep = [this](bool shift, double a, double b) { ApplySteps(shift, a, b); };
  // Closing the window ends the tool mode, as it does for the trackers.
  FWindow->OnClose = [this] { FView.SetToolMode(tmNone); };
}

void TNavigator::ApplySteps(bool shift, double a, double b) {
  // Zero steps would leave every range as it is.
  if (a == 0 && b == 0) return;
  // With Shift the steps become factors, 1 − a and 1 − b, with no shift; otherwise the factors
  // stay 1 and a and b shift the ranges. The Right key with Shift gives ZoomAll(1, 0, 0.9, 0).
  if (shift) FView.ZoomAll(1 - a, 0, 1 - b, 0);
  else FView.ZoomAll(1, a, 1, b);
}

bool TNavigator::HandleKey(TToolKey key, bool shiftOnly) {
  // Keys always count as handled, and their steps use the direction of the keyboard, not of the
  // window.
  const auto [a, b] = NavigatorStep(key, false);
  ApplySteps(shiftOnly, a, b);
  return true;
}

// --- TRemark

int TRemark::AnchorChannelOf(int index) const {
  const auto& remarks = FView.Recording()->Remarks;
  // at() throws when the index is out of range.
  return remarks.at(static_cast<size_t>(index)).AnchorChannel;
}

std::pair<int, TRemark::THit> TRemark::HitTest(int x, int y) const {
  if (!FView.Recording()) return {-1, THit::None};
  // The remark drawn last lies on top; a remark's anchor comes before its box.
  const int anchor = FView.RemarkAtAnchor(x, y);
  const int box = FView.RemarkAtBox(x, y);
  // On a tie, the anchor wins over the box.
  if (anchor >= 0 && anchor >= box) return {anchor, THit::Anchor};
  if (box >= 0) return {box, THit::Box};
  return {-1, THit::None};
}

bool TRemark::InRightEdge(int x, int y) const {
  const TPixelRect box = FView.RemarkBox(FHovered);
  // The resize strip is the 5 pixels just inside the right edge: a box whose Right is 200 gives x
  // from 195 to 199.
  return x >= box.Right - 5 && x < box.Right && y >= box.Top && y < box.Bottom;
}

void TRemark::ClearMarks() {
  FBoxMark = FButtonMark = FAnchorMark = FRightEdge = false;
  FDrag = TDrag::None;
  FOverlayShown = false;
}

void TRemark::Hover(int x, int y) {
  // The snapshot taken here lets the host repaint only when the hovered remark or one of its marks
  // changes, not on every move.
  const auto before = std::make_tuple(FHovered, FBoxMark, FButtonMark, FAnchorMark);
  const auto [index, hit] = HitTest(x, y);
  if (index != FHovered) {
    ClearMarks();
    FPrevious = FHovered;
  }
  FHovered = index;
  FHit = hit;
  FRightEdge = FButtonMark = false;
  TPointerShape shape = TPointerShape::Remark;
  if (hit == THit::Anchor) {
    FAnchorMark = true;
    shape = TPointerShape::Hand;
  } else if (hit == THit::Box) {
    FBoxMark = true;
    if (InRightEdge(x, y)) {
      FRightEdge = true;
      shape = TPointerShape::HorizontalResize;
    } else if (FView.OnRemarkEditButton(index, x, y)) {
      FButtonMark = true;
      shape = TPointerShape::PointingHand;
    } else {
      shape = TPointerShape::Hand;
    }
  }
  FHost.SetPointer(shape);
  FOverlayShown = FBoxMark || FAnchorMark;
  if (before != std::make_tuple(FHovered, FBoxMark, FButtonMark, FAnchorMark)) FHost.Repaint();
}

void TRemark::PointerMove(int x, int y) {
  if (!FView.Recording()) return;
  if (!FPressed) {
    Hover(x, y);
    return;
  }
  FX = x;
  FY = y;
  if (FDrag != TDrag::None) FHost.Repaint();
}

void TRemark::PointerDown(int x, int y) {
  if (!FView.Recording()) return;
  FPressed = true;
  const auto [index, hit] = HitTest(x, y);
  FHovered = index;
  // A press on empty space creates a new remark at that point. A press on the edit button, outside
  // the resize strip, edits the remark, with its dialog placed at the box. Every other press
  // starts a drag.
  if (index < 0 || (hit == THit::Box && !InRightEdge(x, y) && FView.OnRemarkEditButton(index, x, y))) {
    ClearMarks();
    FHost.Repaint();
    const TPixelRect box = index < 0 ? TPixelRect{} : FView.RemarkBox(index);
    // The dialog is modal and takes the release of this press with it.
    const bool ok = index < 0 ? FHost.EditRemark(-1, x, y, x, y) : FHost.EditRemark(index, -1, -1, box.Left, box.Top + 4);
    FPressed = false;
    if (ok) FHost.Repaint();
    return;
  }
  StartDrag(index, hit, x, y);
}

void TRemark::StartDrag(int index, THit hit, int x, int y) {
  // A resize remembers the pointer's distance from the right edge; a move remembers its distance
  // from the top-left corner.
  FStartBox = FView.RemarkBox(index);
  FX = x;
  FY = y;
  if (hit == THit::Anchor) {
    FDrag = TDrag::Anchor;
  } else if (InRightEdge(x, y)) {
    FDrag = TDrag::Resize;
    FGrabX = FStartBox.Right - x;
  } else {
    FDrag = TDrag::Move;
    FGrabX = x - FStartBox.Left;
    FGrabY = y - FStartBox.Top;
  }
  FBoxMark = FButtonMark = FAnchorMark = false;
  FOverlayShown = true;
  FHost.Repaint();
}

void TRemark::PointerUp(int x, int y) {
  if (!FPressed) return;
  FPressed = false;
  // A release outside the plot drops the drag without a change. The final PointerMove, made with
  // FPressed false, works out the hover afresh.
  if (!OutsidePlot(x, y)) FinishDrag(x, y);
  ClearMarks();
  FHovered = -1;
  FHost.Repaint();
  FHost.SetPointer(TPointerShape::Remark);
  PointerMove(x, y);
}

void TRemark::FinishDrag(int x, int y) {
  // The index is checked against the remark list before anything is written.
  if (FHovered < 0 || FHovered >= static_cast<int>(FView.Recording()->Remarks.size())) return;
  switch (FDrag) {
    case TDrag::Resize: {
      TRemarkData remark = FView.Recording()->Remarks[static_cast<size_t>(FHovered)];
      // The frame and the text's margins take 8 pixels of the box.
      remark.BoxWidth = x < FStartBox.Left + kMinRemarkBox ? kMinRemarkBox - 8 : x + FGrabX - 8 - FStartBox.Left;
      FView.PutRemark(remark, FHovered);
      break;
    }
    case TDrag::Move:
      FView.MoveRemark(FHovered, x - FGrabX, y - FGrabY + 4);
      break;
    case TDrag::Anchor:
      DropAnchor(x);
      break;
    case TDrag::None:
      break;
  }
}

bool TRemark::AnchorTarget(int x, int& record, int& px, int& py) const {
  // Finds the record under x, its column, and the anchor channel's y at that record. The target is
  // valid only when both pixels exist and y lies strictly inside the plot.
  record = FView.RecordAtFraction(FractionOfWidth(x));
  px = FView.XPixelOfRecord(record);
  py = FView.YPixel(AnchorChannelOf(FHovered), record);
  return px != kNoPixel && py != kNoPixel && py > 0 && py < FView.Height();
}

void TRemark::DropAnchor(int x) {
  int record = 0, px = 0, py = 0;
  if (!AnchorTarget(x, record, px, py)) return;
  TRecording& recording = *FView.Recording();
  TRemarkData remark = recording.Remarks[static_cast<size_t>(FHovered)];
  recording.SetRemarkRecord(remark, record);
  FView.PutRemark(remark, FHovered);
  // The box stays where it is on the screen.
  FView.MoveRemark(FHovered, FStartBox.Left, FStartBox.Top + 4);
}

void TRemark::PointerLeave() {
  // Leaving the plot during a drag keeps the drag.
  if (FPressed) return;
  ClearMarks();
  FHovered = -1;
  FHost.Repaint();
}

void TRemark::ResetTool() {
  TGraphTool::ResetTool();
  ClearMarks();
  FHovered = -1;
}

void TRemark::AddBoxHighlight(std::vector<TOverlayItem>& items) const {
  const TPixelRect b = FView.RemarkBox(FHovered);
  items.push_back(Item(TOverlayKind::Fill, b.Left, b.Top, b.Right, b.Bottom, kHoverRgb));
  items.push_back(Item(TOverlayKind::Frame, b.Left, b.Top, b.Right, b.Bottom, kYellow, 1, false));
  // The edit button in the bottom-right corner, inside the frame.
  const int l = b.Right - 21, t = b.Bottom - 16, r = b.Right - 1, bottom = b.Bottom - 1;
  items.push_back(Item(TOverlayKind::Fill, l, t, r, bottom, FButtonMark ? kHoverRgb : kWhite, 1, false));
  items.push_back(Item(TOverlayKind::Frame, l, t, r, bottom, kHoverRgb, 1, false));
  const int cy = (t + bottom) / 2 - 1;
  for (int i = 0; i < 3; ++i) {
    const int dx = l + 4 + 5 * i;
    items.push_back(Item(TOverlayKind::Fill, dx, cy, dx + 3, cy + 3, kBlack, 1, false));
  }
}

void TRemark::AddAnchorDragMark(std::vector<TOverlayItem>& items) const {
  int record = 0, px = 0, py = 0;
  // A double square marks the anchor target. A line joins the target to the corner of the start
  // box on the target's side of the box's centre.
  if (!AnchorTarget(FX, record, px, py)) return;
  const uint32_t rgb = FView.ChannelRgb(AnchorChannelOf(FHovered));
  items.push_back(SquareAround(px, py, 5, rgb));
  items.push_back(SquareAround(px, py, 4, rgb));
  const TPixelRect& b = FStartBox;
  const int cx = px < (b.Left + b.Right) / 2 ? b.Left : b.Right;
  const int cy = py < (b.Top + b.Bottom) / 2 ? b.Top : b.Bottom;
  items.push_back(Item(TOverlayKind::Line, cx, cy, px, py, kBlack));
}

void TRemark::BuildOverlay(std::vector<TOverlayItem>& items) const {
  if (FHovered < 0) return;
  const TPixelRect& b = FStartBox;
  switch (FDrag) {
    // During a drag only the drag feedback is drawn. The resize frame never gets narrower than the
    // minimum box.
    case TDrag::Resize:
      items.push_back(Item(TOverlayKind::Frame, b.Left, b.Top,
                           std::max(FX, b.Left + kMinRemarkBox) + FGrabX, b.Bottom, kGreen));
      return;
    case TDrag::Move: {
      const int l = FX - FGrabX, t = FY - FGrabY;
      items.push_back(Item(TOverlayKind::Frame, l, t, l + b.Right - b.Left, t + b.Bottom - b.Top, kGreen));
      return;
    }
    case TDrag::Anchor:
      AddAnchorDragMark(items);
      return;
    case TDrag::None:
      break;
  }
  if (FBoxMark) AddBoxHighlight(items);
  if (FAnchorMark) {
    const TRemarkPlacement place = FView.PlaceRemark(FHovered);
    items.push_back(SquareAround(place.AnchorX, place.AnchorY, 5, kGreen));
  }
}

// --- the tools by mode

std::unique_ptr<TGraphTool> CreateGraphTool(int mode, TGraphicView& view, IGraphToolHost& host) {
  // An unknown mode gives nullptr, and Create runs only for a tool that was built.
  std::unique_ptr<TGraphTool> tool;
  switch (mode) {
    case tmRuler: tool = std::make_unique<TRuler>(view, host); break;
    case tmCaliper: tool = std::make_unique<TCaliper>(view, host); break;
    case tmTracker: tool = std::make_unique<TTracker>(view, host); break;
    case tmNavigator: tool = std::make_unique<TNavigator>(view, host); break;
    case tmMagnifier: tool = std::make_unique<TMagnifier>(view, host); break;
    case tmInversMagnifier: tool = std::make_unique<TInversMagnifier>(view, host); break;
    case tmHand: tool = std::make_unique<THand>(view, host); break;
    case tmRemark: tool = std::make_unique<TRemark>(view, host); break;
    case tmDeltaTracker: tool = std::make_unique<TDeltaTracker>(view, host); break;
    default: return nullptr;
  }
  tool->Create();
  return tool;
}

} // namespace plova
