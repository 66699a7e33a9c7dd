// The graph view's commands: selection, tools, zoom, fit to data, history,
// graph settings, remark geometry and the stored settings.

#include "ViewFixtures.h"

#include "base/IniList.h"
#include "view/GraphicView.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace plova {
namespace {

using test::MakeRecordBased;

// A view on a 1000 × 100 pixel plot.
struct TViewFixture : ::testing::Test {
  // The fixture owns the recording, and the view works on it through the pointer given here. A
  // size of 1001 × 101 gives a 1000 × 100 plot. IsSaved is set last, so each test can tell whether
  // a command marked the recording changed.
  void Attach(std::unique_ptr<TRecording> r, int width = 1001, int height = 101) {
    rec = std::move(r);
    view.SetRecording(rec.get());
    view.SetPlotSize(width, height, test::TFixedMeasure());
    rec->IsSaved = true;
  }
  std::pair<int, int> Range(int channel) const {
    return {rec->Channel(channel).CurrentLoRange, rec->Channel(channel).CurrentHiRange};
  }
  std::pair<int, int> TimeRange() const { return {rec->TimeBase->LoRange, rec->TimeBase->HiRange}; }

  // The view keeps only the raw pointer, and Attach replaces this recording each time it runs.
  std::unique_ptr<TRecording> rec;
  TGraphicView view;
};

// --- selection, cursors, tools

TEST_F(TViewFixture, SelectionIsClampedAndReportedOnlyWhenChanged) {
  Attach(MakeRecordBased(1, 1000));
  int events = 0;
  view.OnSelectionChange = [&] { ++events; };
  // Both corners are clamped to the plot, giving 0, 0, 1000, 100. The second call clamps to the
  // same selection and raises no event, which leaves the count at 1.
  view.SetSelection(-5, -5, 2000, 500);
  EXPECT_EQ(view.Selection(), (TSelection{0, 0, 1000, 100}));
  view.SetSelection(-1, 0, 1000, 101);
  EXPECT_EQ(events, 1);
  view.SetFirstCursor(5);
  // Setting a cursor to its current value raises no event, so only the calls with 5 and 7 count,
  // bringing the total to 3.
  view.SetFirstCursor(5);
  view.SetSecondCursor(7);
  EXPECT_EQ(events, 3);
  EXPECT_EQ(view.FirstCursor(), 5);
  EXPECT_EQ(view.SecondCursor(), 7);
}

TEST_F(TViewFixture, SnappedSelectionWidensToTheGridLines) {
  struct TCase {
    int Width;
    TSelection Sel;
    TPixelRect Snapped;
  };
  // The corners are ordered, then widened outward to the grid lines: every 100 pixels across and
  // every 10 down a 1000 × 100 plot. For example, x 120…250 becomes 100…300 and y 35…61 becomes
  // 30…70.
  for (const TCase& c : {TCase{1000, {250, 35, 120, 61}, {100, 30, 300, 70}},
                         {1000, {200, 20, 400, 40}, {200, 20, 400, 40}},
                         {1000, {999, 1, 1000, 2}, {900, 0, 1000, 10}},
                         {1000, {0, 0, 1000, 100}, {0, 0, 1000, 100}},
                         // Lines of a 333-pixel plot lie at 0, 33, 67, 100, …
                         {333, {34, 0, 66, 0}, {33, 0, 67, 0}}}) {
    Attach(MakeRecordBased(1, 1000), c.Width + 1);
    view.SetSelection(c.Sel.X1, c.Sel.Y1, c.Sel.X2, c.Sel.Y2);
    TPixelRect r = view.SnappedSelection();
    EXPECT_EQ(r, c.Snapped) << c.Sel.X1 << "," << c.Sel.Y1 << " " << r.Left << " " << r.Top << " " << r.Right
                            << " " << r.Bottom;
  }
}

TEST_F(TViewFixture, ChoosingTheActiveToolAgainSwitchesTheToolsOff) {
  Attach(MakeRecordBased(1, 1000));
  int events = 0;
  view.OnToolChange = [&] { ++events; };
  view.SetToolMode(tmRuler);
  EXPECT_EQ(view.ToolMode(), tmRuler);
  view.SetToolMode(tmRuler);
  EXPECT_EQ(view.ToolMode(), tmNone);
  view.SetToolMode(tmTracker);
  view.SetToolMode(tmCaliper);
  EXPECT_EQ(view.ToolMode(), tmCaliper);
  // Each of the four calls changes the mode (ruler, off, tracker, caliper), so each raises one
  // event.
  EXPECT_EQ(events, 4);
}

TEST_F(TViewFixture, ChangesMarkTheRecordingUnsavedRedrawsDoNot) {
  Attach(MakeRecordBased(1, 1000));
  view.SuspendPainting();
  view.ResumePainting();
  // Resuming painting flags the view changed but leaves IsSaved alone. Only MarkViewChanged clears
  // IsSaved.
  EXPECT_TRUE(view.ViewChanged());
  EXPECT_FALSE(view.PaintingSuspended());
  EXPECT_TRUE(rec->IsSaved);
  view.ClearViewChanged();
  view.MarkViewChanged();
  EXPECT_TRUE(view.ViewChanged());
  EXPECT_FALSE(rec->IsSaved);
}

// --- zoom

TEST_F(TViewFixture, ZoomAxisOnAChannel) {
  struct TCase {
    double Factor, Shift;
    int Lo, Hi;
  };
  // The shift moves the start by that fraction of the old span. A positive factor sets the new
  // width as a fraction of it, and a factor of 0 keeps the width. A negative factor −k makes the
  // old range the part of width k at that shift: −2 with 0.2 gives a width of 500 starting at
  // −100.
  for (const TCase& c : {TCase{0, 0.5, 500, 1500},
                         {0.5, 0.2, 200, 700},
                         {-2, 0.2, -100, 400},
                         {-0.5, 0.2, -400, 1600},
                         // Factor and shift count in tenths.
                         {0.44, 0.26, 300, 700},
                         {0.04, 0.1, 100, 1100},
                         {1, -0.14, -100, 900},
                         {0.25, 0.125, 100, 400},
                         {-2, 0.25, -150, 350}}) {
    Attach(MakeRecordBased(1, 1000));
    view.ZoomAxis(0, c.Factor, c.Shift);
    EXPECT_EQ(Range(0), std::make_pair(c.Lo, c.Hi)) << c.Factor << " " << c.Shift;
    EXPECT_FALSE(rec->IsSaved);
  }
}

TEST_F(TViewFixture, ZoomAxisOnTimeStaysInsideTheData) {
  Attach(MakeRecordBased(1, 1000));
  view.ZoomAxis(-1, 0.5, 0.2);
  EXPECT_EQ(TimeRange(), std::make_pair(200, 700));
  // A shift of 0.8 of the 500-wide range would give 600…1100. The range is moved back inside the
  // data, keeping its width, and ends at 500…1000.
  view.ZoomAxis(-1, 0, 0.8);
  EXPECT_EQ(TimeRange(), std::make_pair(500, 1000));
  // Zooming out doubles the width to 1000 from 500 onward. Moving it back inside the data gives
  // 0…1000.
  view.ZoomAxis(-1, -0.5, 0);
  EXPECT_EQ(TimeRange(), std::make_pair(0, 1000));
}

TEST_F(TViewFixture, ZoomAllAsTheMagnifierUsesIt) {
  auto r = MakeRecordBased(3, 1000);
  r->Channel(2).Visible = false;
  Attach(std::move(r));
  // A selection snapped to the grid gives factors and shifts in tenths.
  view.SetSelection(230, 12, 480, 57);
  TPixelRect s = view.SnappedSelection();
  double w = view.Width(), h = view.Height();
  // The selection snaps to x 200…500 and y 10…60. That gives a vertical factor of 0.5 with shift
  // 0.4 and a horizontal factor of 0.3 with shift 0.2. The time becomes 200…500, and each visible
  // channel 400…900.
  view.ZoomAll((s.Bottom - s.Top) / h, (h - s.Bottom) / h, (s.Right - s.Left) / w, s.Left / w);
  EXPECT_EQ(TimeRange(), std::make_pair(200, 500));
  EXPECT_EQ(Range(0), std::make_pair(400, 900));
  EXPECT_EQ(Range(1), std::make_pair(400, 900));
  EXPECT_EQ(Range(2), std::make_pair(0, 1000));  // hidden: untouched
  EXPECT_TRUE(view.ViewChanged());
  EXPECT_FALSE(rec->IsSaved);
}

TEST_F(TViewFixture, ZoomAllOnAnXYPlotZoomsTheXChannel) {
  auto r = MakeRecordBased(2, 1000);
  r->XAxisIndex = 1;
  Attach(std::move(r));
  // With channel 1 as the X axis, the horizontal factor 0.2 and shift 0.1 zoom that channel to
  // 100…300 instead of the time. The vertical part zooms channel 0.
  view.ZoomAll(0.5, 0, 0.2, 0.1);
  EXPECT_EQ(Range(1), std::make_pair(100, 300));
  EXPECT_EQ(Range(0), std::make_pair(0, 500));
  EXPECT_EQ(TimeRange(), std::make_pair(0, 1000));
}

// --- full scale and fit to data

TEST_F(TViewFixture, FullScaleResetsTimeAndEveryChannel) {
  auto r = MakeRecordBased(2, 1000);
  r->Channel(1).FullLoRange = -50;
  r->Channel(1).FullHiRange = 50;
  r->Channel(1).Visible = false;
  Attach(std::move(r));
  view.ZoomAll(0.5, 0.1, 0.5, 0.1);
  rec->Channel(1).SetCurrentRange(0, 20);
  // FullScale restores the time range and each channel's full range, hidden channels included.
  // Here that is −50…50 for channel 1.
  view.FullScale();
  EXPECT_EQ(TimeRange(), std::make_pair(0, 1000));
  EXPECT_EQ(Range(0), std::make_pair(0, 1000));
  EXPECT_EQ(Range(1), std::make_pair(-50, 50));
  EXPECT_FALSE(rec->IsSaved);
}

TEST_F(TViewFixture, ScaleFitsEachVisibleChannelToItsData) {
  auto r = MakeRecordBased(3, 96);  // values 0…95, 100…195, 200…295
  r->Channel(2).Visible = false;
  Attach(std::move(r));
  // Each visible channel's range widens to cover its data: 0…95 becomes 0…100 and 100…195 becomes
  // 100…200. The hidden channel keeps 0…1000.
  view.Scale();
  EXPECT_EQ(Range(0), std::make_pair(0, 100));
  EXPECT_EQ(Range(1), std::make_pair(100, 200));
  EXPECT_EQ(Range(2), std::make_pair(0, 1000));
}

// Channels of one unit share a physical range; 16-bit channels stay within
// what their files hold, 32-bit channels do not.
TEST_F(TViewFixture, ScaleTogetherSharesAPhysicalRangePerUnit) {
  auto r = std::make_unique<TRecording>();
  r->SetShape({.ChannelCount = 6, .RecordCount = 11});
  struct TChannel {
    const char* Unit;
    int Decimals;
    bool Wide;
    int32_t Step;
  };
  const TChannel setup[] = {{"bar", 1, false, 50},  {"bar", 2, false, 200}, {"°C", 0, false, 9},
                            {"bar", 3, false, 100}, {"bar", 3, true, 100},  {"N", 0, true, 30000000}};
  for (int c = 0; c < 6; ++c) {
    auto& ch = r->Channel(c);
    ch.MeasureUnit = setup[c].Unit;
    ch.Decimals = setup[c].Decimals;
    ch.Has32BitSize = setup[c].Wide;
    for (int i = 0; i < 11; ++i) ch.Values.Set(static_cast<size_t>(i), setup[c].Step * i);
  }
  r->Channel(5).Values.Set(0, -2000000);
  r->ResetView();
  Attach(std::move(r));
  view.SetScaleTogether(true);
  view.Scale();
  // 0…50 bar for every pressure channel.
  EXPECT_EQ(Range(0), std::make_pair(0, 500));
  // Channel 1 holds up to 20.00 bar, but it takes the shared 0…50 bar, which is raw 0…5000 at two
  // decimals. The °C channel keeps its own range of 0…90.
  EXPECT_EQ(Range(1), std::make_pair(0, 5000));
  EXPECT_EQ(Range(2), std::make_pair(0, 90));
  // At three decimals, 50 bar would be raw 50000. This 16-bit channel stops at 30000, while the
  // 32-bit channel 4 takes the full 50000.
  EXPECT_EQ(Range(3), std::make_pair(0, 30000));
  EXPECT_EQ(Range(4), std::make_pair(0, 50000));
  // The 32-bit force channel must take in both −2000000 and 10 · 30000000.
  auto [lo, hi] = Range(5);
  EXPECT_LE(lo, -2000000);
  EXPECT_GE(hi, 300000000);
  EXPECT_FALSE(rec->IsSaved);
}

// --- history

TEST_F(TViewFixture, BackAndForwardWalkThroughTheRecordedViews) {
  Attach(MakeRecordBased(2, 1000));
  // After these three calls the history holds A, B and C, and the current position is C.
  view.RecordHistory();  // A: everything
  view.ZoomAxis(-1, 0.5, 0);
  view.RecordHistory();  // B: first half
  rec->Channel(1).Visible = false;
  view.RebuildVisibleChannels();
  view.ZoomAxis(0, 0.5, 0);
  view.RecordHistory();  // C: channel 1 hidden, channel 0 zoomed
  EXPECT_FALSE(view.CanGoForward());

  int toolEvents = 0;
  view.OnToolChange = [&] { ++toolEvents; };
  view.SetToolMode(tmRuler);
  // Going back switches the active tool off, which adds a second tool event, and restores B. In B
  // both channels are visible and channel 0 has its full range.
  view.Back();
  EXPECT_EQ(view.ToolMode(), tmNone);
  EXPECT_EQ(toolEvents, 2);
  EXPECT_EQ(TimeRange(), std::make_pair(0, 500));
  EXPECT_EQ(view.VisibleChannels(), (std::vector<int>{0, 1}));
  EXPECT_EQ(Range(0), std::make_pair(0, 1000));
  // The redraw after going back records the same view: forward stays.
  view.RecordHistory();
  EXPECT_TRUE(view.CanGoForward());

  view.Back();
  EXPECT_EQ(TimeRange(), std::make_pair(0, 1000));
  EXPECT_FALSE(view.CanGoBack());
  // There is nothing before A, so Back leaves the view as it is.
  view.Back();
  EXPECT_EQ(TimeRange(), std::make_pair(0, 1000));

  view.Forward();
  view.Forward();
  EXPECT_EQ(view.VisibleChannels(), (std::vector<int>{0}));
  EXPECT_EQ(Range(0), std::make_pair(0, 500));
  EXPECT_FALSE(view.CanGoForward());
  EXPECT_FALSE(rec->IsSaved);
}

// While the navigator tool is active, RecordHistory keeps nothing. Switching the tool off records
// the view it led to as one step, which is why CanGoBack turns true only then.
TEST_F(TViewFixture, TheNavigatorRecordsOnlyItsEndResult) {
  Attach(MakeRecordBased(1, 1000));
  view.RecordHistory();
  view.SetToolMode(tmNavigator);
  for (double shift : {0.1, 0.1, 0.1}) {
    view.ZoomAxis(-1, 0.5, shift);
    view.RecordHistory();
  }
  EXPECT_FALSE(view.CanGoBack());
  view.SetToolMode(tmNavigator);
  EXPECT_EQ(view.ToolMode(), tmNone);
  EXPECT_TRUE(view.CanGoBack());
  view.Back();
  EXPECT_EQ(TimeRange(), std::make_pair(0, 1000));
}

TEST_F(TViewFixture, ApplyViewTakesTheDefaultsOfMissingChannelParts) {
  auto r = MakeRecordBased(2, 1000);
  r->Channel(1).Visible = false;
  Attach(std::move(r));
  // The view string holds a time part and one part per channel, separated by '#'. With a part for
  // channel 1, that channel becomes visible though it was hidden.
  view.ApplyView("0|100|300|-1|1|0|0#1|0|500|0|0|0|0#1|10|20|0|0|0|0@");
  EXPECT_EQ(TimeRange(), std::make_pair(100, 300));
  EXPECT_EQ(view.VisibleChannels(), (std::vector<int>{0, 1}));
  // Without a part for channel 1, that channel ends up hidden again.
  view.ApplyView("0|100|300|-1|1|0|0#1|0|500|0|0|0|0@");
  EXPECT_EQ(view.VisibleChannels(), (std::vector<int>{0}));
  EXPECT_TRUE(view.ViewChanged());
}

// --- graph settings

TEST_F(TViewFixture, OpenSettingsRebuildsAfterAcceptance) {
  Attach(MakeRecordBased(2, 1000));
  // Without an EditSettings callback, OpenSettings does nothing and answers false.
  EXPECT_FALSE(view.OpenSettings(0));
  int asked = -10;
  bool accept = false;
  view.EditSettings = [&](TRecording& r, int channel) {
    asked = channel;
    r.Channel(1).Visible = false;
    return accept;
  };
  view.SetToolMode(tmHand);
  // A refused edit keeps the tool, and the visible list is not rebuilt, even though the callback
  // hid channel 1 in the recording.
  EXPECT_FALSE(view.OpenSettings(kSettingsAxis));
  EXPECT_EQ(asked, kSettingsAxis);
  EXPECT_EQ(view.ToolMode(), tmHand);
  EXPECT_EQ(view.VisibleChannels(), (std::vector<int>{0, 1}));
  accept = true;
  // An accepted edit switches the tools off, rebuilds the visible list from the recording and
  // flags the view changed.
  EXPECT_TRUE(view.OpenSettings(1));
  EXPECT_EQ(view.ToolMode(), tmNone);
  EXPECT_EQ(view.VisibleChannels(), (std::vector<int>{0}));
  EXPECT_TRUE(view.ViewChanged());
}

// --- remarks

TRemarkData Remark(int x, int y, int axis = -1) {
  // A free remark on the time axis (axis −1). Its position is in thousandths of the plot.
  TRemarkData r;
  r.RemarkId = 1;
  r.XAxisIndex = axis;
  r.XPosition = x;
  r.YPosition = y;
  return r;
}

TRemarkData Anchored(int record, int channel, int x, int y) {
  // For an anchored remark, the position is an offset from the anchor sample, which is the given
  // record of the given channel.
  TRemarkData r = Remark(x, y);
  r.IsAnchored = true;
  r.AnchorIndex = record;
  r.AnchorChannel = channel;
  return r;
}

TEST_F(TViewFixture, RemarksArePlacedInThousandthsOfThePlot) {
  Attach(MakeRecordBased(2, 1000));  // channel 0: value i at record i, 0…1000
  view.PutRemark(Remark(250, 400), -1);
  view.PutRemark(Anchored(500, 0, 100, 200), -1);
  EXPECT_FALSE(rec->IsSaved);
  TRemarkPlacement free = view.PlaceRemark(0);
  EXPECT_TRUE(free.Shown);
  EXPECT_FALSE(free.Anchored);
  // 250 thousandths of 1000 pixels is x 250. A height of 400 thousandths measured from the bottom
  // of 100 pixels is y 60.
  EXPECT_EQ(std::make_pair(free.X, free.Y), std::make_pair(250, 60));
  TRemarkPlacement tied = view.PlaceRemark(1);
  EXPECT_TRUE(tied.Shown && tied.Anchored && tied.AnchorValid);
  EXPECT_EQ(std::make_pair(tied.AnchorX, tied.AnchorY), std::make_pair(500, 50));
  // Record 500 of channel 0 holds 500, so the anchor lies at (500, 50). The offset of 100 and 200
  // thousandths gives 600 across and 20 pixels up, which is y 30.
  EXPECT_EQ(std::make_pair(tied.X, tied.Y), std::make_pair(600, 30));

  // A shifted channel shows its sample later: the anchor goes with it.
  rec->ApplyTimeShift = true;
  rec->Channel(0).SetTimeShiftRaw(10);
  tied = view.PlaceRemark(1);
  // A shift of 10 raw units moves the anchor 10 pixels right. The value, and so y, stays.
  EXPECT_EQ(std::make_pair(tied.AnchorX, tied.AnchorY), std::make_pair(510, 50));
}

TEST_F(TViewFixture, RemarksShowOnlyOnTheirAxisWhileVisible) {
  Attach(MakeRecordBased(2, 1000));
  view.PutRemark(Remark(250, 400), -1);
  view.PutRemark(Remark(250, 400, 1), -1);
  TRemarkData hidden = Remark(250, 400);
  hidden.Visible = false;
  view.PutRemark(hidden, -1);
  view.PutRemark(Anchored(500, 0, 100, 200), -1);
  auto shown = [&] {
    std::vector<bool> s;
    for (int i = 0; i < 4; ++i) s.push_back(view.PlaceRemark(i).Shown);
    return s;
  };
  // Only remarks on the current X axis (−1) show, and only while visible. The anchored one also
  // needs its channel visible.
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, true}));
  rec->Channel(0).Visible = false;
  view.RebuildVisibleChannels();
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false}));
  rec->Channel(0).Visible = true;
  rec->XAxisIndex = 1;
  view.RebuildVisibleChannels();
  // With channel 1 as the X axis, only the remark tied to axis 1 shows.
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false, false}));
  // An index of 0 replaces that remark instead of adding one, so the count stays 4.
  view.PutRemark(Remark(1, 2), 0);
  EXPECT_EQ(rec->Remarks.size(), 4u);
  EXPECT_EQ(rec->Remarks[0].XPosition, 1);
}

TEST_F(TViewFixture, MoveRemarkIsTheInverseOfItsPlacement) {
  for (auto [w, h] : {std::pair{1001, 101}, std::pair{701, 301}}) {
    Attach(MakeRecordBased(1, 1000), w, h);
    view.PutRemark(Remark(0, 0), -1);
    view.PutRemark(Anchored(300, 0, 0, 0), -1);
    for (int index : {0, 1}) {
      // Points at the corners and outside the plot also come back unchanged, for free and anchored
      // remarks on two plot sizes.
      for (auto [x, y] : {std::pair{123, 45}, {0, 0}, {view.Width(), view.Height()}, {-50, 130}}) {
        view.MoveRemark(index, x, y);
        TRemarkPlacement p = view.PlaceRemark(index);
        EXPECT_EQ(std::make_pair(p.X, p.Y), std::make_pair(x, y)) << w << " " << index;
      }
    }
  }
}

TEST_F(TViewFixture, RemarkHitTests) {
  Attach(MakeRecordBased(1, 1000));
  view.PutRemark(Remark(250, 400), -1);
  view.PutRemark(Anchored(500, 0, 100, 200), -1);  // anchor at (500, 50)
  struct TCase {
    int X, Y, Index;
  };
  // A hit needs both coordinates within 5 pixels of the anchor (500, 50): x 505 and y 45 hit,
  // while x 506 or y 44 miss. The free remark's own position is not an anchor.
  for (const TCase& c : {TCase{505, 45, 1}, {495, 55, 1}, {506, 50, -1}, {500, 44, -1}, {250, 60, -1}})
    EXPECT_EQ(view.RemarkAtAnchor(c.X, c.Y), c.Index) << c.X << "," << c.Y;

  view.StoreRemarkBox(0, {100, 20, 200, 60});
  view.StoreRemarkBox(1, {150, 30, 250, 70});
  // The left and top edges count, while the right and bottom do not: 250 misses box 1. Where boxes
  // overlap, the later remark wins.
  for (const TCase& c : {TCase{120, 40, 0}, {100, 20, 0}, {160, 40, 1}, {249, 69, 1}, {250, 40, -1}, {99, 40, -1}})
    EXPECT_EQ(view.RemarkAtBox(c.X, c.Y), c.Index) << c.X << "," << c.Y;
  rec->Remarks[1].Visible = false;
  // A hidden remark is skipped, so the point falls to box 0.
  EXPECT_EQ(view.RemarkAtBox(160, 40), 0);

  // The edit button: 20 to 5 pixels left of the right edge, 15 above the bottom.
  struct TButton {
    int X, Y;
    bool Hit;
  };
  // For box 0 (right 200, bottom 60), the button spans x 180…195 and y 45…60, both ends included.
  for (const TButton& c : {TButton{180, 45, true}, {195, 60, true}, {179, 50, false}, {196, 50, false},
                           {190, 44, false}, {190, 61, false}})
    EXPECT_EQ(view.OnRemarkEditButton(0, c.X, c.Y), c.Hit) << c.X << "," << c.Y;
  // An index with no remark gives no hit.
  EXPECT_FALSE(view.OnRemarkEditButton(5, 0, 0));
}

// --- stored settings

TEST(GraphicViewSettings, LoadLimitsEveryValue) {
  struct TCase {
    int64_t Raster, FontSize, FontColor;
    int ExpRaster, ExpSize, ExpColor;
  };
  // Loading clamps each value. The raster keeps 0…4, but 5 and −1 both become 0. The font size is
  // held to 6…60 and the colour to 0…9.
  for (const TCase& c : {TCase{3, 12, 4, 3, 12, 4}, {5, 2, 12, 0, 6, 9}, {-1, 100, -3, 0, 60, 0},
                         {4, 60, 9, 4, 60, 9}}) {
    TIniList ini;
    ini.SelectSection("ScaleSettings");
    ini.SetInt("ScaleRaster", c.Raster);
    ini.SetBool("ScaleTogether", true);
    ini.SelectSection("RemarkPreSettings");
    ini.SetInt("FontSize", c.FontSize);
    ini.SetInt("FontColor", c.FontColor);
    ini.SetBool("IsItalic", true);
    TGraphicView view;
    view.LoadSettings(ini);
    EXPECT_EQ(view.ScaleRaster(), c.ExpRaster) << c.Raster;
    EXPECT_EQ(view.RemarkPresets().FontSize, c.ExpSize) << c.FontSize;
    EXPECT_EQ(view.RemarkPresets().FontColor, c.ExpColor) << c.FontColor;
    EXPECT_TRUE(view.ScaleTogether());
    EXPECT_TRUE(view.RemarkPresets().IsItalic);
    EXPECT_FALSE(view.RemarkPresets().IsBold);
  }
}

TEST(GraphicViewSettings, DefaultsAndRoundTrip) {
  TIniList empty;
  TGraphicView view;
  // An empty list gives these defaults: raster 0, no shared scaling, font size 8, colour 0 and no
  // pending settings request.
  view.LoadSettings(empty);
  EXPECT_EQ(view.ScaleRaster(), 0);
  EXPECT_FALSE(view.ScaleTogether());
  EXPECT_EQ(view.RemarkPresets().FontSize, 8);
  EXPECT_EQ(view.RemarkPresets().FontColor, 0);
  EXPECT_EQ(view.SettingsRequest(), kNoSettingsRequest);

  view.SetScaleRaster(9);
  // SetScaleRaster clamps 9 to 4, unlike loading, which turned 5 into 0.
  EXPECT_EQ(view.ScaleRaster(), 4);
  view.SetScaleTogether(true);
  // The checks below show the field order: font size, colour, bold, italic, underlined.
  view.RemarkPresets() = {14, 5, true, false, true};
  TIniList ini;
  view.SaveSettings(ini);
  TGraphicView loaded;
  loaded.LoadSettings(ini);
  EXPECT_EQ(loaded.ScaleRaster(), 4);
  EXPECT_TRUE(loaded.ScaleTogether());
  EXPECT_EQ(loaded.RemarkPresets().FontSize, 14);
  EXPECT_EQ(loaded.RemarkPresets().FontColor, 5);
  EXPECT_TRUE(loaded.RemarkPresets().IsBold);
  EXPECT_FALSE(loaded.RemarkPresets().IsItalic);
  EXPECT_TRUE(loaded.RemarkPresets().IsUnderlined);
}

} // namespace
} // namespace plova
