#include "recording/SampleArray.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace plova;

// Stored 16-bit while every value fits, the marker as -32768 (the file's
// form); the first value that does not fit widens the array and keeps the
// values before it.
TEST(SampleArray, WidensOnTheFirstValueThatDoesNotFit) {
  struct Case {
    int32_t Value;
    bool Wide;
  } cases[] = {
      {0, false},      {32767, false},  {-32767, false}, {kVdr3NoValue, false},
      {-32768, true},  {32768, true},   {70000, true},   {INT32_MAX, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    TSampleArray a(3);
    a[0] = kVdr3NoValue;
    a[1] = -5;
    a[2] = c.Value;
    EXPECT_EQ(a.IsWide(), c.Wide);
    EXPECT_EQ(a, (std::vector<int32_t>{kVdr3NoValue, -5, c.Value}));
    EXPECT_EQ(a.MemoryBytes(), c.Wide ? 12u : 6u);
  }
}

TEST(SampleArray, NarrowEntriesAreTheFileForm) {
  TSampleArray a{1, kVdr3NoValue, -2};
  ASSERT_NE(a.NarrowData(), nullptr);
  EXPECT_EQ(a.NarrowData()[1], INT16_MIN);
  EXPECT_EQ(a.NarrowData()[2], -2);
  int16_t* raw = a.OverwriteNarrow(2);
  raw[0] = INT16_MIN;
  raw[1] = 7;
  EXPECT_EQ(a, (std::vector<int32_t>{kVdr3NoValue, 7}));
  // The same values, stored either way, are equal.
  TSampleArray wide{kVdr3NoValue, 70000};
  wide[1] = 7;
  EXPECT_TRUE(wide.IsWide());
  EXPECT_EQ(a, wide);
}

// Caches built from the samples compare generations: every change gives a
// new one, and two arrays with the same generation hold the same samples
// (a copy changed afterwards must not look like its original changed the
// same way).
TEST(SampleArray, EveryChangeGivesANewGeneration) {
  TSampleArray a(4);
  std::vector<uint64_t> seen{a.Generation()};
  auto changed = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), a.Generation()), 0);
    seen.push_back(a.Generation());
  };
  a.Set(0, 5);
  changed("Set");
  a[1] = 6;
  changed("entry assignment");
  a[2] = 70000;
  changed("widening");
  a.assign(3, 1);
  changed("assign");
  a.OverwriteNarrow(3)[0] = 2;
  changed("OverwriteNarrow");
  a.OverwriteWide(3)[0] = 2;
  changed("OverwriteWide");

  TSampleArray b = a;
  b.Set(0, 9);
  a.Set(0, 8);
  EXPECT_NE(a.Generation(), b.Generation());
  TSampleArray c;
  c = std::move(b);
  EXPECT_NE(c.Generation(), a.Generation());
  EXPECT_EQ(c[0], 9);
}
