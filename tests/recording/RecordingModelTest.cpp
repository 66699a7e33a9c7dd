/*
 * Tests the recording model on recordings from MakeRecording, whose samples are 100 * channel +
 * record, so each expected value below traces back to its channel and record. The cases cover
 * time-shifted reads, view and current range limits, the choice of time unit, names taken from the
 * comment, deleting and adding channels, the view settings text in both directions, extracting,
 * appending and checking time stamps.
 */
#include "RecordingFixtures.h"

#include "base/Texts.h"

#include <gtest/gtest.h>

using namespace plova;
using namespace plova::test;

TEST(RecordingModel, TimeShiftReadsShiftedIndexOnlyWhenApplied) {
  auto r = MakeRecording(1, 10, false);
  auto& ch = r->Channel(0);
  r->IsSaved = true;
  ch.SetTimeShift(5);
  EXPECT_FALSE(r->IsSaved);
  EXPECT_EQ(ch.Value(3), 3);  // not applied: index unchanged
  r->ApplyTimeShift = true;
  // With the shift of 5 applied, Value(i) reads sample i - 5: indexes 0 to 4 and 15 fall outside
  // the 10 samples and give the marker, and index 14 gives sample 9.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ch.Value(i), kVdr3NoValue) << i;
  EXPECT_EQ(ch.Value(5), 0);
  EXPECT_EQ(ch.Value(14), 9);
  EXPECT_EQ(ch.Value(15), kVdr3NoValue);
  EXPECT_EQ(ch.Value(-1), kVdr3NoValue);
}

TEST(RecordingModel, ViewRangeRules) {
  auto r100 = MakeRecording(1, 100, false);
  EXPECT_EQ(r100->TimeBase->LoRange, 0);
  EXPECT_EQ(r100->TimeBase->HiRange, 100);
  auto r101 = MakeRecording(1, 101, false);
  // A new view covers at most 100 records, so 101 records still end at 100.
  EXPECT_EQ(r101->TimeBase->HiRange, 100);

  auto r = MakeRecording(1, 1000, false);
  // A range narrower than 10 records is widened: 50..52 becomes 50..60.
  r->SetViewRange(50, 52);
  EXPECT_EQ(r->TimeBase->LoRange, 50);
  EXPECT_EQ(r->TimeBase->HiRange, 60);
  r->SetViewRange(52, 55);  // inside a minimal range: kept
  EXPECT_EQ(r->TimeBase->LoRange, 50);
  r->SetViewRange(990, 2000);
  EXPECT_EQ(r->TimeBase->LoRange, 0);  // wider than the data: whole range
  // A range running past the end is moved back inside the data, starting at 990 and ending at
  // index 999.
  r->SetViewRange(995, 1005);
  EXPECT_EQ(r->TimeBase->LoRange, 990);
  EXPECT_EQ(r->TimeBase->LastVisibleIndex, 999);

  auto ts = MakeRecording(1, 50, true, 1000);
  // With time stamps the range is given in stamps: the stamps start at 1000, so 1010..1020 selects
  // indexes 10..20.
  ts->SetViewRange(1010, 1020);
  EXPECT_EQ(ts->TimeBase->FirstVisibleIndex, 10);
  EXPECT_EQ(ts->TimeBase->LastVisibleIndex, 20);
}

TEST(RecordingModel, StepFromSampleRate) {
  struct Case {
    int source, rate;
    const char* unit;
    int factor, decimals;
  } cases[] = {
      {4, 600000, "s", 60, 0}, {4, 0, nullptr, 1, 0}, {5, 30000, "s", 3, 0},
      {0, 12, "s", 1, 0},      {0, 28, nullptr, 1, 0}, {0, -1, nullptr, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    TRecording r;
    r.RecordingSource = c.source;
    r.SampleRate = c.rate;
    r.SetShape({.ChannelCount = 1, .RecordCount = 1});
    EXPECT_EQ(r.TimeBase->TimeUnit, c.unit ? std::string(c.unit) : GetText(155));
    EXPECT_EQ(r.TimeBase->TimeFactor, c.factor);
    EXPECT_EQ(r.TimeBase->TimeDecimals, c.decimals);
  }
}

TEST(RecordingModel, CurrentRangeLimits) {
  auto r = MakeRecording(1, 1, false);
  auto& ch = r->Channel(0);
  ch.SetCurrentRange(0, 100);
  // Narrower than 10 is widened, so 0..3 becomes 0..10.
  ch.SetCurrentRange(0, 3);
  EXPECT_EQ(ch.CurrentHiRange, 10);
  ch.SetCurrentRange(2, 5);  // inside the minimal range: kept
  EXPECT_EQ(ch.CurrentLoRange, 0);
  // Bounds are clamped to plus or minus 1000000000, and a marker given as the low bound also ends
  // at the lower clamp.
  ch.SetCurrentRange(-2000000000, 2000000000);
  EXPECT_EQ(ch.CurrentLoRange, -1000000000);
  EXPECT_EQ(ch.CurrentHiRange, 1000000000);
  ch.SetCurrentRange(kVdr3NoValue, 5);
  EXPECT_EQ(ch.CurrentLoRange, -1000000000);
}

TEST(RecordingModel, ChannelNamesFromComment) {
  auto r = MakeRecording(3, 1, false);
  r->Channel(1).CustomName = "mine";
  r->Comment = "[Channels]\r\nA\r\nB\r\n[End]";
  // Each line between [Channels] and [End] names the next channel; a channel with a custom name
  // keeps it and takes the line as device name instead; channel 2 has no line and keeps Ch2; the
  // block is removed from the comment.
  r->TakeChannelNamesFromComment(false);
  EXPECT_EQ(r->Comment, "");
  EXPECT_EQ(r->Channel(0).CustomName, "A");
  EXPECT_EQ(r->Channel(1).CustomName, "mine");
  EXPECT_EQ(r->Channel(1).DeviceName, "B");
  EXPECT_EQ(r->Channel(2).DeviceName, "Ch2");

  auto open = MakeRecording(1, 1, false);
  open->Comment = "[Channels]\r\nA";
  // Without [End] nothing is taken: the comment stays and HasChannelNames stays false.
  open->TakeChannelNamesFromComment(true);
  EXPECT_EQ(open->Comment, "[Channels]\r\nA");
  EXPECT_EQ(open->Channel(0).DeviceName, "Ch0");
  EXPECT_FALSE(open->HasChannelNames);
}

TEST(RecordingModel, DeleteChannelMovesAxisBitsAndRemarks) {
  auto r = MakeRecording(4, 5, false);
  r->LeftYAxis = 0b1011;   // channels 0, 1, 3
  r->RightYAxis = 0b0100;  // channel 2
  r->XAxisIndex = 3;
  r->Remarks.resize(2);
  r->Remarks[0].IsAnchored = true;
  r->Remarks[0].AnchorChannel = 1;
  r->Remarks[1].IsAnchored = true;
  r->Remarks[1].AnchorChannel = 3;
  r->History().Add("x");
  r->SnapshotCamera().AddSnapshot("x", "n");
  // Deleting channel 1 drops bit 1 and shifts the higher bits down (0b1011 to 0b101, 0b0100 to
  // 0b010). X axis index 3 becomes 2. The remark anchored to channel 1 goes, the one on channel 3
  // moves to 2, and history and snapshots are cleared.
  ASSERT_TRUE(r->DeleteChannel(1));
  EXPECT_EQ(r->ChannelCount(), 3);
  EXPECT_EQ(r->LeftYAxis, 0b101u);
  EXPECT_EQ(r->RightYAxis, 0b010u);
  EXPECT_EQ(r->XAxisIndex, 2);
  ASSERT_EQ(r->Remarks.size(), 1u);
  EXPECT_EQ(r->Remarks[0].AnchorChannel, 2);
  EXPECT_EQ(r->Channel(1).DeviceName, "Ch2");
  EXPECT_FALSE(r->History().HasEntries());
  EXPECT_EQ(r->SnapshotCamera().Count(), 0);
  EXPECT_FALSE(r->IsSaved);
  // Index 3 no longer exists, and the only channel of a recording cannot be deleted.
  EXPECT_FALSE(r->DeleteChannel(3));
  auto one = MakeRecording(1, 1, false);
  EXPECT_FALSE(one->DeleteChannel(0));
}

TEST(RecordingModel, ViewSettingsTextRoundTripAndDefaults) {
  auto r = MakeRecording(2, 1000, false);
  r->Remarks.resize(2);
  r->Remarks[0].RemarkId = 3;
  r->Remarks[1].RemarkId = 4;
  r->SetViewRange(100, 200);
  r->Channel(1).Style = 2;
  r->Channel(1).SetCurrentRange(-50, 50);
  r->Remarks[1].Visible = false;
  std::string text = r->ViewSettingsText();
  // The time part comes first, then one part per channel after '#', then after '@' the ids of
  // visible remarks, here only 3 because remark 4 is hidden.
  EXPECT_EQ(text, "0|100|200|-1|1|0|0#1|0|100|0|0|0|0#1|-50|50|2|1|0|0@3");

  r->ResetView();
  r->Channel(1).Style = 0;
  r->Remarks[0].Visible = false;
  r->Remarks[1].Visible = true;
  r->ApplyViewSettingsText(text);
  EXPECT_EQ(r->TimeBase->LoRange, 100);
  EXPECT_EQ(r->Channel(1).Style, 2);
  EXPECT_EQ(r->Channel(1).CurrentLoRange, -50);
  EXPECT_TRUE(r->Remarks[0].Visible);
  EXPECT_FALSE(r->Remarks[1].Visible);

  // Only one channel part: the second channel takes the defaults; the "@"
  // part is cut first, so its ids never reach a channel.
  r->Channel(1).FullLoRange = -7;
  r->Channel(1).FullHiRange = 70;
  // The second channel has no part here, so its current range becomes its full range -7..70 and it
  // is hidden.
  r->ApplyViewSettingsText("0|0|500|-1|1|0|0#1|0|100|1|5|0|0@4|3");
  EXPECT_EQ(r->Channel(0).Style, 1);
  EXPECT_EQ(r->Channel(1).CurrentLoRange, -7);
  EXPECT_EQ(r->Channel(1).CurrentHiRange, 70);
  EXPECT_EQ(r->Channel(1).ColorIndex, 1);
  EXPECT_FALSE(r->Channel(1).Visible);
  EXPECT_TRUE(r->Remarks[1].Visible);
}

TEST(RecordingModel, AddChannelExtendsViews) {
  auto r = MakeRecording(1, 10, false);
  r->History().Add("0|0|10|-1|1|0|0#1|0|100|0|0|0|0@");
  r->SnapshotCamera().AddSnapshot("0|0|10|-1|1|0|0#1|0|100|0|0|0|0", "v");
  r->AddChannel();
  EXPECT_EQ(r->ChannelCount(), 2);
  // AddChannel copies the samples of channel 0 into the new channel.
  EXPECT_EQ(r->Channel(1).Values, r->Channel(0).Values);
  // Adds a default channel part to every history entry, before its '@', and to every snapshot.
  r->ExtendViewsForNewChannel();
  EXPECT_EQ(r->History().Item(0), "0|0|10|-1|1|0|0#1|0|100|0|0|0|0#0|0|100|0|0|0|0@");
  EXPECT_EQ(r->SnapshotCamera().Item(0).Data, "0|0|10|-1|1|0|0#1|0|100|0|0|0|0#0|0|100|0|0|0|0");
  EXPECT_TRUE(r->Channel(1).Visible);
}

TEST(RecordingModel, ExtractCopiesVisiblePart) {
  auto r = MakeRecording(3, 100, true);
  r->Channel(1).Visible = false;
  r->LeftYAxis = 0b100;
  r->PreTriggerCount = 30;
  r->SetViewRange(1020, 1040);
  // Only the visible channels 0 and 2 and the indexes 20..40 are copied. That gives 21 records and
  // a pre-trigger of 30 - 20 = 10. Channel 2 sample 20 is 220, and left axis bit 2 moves to bit 1.
  auto e = r->Extract();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->ChannelCount(), 2);
  EXPECT_EQ(e->RecordCount(), 21);
  EXPECT_EQ(e->PreTriggerCount, 10);
  EXPECT_EQ(e->Channel(1).Values[0], 220);
  EXPECT_EQ(e->TimeBase->TimeStamps[0], 1020u);
  EXPECT_EQ(e->LeftYAxis, 0b10u);
  EXPECT_FALSE(e->HasFileName);
  for (int c = 0; c < 3; ++c) r->Channel(c).Visible = false;
  EXPECT_EQ(r->Extract(), nullptr);
}

TEST(RecordingModel, AppendCompatibilityAndOrder) {
  auto base = [] { return MakeRecording(2, 10, true, 1000); };
  {
    auto r = base();
    auto o = MakeRecording(2, 5, false);
    // The other recording has no time stamps, so it is refused and the record count stays 10.
    EXPECT_EQ(r->Append(*o), AppendNoTimeStamps);
    EXPECT_EQ(r->RecordCount(), 10);
  }
  {
    auto r = base();
    auto o = MakeRecording(2, 5, true, 100);
    o->Channel(1).Decimals = 2;
    // Differing channel decimals and a differing channel count both count as different channels.
    EXPECT_EQ(r->Append(*o), AppendChannelsDiffer);
    o = MakeRecording(3, 5, true, 100);
    EXPECT_EQ(r->Append(*o), AppendChannelsDiffer);
  }
  {
    auto r = base();
    auto o = MakeRecording(2, 5, true, 100);
    auto shape = o->Shape();
    shape.HasStates = true;
    o->SetShape(shape);
    EXPECT_EQ(r->Append(*o), AppendStatesDiffer);
  }
  {
    // Stamps before ours: a block at index 0; a 32-bit side makes the result 32-bit.
    auto r = base();
    auto o = MakeRecording(2, 5, true, 100);
    o->Channel(0).Has32BitSize = true;
    ASSERT_EQ(r->Append(*o), AppendOk);
    EXPECT_EQ(r->RecordCount(), 15);
    // The other recording's stamps 100..104 come first, so its channel 1 sample 104 sits at index
    // 4 and ours, 100, at index 5.
    EXPECT_EQ(r->TimeBase->TimeStamps[0], 100u);
    EXPECT_EQ(r->TimeBase->TimeStamps[5], 1000u);
    EXPECT_EQ(r->Channel(1).Values[4], 104);
    EXPECT_EQ(r->Channel(1).Values[5], 100);
    EXPECT_TRUE(r->Channel(0).Has32BitSize);
  }
  {
    // Interleaving stamps merge record by record.
    auto r = MakeRecording(1, 3, true, 10);
    r->TimeBase->TimeStamps = {10, 20, 30};
    auto o = MakeRecording(1, 2, true, 0);
    o->TimeBase->TimeStamps = {15, 25};
    o->Channel(0).Values = {-1, -2};
    ASSERT_EQ(r->Append(*o), AppendOk);
    EXPECT_EQ(r->TimeBase->TimeStamps, (std::vector<uint32_t>{10, 15, 20, 25, 30}));
    // Values follow their stamps: 0 at 10, -1 at 15, 1 at 20, -2 at 25 and 2 at 30.
    EXPECT_EQ(r->Channel(0).Values, (std::vector<int32_t>{0, -1, 1, -2, 2}));
  }
}

TEST(RecordingModel, CheckAndRepairTimeStamps) {
  struct Case {
    uint32_t drop;
    int kind;
  } cases[] = {{345601, 1}, {345600, 0}, {5, 2}};
  for (const auto& c : cases) {
    auto r = MakeRecording(1, 4, true, 1000000);
    r->TimeBase->TimeStamps[2] = 1000001 - c.drop;
    // The stamp at index 2 lies drop below the stamp before it, 1000001. A drop of 345601 gives 1,
    // 345600 gives 0 and 5 gives 2, and any nonzero result sets RepairIndex to 2.
    EXPECT_EQ(r->CheckTimeStamps(), c.kind) << c.drop;
    if (c.kind) {
      EXPECT_EQ(r->RepairIndex, 2);
    }
  }
  auto r = MakeRecording(1, 4, true, 1000000);
  r->TimeBase->TimeStamps[2] = 10;
  r->CheckTimeStamps();
  // After the repair only the 2 records before RepairIndex remain.
  r->RepairTimeStamps();
  EXPECT_EQ(r->RecordCount(), 2);
}
