/*
 * Checks THistory, a bounded list of view strings with a current position, and the ordered
 * snapshot list of TSnapshotCam.
 */
#include "recording/History.h"
#include "recording/SnapshotCam.h"

#include <gtest/gtest.h>

using plova::THistory;

// Equal repeats and adds while suspended are ignored, Back at the oldest entry returns that entry
// again, and adding after going back drops the entries ahead.
TEST(History, DuplicatesSuspendAndForwardDrop) {
  THistory h;
  h.Add("a");
  h.Add("a");
  EXPECT_EQ(h.Last(), 0);
  h.SetSuspended(true);
  h.Add("b");
  EXPECT_EQ(h.Last(), 0);
  h.SetSuspended(false);
  h.Add("b");
  h.Add("c");
  h.Back();
  EXPECT_EQ(h.Back(), "a");
  EXPECT_EQ(h.Back(), "a");  // nothing before: current again
  h.Add("d");
  EXPECT_EQ(h.Last(), 1);
  EXPECT_FALSE(h.CanGoForward());
  EXPECT_EQ(h.Item(1), "d");
}

// Forty-one adds into forty slots drop the oldest entry, "v0".
TEST(History, HoldsFortyViews) {
  THistory h;
  for (int i = 0; i < 41; ++i) h.Add("v" + std::to_string(i));
  EXPECT_EQ(h.Position(), 39);
  EXPECT_EQ(h.Item(0), "v1");
  std::string s;
  for (int i = 0; i < 39; ++i) s = h.Back();
  EXPECT_EQ(s, "v1");
  EXPECT_EQ(h.Back(), "v1");
}

// The "#n" part goes before an '@' when one is present, otherwise at the end.
TEST(History, ExtendAllInsertsBeforeRemarkPart) {
  THistory h;
  h.Add("0|1#a@");
  h.Add("0|2#a");
  h.ExtendAll("n");
  EXPECT_EQ(h.Item(0), "0|1#a#n@");
  EXPECT_EQ(h.Item(1), "0|2#a#n");
}

TEST(SnapshotCam, MoveRemoveDelete) {
  plova::TSnapshotCam cam;
  auto* a = &cam.AddSnapshot("1", "a");
  cam.AddSnapshot("2", "b");
  cam.AddSnapshot("3", "c");
  cam.Move(0, 2);
  EXPECT_EQ(cam.Item(2).Name, "a");
  cam.Remove(a);
  EXPECT_EQ(cam.Count(), 2);
  cam.Delete(0);
  EXPECT_EQ(cam.LastItem().Name, "c");
}
