// The graph tools against a small recording: what each mouse and key
// sequence does to the view's selection, cursors, ranges and remarks, with a
// made-up graph control and made-up tool windows.
#include "view/GraphTools.h"
#include "view/TrackerModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace plova {
namespace {

// Every character is 6 pixels wide and text is 12 pixels high, so the plot sizes passed through
// SetPlotSize give predictable results. This class sits in its own anonymous namespace and is
// separate from the 14-pixel test measure in ViewFixtures.h.
class TFixedMeasure : public ITextMeasure {
public:
  int TextWidth(const std::string& s) const override { return 6 * static_cast<int>(s.size()); }
  int TextHeight() const override { return 12; }
};

// Stands in for the tracker window: it holds a real TTrackerModel and records every value and
// difference text the tool sends, so tests can drive the model directly and read what the window
// would show.
class TFakeTrackerWindow : public ITrackerWindow {
public:
  TFakeTrackerWindow(bool twoRows, int first, int last, int start) : FModel(twoRows, first, last, start) {
    // Relays the model's change callback to the window's OnChange. The handler is copied and
    // tested first, so a change before any handler is set is skipped.
    FModel.OnChange = [this](int row) {
      if (auto handler = OnChange) handler(row);
    };
  }
  TTrackerModel& Model() override { return FModel; }
  // The row must be 0 or 1; Values has just two slots and no bounds check.
  void ShowValue(int row, const std::string& text) override { Values[static_cast<size_t>(row)] = text; }
  // DifferenceShown counts the calls, so a test can tell how many updates one pointer move caused.
  void ShowDifference(const std::string& text) override {
    Difference = text;
    ++DifferenceShown;
  }
  void FocusEdit() override { Focused = true; }

  std::string Values[2];
  std::string Difference;
  int DifferenceShown = 0;
  bool Focused = false;

private:
  TTrackerModel FModel;
};

// Adds nothing; tests call the inherited OnStep on it directly, as the real window would.
class TFakeNavigatorWindow : public INavigatorWindow {};

// The arguments of one EditRemark call, in call order.
struct TRemarkEdit {
  int Index, X, Y, AtX, AtY;
};

// Records each call from the tool in a field instead of drawing, so every test reads back what the
// tool asked of its host.
class TFakeHost : public IGraphToolHost {
public:
  void Repaint() override { ++Repaints; }
  void SetPointer(TPointerShape shape) override { Pointer = shape; }
  void MovePointer(int x, int y) override {
    MovedX = x;
    MovedY = y;
  }
  void ShowDisplaced(int dx, int dy) override {
    Dx = dx;
    Dy = dy;
  }
  // Ownership leaves with the unique_ptr. Tracker is only an observer and always points to the
  // most recently created window.
  std::unique_ptr<ITrackerWindow> CreateTrackerWindow(bool twoRows, int first, int last, int start) override {
    auto w = std::make_unique<TFakeTrackerWindow>(twoRows, first, last, start);
    Tracker = w.get();
    return w;
  }
  std::unique_ptr<INavigatorWindow> CreateNavigatorWindow() override {
    auto w = std::make_unique<TFakeNavigatorWindow>();
    Navigator = w.get();
    return w;
  }
  // The dialog's answer is EditAnswer, false unless a test sets it.
  bool EditRemark(int index, int x, int y, int atX, int atY) override {
    Edits.push_back({index, x, y, atX, atY});
    return EditAnswer;
  }

  int Repaints = 0;
  TPointerShape Pointer = TPointerShape::Default;
  // -1 means the tool never moved the pointer.
  int MovedX = -1, MovedY = -1;
  int Dx = 0, Dy = 0;
  TFakeTrackerWindow* Tracker = nullptr;
  TFakeNavigatorWindow* Navigator = nullptr;
  std::vector<TRemarkEdit> Edits;
  bool EditAnswer = false;
};

// Two channels of 1000 records (channel c, record i: 10·c + i % 100), the
// view showing records 400…600 and the channel ranges 0…100.
std::unique_ptr<TRecording> MakeRecording() {
  auto r = std::make_unique<TRecording>();
  r->RecordingSource = kSourceDevice;
  r->SetShape({.ChannelCount = 2, .RecordCount = 1000});
  // Record 450 gives channel 0 the value 50 and channel 1 the value 60; the values repeat every
  // 100 records.
  for (int c = 0; c < 2; ++c) {
    auto& ch = r->Channel(c);
    ch.DeviceName = "Ch" + std::to_string(c);
    ch.ColorIndex = c;
    for (int i = 0; i < 1000; ++i) ch.Values[static_cast<size_t>(i)] = 10 * c + i % 100;
    ch.SetCurrentRange(0, 100);
  }
  r->LeftYAxis = 1;
  // 200 records on the 101-pixel default plot (x 0…100): 2 records per pixel.
  r->SetViewRange(400, 600);
  return r;
}

// The time range plus channel 0's current range, compared in one EXPECT_EQ; the operator<< below
// makes failures readable.
struct TRanges {
  int TimeLo, TimeHi, ChannelLo, ChannelHi;
  friend bool operator==(const TRanges&, const TRanges&) = default;
};

std::ostream& operator<<(std::ostream& os, const TRanges& r) {
  return os << "time " << r.TimeLo << ".." << r.TimeHi << ", channel " << r.ChannelLo << ".." << r.ChannelHi;
}

class GraphToolsTest : public ::testing::Test {
protected:
  // Order matters: the recording must exist before the view takes it, and the plot size is set
  // after SetRecording.
  void SetUp() override {
    FRecording = MakeRecording();
    FView.SetRecording(FRecording.get());
    SetPlot(101, 101);
  }
  // The plot is width × height pixels: x runs 0…width − 1.
  void SetPlot(int width, int height) { FView.SetPlotSize(width, height, TFixedMeasure()); }
  // The view learns the mode before the tool is made. Assigning FTool destroys the previous tool,
  // so a test can switch modes in a loop.
  void Use(int mode) {
    FView.SetToolMode(mode);
    FTool = CreateGraphTool(mode, FView, FHost);
  }
  // Only channel 0's range is read; channel 1 is not checked.
  TRanges Ranges() const {
    const auto& ch = FRecording->Channel(0);
    return {FRecording->TimeBase->LoRange, FRecording->TimeBase->HiRange, ch.CurrentLoRange, ch.CurrentHiRange};
  }
  // A hover move comes before the press, so grab detection and pointer shape are set as with a
  // real mouse. The midpoint move uses integer division.
  void Drag(int x0, int y0, int x1, int y1) {
    FTool->PointerMove(x0, y0);
    FTool->PointerDown(x0, y0);
    FTool->PointerMove((x0 + x1) / 2, (y0 + y1) / 2);
    FTool->PointerMove(x1, y1);
    FTool->PointerUp(x1, y1);
  }
  // std::lround rounds halves away from zero.
  static int Round(double v) { return static_cast<int>(std::lround(v)); }

  std::unique_ptr<TRecording> FRecording;
  TGraphicView FView;
  TFakeHost FHost;
  std::unique_ptr<TGraphTool> FTool;
};

// --- magnifier and inverse magnifier

TEST_F(GraphToolsTest, MagnifierWidensATinyBandAndZoomsIntoIt) {
  // A 51-pixel plot: grid lines every 5 pixels. The 3 × 3 drag snaps to one
  // 5-pixel cell and is widened to 13…32 in both directions: factor 19/50
  // (0.4), X shift 13/50 (0.3), Y shift (50 − 32)/50 (0.4).
  SetPlot(51, 51);
  Use(tmMagnifier);
  Drag(24, 24, 22, 22);
  // Traced: X shift 0.3 × 200 = 60 and width 0.4 × 200 = 80; Y shift 0.4 × 100 = 40 and height 0.4
  // × 100 = 40.
  EXPECT_EQ(Ranges(), (TRanges{400 + 60, 400 + 60 + 80, 40, 40 + 40}));
}

TEST_F(GraphToolsTest, InverseMagnifierFitsTheViewIntoTheBand) {
  SetPlot(51, 51);
  Use(tmInversMagnifier);
  // Traced: the new width is 200 / 0.4 = 500 and the low end is 400 − 150 = 250. The channel span
  // is 100 / 0.4 = 250 and the low end is 0 − 100 = −100.
  Drag(24, 24, 22, 22);
  // Width over 0.4; the low end moves back by the shift of the new width.
  EXPECT_EQ(Ranges(), (TRanges{400 - Round(0.3 * 500), 400 - 150 + 500, -Round(0.4 * 250), -100 + 250}));
}

TEST_F(GraphToolsTest, MagnifierDrawsTheSnappedBandWhileDragging) {
  SetPlot(101, 101);
  Use(tmMagnifier);
  FTool->PointerMove(33, 33);
  EXPECT_EQ(FHost.Pointer, TPointerShape::Magnifier);
  FTool->PointerDown(33, 33);
  // On this 101-pixel plot the band snaps outward to multiples of 10: the press at 33 goes to 30,
  // x 57 to 60 and y 44 to 50. The second item is the same frame inset by one pixel.
  FTool->PointerMove(57, 44);
  const auto items = FTool->Overlay();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Kind, TOverlayKind::FocusFrame);
  EXPECT_EQ(items[0].Rect, (TPixelRect{30, 30, 60, 50}));
  EXPECT_EQ(items[1].Rect, (TPixelRect{31, 31, 59, 49}));
}

TEST_F(GraphToolsTest, ReleaseOutsideThePlotChangesNothing) {
  for (int mode : {tmMagnifier, tmInversMagnifier, tmHand}) {
    SCOPED_TRACE(mode);
    Use(mode);
    const TRanges before = Ranges();
    // The first drag is released right of the plot (x 140) and the second above it (y −5). Both
    // must leave the ranges alone and still end the press.
    Drag(40, 40, 140, 60);
    Drag(40, 40, 60, -5);
    EXPECT_EQ(Ranges(), before);
    EXPECT_FALSE(FTool->Pressed());
  }
}

// --- hand

TEST_F(GraphToolsTest, HandMovesByWholeTenthsOfTheRange) {
  struct TCase {
    int Dx, Dy;
    TRanges Expected;
  };
  const TCase cases[] = {
      {3, 0, {400, 600, 0, 100}},     // 3 % rounds to no move
      {17, 0, {360, 560, 0, 100}},    // 17 % moves by 20 % of 200 (to earlier records)
      {-17, 0, {440, 640, 0, 100}},
      {0, 17, {400, 600, 20, 120}},   // dragged down: higher values come into view
      {0, -3, {400, 600, 0, 100}},
  };
  Use(tmHand);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Dx << "," << c.Dy);
    // The tool persists across cases, so the ranges are reset each time. On the 100-pixel span a
    // 17-pixel drag is 17 %, which rounds to 20 %, or 40 of 200 records.
    FRecording->SetViewRange(400, 600);
    FRecording->Channel(0).SetCurrentRange(0, 100);
    Drag(50, 50, 50 + c.Dx, 50 + c.Dy);
    EXPECT_EQ(Ranges(), c.Expected);
    EXPECT_EQ(FHost.Dx, 0);  // the picture is back in place
  }
}

TEST_F(GraphToolsTest, HandShowsThePictureAtTheDisplacementWhileDragging) {
  Use(tmHand);
  // The displacement shown equals the pointer offset from the press: 60 − 50 = 10 and 45 − 50 =
  // −5.
  FTool->PointerDown(50, 50);
  FTool->PointerMove(60, 45);
  EXPECT_EQ(FHost.Dx, 10);
  EXPECT_EQ(FHost.Dy, -5);
  FTool->PointerMove(200, 45);  // outside: the picture goes back
  EXPECT_EQ(FHost.Dx, 0);
  EXPECT_EQ(FHost.Dy, 0);
}

// --- navigator

TEST_F(GraphToolsTest, NavigatorUpMovesTheOtherWayInItsWindow) {
  Use(tmNavigator);
  ASSERT_NE(FHost.Navigator, nullptr);
  EXPECT_TRUE(FTool->HandleKey(TToolKey::Up, false));
  // Up moves the channel range by a tenth of its 100 span, from 0…100 to 10…110.
  EXPECT_EQ(Ranges(), (TRanges{400, 600, 10, 110}));
  const auto [a, b] = NavigatorStep(TToolKey::Up, true);
  FHost.Navigator->OnStep(false, a, b);
  // Two window steps with Up's values move the range 20 down, from 10…110 to −10…90: the opposite
  // way to the key.
  FHost.Navigator->OnStep(false, a, b);
  EXPECT_EQ(Ranges(), (TRanges{400, 600, -10, 90}));
}

TEST_F(GraphToolsTest, NavigatorKeysMoveAndZoom) {
  struct TCase {
    TToolKey Key;
    bool Shift;
    TRanges Expected;
  };
  const TCase cases[] = {
      {TToolKey::Left, false, {380, 580, 0, 100}},
      {TToolKey::Right, false, {420, 620, 0, 100}},
      {TToolKey::Down, false, {400, 600, -10, 90}},
      {TToolKey::Right, true, {400, 580, 0, 100}},  // zoom in: width × 0.9
      {TToolKey::Up, true, {400, 600, 0, 90}},
      {TToolKey::Other, false, {400, 600, 0, 100}},
  };
  Use(tmNavigator);
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Key));
    // Each key starts from 400…600 and 0…100. Left and Right shift by a tenth of 200, which is 20.
    // Shift+Right keeps the low end and narrows the width to 180. Shift+Up keeps 0 and gives 0…90.
    FRecording->SetViewRange(400, 600);
    FRecording->Channel(0).SetCurrentRange(0, 100);
    EXPECT_TRUE(FTool->HandleKey(c.Key, c.Shift));  // every key is consumed
    EXPECT_EQ(Ranges(), c.Expected);
  }
}

// --- tracker window state

TEST(TrackerModelTest, StepsLandOnMultiplesOfTheStep) {
  struct TCase {
    int Start, Step, Direction, Expected;
  };
  const TCase cases[] = {
      {37, 10, +1, 50},   // round(47 / 10) × 10
      {37, 10, -1, 30},   // round(27 / 10) × 10
      {35, 10, +1, 40},   // 45 / 10 = 4.5: halves go to even
      {45, 10, +1, 60},   // 55 / 10 = 5.5
      {995, 10, +1, 1000},
      {3, 10, -1, 0},     // clamped to the range
      {37, 1, +1, 38},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Start << " step " << c.Step << " dir " << c.Direction);
    // The positions range over 0…1000 in a single row, starting at 0.
    TTrackerModel m(false, 0, 1000, 0);
    // The step is chosen by its index in kSteps, found with std::find; the ASSERT below catches a
    // step value not in the table.
    m.ChooseStep(static_cast<int>(std::find(TTrackerModel::kSteps.begin(), TTrackerModel::kSteps.end(), c.Step) -
                                  TTrackerModel::kSteps.begin()));
    ASSERT_EQ(m.Step(), c.Step);
    ASSERT_TRUE(m.TypePosition(0, std::to_string(c.Start)));
    EXPECT_EQ(m.Position(0), c.Start);  // typed positions are taken as they are
    m.StepRow(0, c.Direction);
    EXPECT_EQ(m.Position(0), c.Expected);
  }
}

TEST(TrackerModelTest, TypedTextKeysAndStepChanges) {
  TTrackerModel m(true, 10, 500, 10);
  std::vector<int> changed;
  m.OnChange = [&](int row) { changed.push_back(row); };
  // Text with a non-digit or empty text is refused, and OnChange is not called.
  EXPECT_FALSE(m.TypePosition(0, "12a"));
  EXPECT_FALSE(m.TypePosition(1, ""));
  EXPECT_TRUE(changed.empty());
  // Out-of-range numbers are accepted but clamped: 9999 becomes 500 here and −3 becomes 10, which
  // gives the change order {1, 0}.
  EXPECT_TRUE(m.TypePosition(1, "9999"));
  EXPECT_EQ(m.Position(1), 500);
  EXPECT_TRUE(m.TypePosition(0, "-3"));
  EXPECT_EQ(m.Position(0), 10);
  EXPECT_EQ(changed, (std::vector<int>{1, 0}));

  m.ChooseStep(2);  // 5
  m.StepRow(1, -1);
  // With step 5, 500 − 5 = 495. Stepping row B makes it the active row for Repeat.
  EXPECT_EQ(m.Position(1), 495);
  EXPECT_EQ(m.ActiveRow(), 1);
  m.Repeat();  // the auto-repeat goes on with row B downwards
  EXPECT_EQ(m.Position(1), 490);
  EXPECT_TRUE(m.TypePosition(1, "487"));
  // The typed 487 moves to the nearest multiple of 10, which is 490.
  m.ChooseStep(3);  // 10: re-applied to the active row
  EXPECT_EQ(m.Position(1), 490);

  // Keys always move row A.
  EXPECT_TRUE(m.HandleKey(TToolKey::Right));
  EXPECT_EQ(m.Position(0), 20);
  EXPECT_TRUE(m.HandleKey(TToolKey::Down));
  EXPECT_TRUE(m.HandleKey(TToolKey::Left));
  EXPECT_EQ(m.Position(0), 10);
  EXPECT_TRUE(m.HandleKey(TToolKey::Up));
  EXPECT_EQ(m.Position(0), 20);
  EXPECT_FALSE(m.HandleKey(TToolKey::Other));
  // Row B is untouched by every key press.
  EXPECT_EQ(m.Position(1), 490);
}

// --- tracker and delta tracker

TEST_F(GraphToolsTest, TrackerFollowsItsWindowAndTheMouse) {
  Use(tmTracker);
  TFakeTrackerWindow* w = FHost.Tracker;
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->Model().TwoRows());
  // The window's range starts at the first visible record, and the cursor starts there too.
  EXPECT_EQ(w->Model().First(), FRecording->TimeBase->FirstVisibleIndex);
  EXPECT_EQ(FView.FirstCursor(), FRecording->TimeBase->FirstVisibleIndex);
  EXPECT_EQ(w->Values[0], FView.XValueText(FView.FirstCursor()) + " " + FView.XUnitText());

  w->Model().ChooseStep(3);  // 10
  // ChooseStep(3) is step 10. The typed 437 is kept as it is, and the step +1 gives round(44.7) ×
  // 10 = 450.
  ASSERT_TRUE(w->Model().TypePosition(0, "437"));
  EXPECT_EQ(FView.FirstCursor(), 437);
  w->Model().StepRow(0, +1);
  EXPECT_EQ(FView.FirstCursor(), 450);

  // The mouse sets the window's position (on the step) at the record under x.
  FTool->PointerDown(75, 10);
  // x 75 on the 100-pixel span is fraction 0.75; the record found there is rounded to the window's
  // step of 10.
  EXPECT_EQ(FView.FirstCursor(), RoundToStep(FView.RecordAtFraction(0.75), 10));
  EXPECT_EQ(FHost.Pointer, TPointerShape::Tracker);
  FTool->PointerUp(75, 10);
  EXPECT_TRUE(w->Focused);
  EXPECT_TRUE(FView.ToolInUse());
  EXPECT_TRUE(FTool->OverlayShown());
}

TEST_F(GraphToolsTest, TrackerOverlayMarksEveryCurveAndTheColumn) {
  Use(tmTracker);
  ASSERT_TRUE(FHost.Tracker->Model().TypePosition(0, "450"));
  const int c = FView.XPixelOfRecord(450);
  const auto items = FTool->Overlay();
  ASSERT_EQ(items.size(), 3u);
  for (int ch = 0; ch < 2; ++ch) {
    const int d = FView.YPixel(ch, 450);
    // Each curve gets a box from c − 3 to c + 5 around its point, with pen width 2 in the
    // channel's colour. The curve boxes come first, in channel order.
    EXPECT_EQ(items[static_cast<size_t>(ch)].Rect, (TPixelRect{c - 3, d - 3, c + 5, d + 5}));
    EXPECT_EQ(items[static_cast<size_t>(ch)].Rgb, FView.ChannelRgb(ch));
    EXPECT_EQ(items[static_cast<size_t>(ch)].PenWidth, 2);
  }
  // The last item is the cursor column, spanning the full plot height.
  EXPECT_EQ(items[2].Rect, (TPixelRect{c, 0, c, FView.Height()}));
}

TEST_F(GraphToolsTest, TrackerWindowsFollowTheVisibleRecords) {
  for (int mode : {tmTracker, tmDeltaTracker}) {
    SCOPED_TRACE(mode);
    FRecording->SetViewRange(400, 600);
    Use(mode);
    ASSERT_TRUE(FHost.Tracker->Model().TypePosition(0, "450"));
    FRecording->SetViewRange(500, 700);
    // ViewChanged gives the window the new visible records. The cursor at 450 is then below 500
    // and is pulled up to it.
    FTool->ViewChanged();
    EXPECT_EQ(FHost.Tracker->Model().First(), 500);
    EXPECT_EQ(FHost.Tracker->Model().Last(), 700);
    EXPECT_EQ(FView.FirstCursor(), 500);  // kept inside the visible records
  }
}

TEST_F(GraphToolsTest, RecordBasedXAxisLeavesTheCursorsToTheWindow) {
  // With channel 1 as the x axis the view is no longer time based; the mouse must not move the
  // cursors, but typing in the window still does.
  FRecording->XAxisIndex = 1;
  FView.RebuildVisibleChannels();
  ASSERT_FALSE(FView.XIsTime());
  for (int mode : {tmTracker, tmDeltaTracker}) {
    SCOPED_TRACE(mode);
    Use(mode);
    const int first = FView.FirstCursor(), second = FView.SecondCursor();
    Drag(10, 10, 80, 10);
    EXPECT_EQ(FView.FirstCursor(), first);
    EXPECT_EQ(FView.SecondCursor(), second);
    ASSERT_TRUE(FHost.Tracker->Model().TypePosition(0, "480"));
    EXPECT_EQ(FView.FirstCursor(), 480);
  }
}

TEST_F(GraphToolsTest, DeltaTrackerShowsThePixelSpanBetweenItsCursors) {
  Use(tmDeltaTracker);
  TFakeTrackerWindow* w = FHost.Tracker;
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Model().TwoRows());
  ASSERT_TRUE(w->Model().TypePosition(0, "420"));
  ASSERT_TRUE(w->Model().TypePosition(1, "470"));
  EXPECT_EQ(FView.FirstCursor(), 420);
  EXPECT_EQ(FView.SecondCursor(), 470);
  // 50 of 200 records on a 100-pixel plot: 25 pixels, a quarter of the width.
  EXPECT_EQ(w->Difference, FView.XSpanText(0.25) + " " + FView.XUnitText());
  // Row B shows the value text of record 470 with the unit.
  EXPECT_EQ(w->Values[1], FView.XValueText(470) + " " + FView.XUnitText());
}

TEST_F(GraphToolsTest, DeltaTrackerDragUpdatesOncePerMove) {
  Use(tmDeltaTracker);
  TFakeTrackerWindow* w = FHost.Tracker;
  // A press with nothing grabbed puts A one pixel left of the press (0.29) and B under the
  // pointer.
  FTool->PointerDown(30, 50);  // nothing grabbed: A just left, B under the pointer
  FTool->PointerMove(60, 50);
  const int before = w->DifferenceShown;
  FTool->PointerMove(70, 50);
  // The window's echo of the two positions the tool sets is ignored.
  EXPECT_EQ(w->DifferenceShown, before + 1);
  FTool->PointerUp(70, 50);
  EXPECT_EQ(FView.FirstCursor(), FView.RecordAtFraction(0.29));
  EXPECT_EQ(FView.SecondCursor(), FView.RecordAtFraction(0.70));

  // Grabbing A near its column moves A and leaves B.
  const int colA = FView.XPixelOfRecord(FView.FirstCursor());
  // A press 3 pixels from A's column grabs A, which the pointer shape shows before the press.
  FTool->PointerMove(colA + 3, 20);
  EXPECT_EQ(FHost.Pointer, TPointerShape::HorizontalResize);
  FTool->PointerDown(colA + 3, 20);
  FTool->PointerMove(10, 20);
  FTool->PointerUp(10, 20);
  EXPECT_EQ(FView.FirstCursor(), FView.RecordAtFraction(0.10));
  EXPECT_EQ(FView.SecondCursor(), FView.RecordAtFraction(0.70));
}

// --- ruler and caliper

TEST_F(GraphToolsTest, RulerFollowsTheMouseAndTheArrowKeys) {
  Use(tmRuler);
  EXPECT_FALSE(FTool->HandleKey(TToolKey::Left, false));  // not in use yet
  // The ruler takes the release point (31, 42) as its crossing.
  Drag(30, 40, 31, 42);
  EXPECT_EQ(FView.Selection(), (TSelection{31, 42, 0, 0}));
  struct TCase {
    TToolKey Key;
    int X, Y;
  };
  // Each arrow key moves the crossing one pixel in its direction, and MovePointer keeps the mouse
  // on it.
  const TCase keys[] = {{TToolKey::Left, 30, 42}, {TToolKey::Up, 30, 41}, {TToolKey::Right, 31, 41}, {TToolKey::Down, 31, 42}};
  for (const TCase& k : keys) {
    EXPECT_TRUE(FTool->HandleKey(k.Key, false));
    EXPECT_EQ(FView.Selection(), (TSelection{k.X, k.Y, 0, 0}));
    EXPECT_EQ(FHost.MovedX, k.X);
    EXPECT_EQ(FHost.MovedY, k.Y);
  }
  EXPECT_TRUE(FTool->HandleKey(TToolKey::Other, false));  // consumed while in use
  const auto items = FTool->Overlay();
  ASSERT_EQ(items.size(), 2u);
  // The horizontal line spans x 0…100 at y 42 and the vertical line spans y 0…100 at x 31; both
  // are drawn inverted.
  EXPECT_EQ(items[0].Rect, (TPixelRect{0, 42, 100, 42}));
  EXPECT_EQ(items[1].Rect, (TPixelRect{31, 0, 31, 100}));
  EXPECT_TRUE(items[0].Invert);

  // Grabbing the vertical line moves it sideways only.
  FTool->PointerMove(34, 80);
  EXPECT_EQ(FHost.Pointer, TPointerShape::HorizontalResize);
  Drag(34, 80, 60, 90);
  EXPECT_EQ(FView.Selection(), (TSelection{60, 42, 0, 0}));
  FTool->PointerMove(10, 45);
  EXPECT_EQ(FHost.Pointer, TPointerShape::VerticalResize);
  FTool->PointerMove(10, 70);
  EXPECT_EQ(FHost.Pointer, TPointerShape::Ruler);

  FTool->ResetTool();
  EXPECT_FALSE(FView.ToolInUse());
  EXPECT_TRUE(FTool->Overlay().empty());
  EXPECT_FALSE(FTool->HandleKey(TToolKey::Left, false));
}

TEST_F(GraphToolsTest, CaliperCornersKeysAndGrabs) {
  Use(tmCaliper);
  Drag(10, 10, 40, 30);
  // The first corner is one pixel up and left of the press; the second corner is the release
  // point.
  EXPECT_EQ(FView.Selection(), (TSelection{9, 9, 40, 30}));
  EXPECT_TRUE(FTool->HandleKey(TToolKey::Right, false));  // both corners
  EXPECT_EQ(FView.Selection(), (TSelection{10, 9, 41, 30}));
  EXPECT_TRUE(FTool->HandleKey(TToolKey::Down, true));  // Shift: the second corner only
  EXPECT_EQ(FView.Selection(), (TSelection{10, 9, 41, 31}));
  EXPECT_EQ(FHost.MovedX, 41);
  EXPECT_EQ(FHost.MovedY, 31);
  EXPECT_EQ(FTool->Overlay().size(), 4u);

  struct TCase {
    int X, Y;
    TPointerShape Shape;
    TSelection After;  // dragged to (70, 80)
  };
  // Each grab point lies within 3 pixels of one edge and far from the rest, so only that edge goes
  // to the drag end. A press far from every edge starts a new rectangle, again one pixel up and
  // left of the press.
  const TCase grabs[] = {
      {12, 60, TPointerShape::HorizontalResize, {70, 9, 41, 31}},   // x1
      {44, 60, TPointerShape::HorizontalResize, {10, 9, 70, 31}},   // x2
      {90, 12, TPointerShape::VerticalResize, {10, 80, 41, 31}},    // y1
      {90, 28, TPointerShape::VerticalResize, {10, 9, 41, 80}},     // y2
      {90, 60, TPointerShape::Caliper, {89, 59, 70, 80}},           // nothing: a new rectangle
  };
  for (const TCase& g : grabs) {
    SCOPED_TRACE(testing::Message() << g.X << "," << g.Y);
    // Each case starts from the same rectangle, since the previous drag changed it.
    FView.SetSelection(10, 9, 41, 31);
    FTool->PointerMove(g.X, g.Y);
    EXPECT_EQ(FHost.Pointer, g.Shape);
    Drag(g.X, g.Y, 70, 80);
    EXPECT_EQ(FView.Selection(), g.After);
  }
}

// --- remarks

class RemarkToolTest : public GraphToolsTest {
protected:
  void SetUp() override {
    GraphToolsTest::SetUp();
    TRemarkData r;
    r.RemarkId = FRecording->NextRemarkId();
    r.XAxisIndex = -1;
    r.Comment = "note";
    r.BoxWidth = 62;
    // The remark is added with index −1 and then moved to (10, 14).
    FView.PutRemark(r, -1);
    FView.MoveRemark(0, 10, 14);
    // As the painter stores it: the box from the position, 62 + 8 wide.
    FView.StoreRemarkBox(0, {10, 10, 80, 40});
    // The tool is made last, so it sees the remark and its stored box.
    Use(tmRemark);
  }
  const TRemarkData& Remark() const { return FRecording->Remarks.at(0); }
};

TEST_F(RemarkToolTest, ResizingKeepsAtLeastAThirtyPixelBox) {
  struct TCase {
    int ReleaseX, Width;
  };
  // Width is the stored BoxWidth: the box less its 8 frame pixels and the left edge at 10.
  // Releases at 20 and 39 both give 22, which is a 30-pixel box.
  const TCase cases[] = {
      {60, 60 + 3 - 8 - 10},  // the grab offset (80 − 77) goes with the edge
      {20, 22},               // narrower than 30 pixels: a 30-pixel box
      {39, 22},
      {40, 40 + 3 - 8 - 10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ReleaseX);
    // Every case grabs the same stored box, 3 pixels inside its right edge at 80.
    FView.StoreRemarkBox(0, {10, 10, 80, 40});
    FTool->PointerMove(77, 20);
    EXPECT_EQ(FHost.Pointer, TPointerShape::HorizontalResize);
    FTool->PointerDown(77, 20);
    FTool->PointerMove(c.ReleaseX, 20);
    const auto outline = FTool->Overlay();
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].Rect.Right, std::max(c.ReleaseX, 40) + 3);
    FTool->PointerUp(c.ReleaseX, 20);
    EXPECT_EQ(Remark().BoxWidth, c.Width);
  }
}

TEST_F(RemarkToolTest, MovingPlacesTheBoxWhereItWasDropped) {
  FTool->PointerMove(30, 20);
  EXPECT_EQ(FHost.Pointer, TPointerShape::Hand);
  EXPECT_FALSE(FTool->Overlay().empty());  // highlighted
  FTool->PointerDown(30, 20);
  FTool->PointerMove(50, 35);
  const auto outline = FTool->Overlay();
  ASSERT_EQ(outline.size(), 1u);
  // While dragging, the outline is the box shifted by the pointer offset (20, 15).
  EXPECT_EQ(outline[0].Rect, (TPixelRect{30, 25, 100, 55}));
  FTool->PointerUp(50, 35);
  const TRemarkPlacement place = FView.PlaceRemark(0);
  EXPECT_EQ(place.X, 30);
  // The drop moves the placement by the same offset: 10 + 20 = 30 and 14 + 15 = 29. The width
  // stays 62.
  EXPECT_EQ(place.Y, 29);
  EXPECT_EQ(Remark().BoxWidth, 62);
}

TEST_F(RemarkToolTest, ReleasingOutsideThePlotLeavesTheRemark) {
  const TRemarkPlacement before = FView.PlaceRemark(0);
  Drag(30, 20, 150, 35);
  EXPECT_EQ(FView.PlaceRemark(0).X, before.X);
  EXPECT_EQ(FView.PlaceRemark(0).Y, before.Y);
  // The outline drawn during the drag is gone after a release outside the plot.
  EXPECT_TRUE(FTool->Overlay().empty());
}

TEST_F(RemarkToolTest, ClicksOnTheEditButtonOrTheFreePlotOpenTheDialog) {
  // (65, 35) lies on the box's edit button, which the pointer shape shows.
  FTool->PointerMove(65, 35);
  EXPECT_EQ(FHost.Pointer, TPointerShape::PointingHand);
  FTool->PointerDown(65, 35);
  FTool->PointerDown(50, 70);
  ASSERT_EQ(FHost.Edits.size(), 2u);
  EXPECT_EQ(FHost.Edits[0].Index, 0);
  // Editing an existing remark passes its placement, (10, 14), as AtX and AtY.
  EXPECT_EQ(FHost.Edits[0].AtX, 10);
  EXPECT_EQ(FHost.Edits[0].AtY, 14);
  EXPECT_EQ(FHost.Edits[1].Index, -1);  // a new remark at the click
  EXPECT_EQ(FHost.Edits[1].X, 50);
  EXPECT_EQ(FHost.Edits[1].Y, 70);
  EXPECT_FALSE(FTool->Pressed());  // the dialog took the release
}

TEST_F(RemarkToolTest, LeavingTheGraphClearsTheHighlight) {
  // dynamic_cast on a reference throws std::bad_cast if the current tool is not a TRemark.
  auto& remarkTool = dynamic_cast<TRemark&>(*FTool);
  FTool->PointerMove(30, 20);
  EXPECT_EQ(remarkTool.Hovered(), 0);
  FTool->PointerLeave();
  EXPECT_EQ(remarkTool.Hovered(), -1);
  EXPECT_TRUE(FTool->Overlay().empty());
  FTool->PointerMove(90, 90);
  // Outside the box the pointer falls back to the remark tool's own shape.
  EXPECT_EQ(FHost.Pointer, TPointerShape::Remark);
}

} // namespace
} // namespace plova
