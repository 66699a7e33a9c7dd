#include "view/MinMaxPyramid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace plova;

namespace {

TMinMax BruteForce(const TSampleArray& a, int64_t first, int64_t last) {
  TMinMax r;
  for (int64_t i = std::max<int64_t>(first, 0); i < std::min<int64_t>(last, static_cast<int64_t>(a.size())); ++i) {
    const int32_t v = a[static_cast<size_t>(i)];
    if (v == kVdr3NoValue) continue;
    r.Min = r.Empty ? v : std::min(r.Min, v);
    r.Max = r.Empty ? v : std::max(r.Max, v);
    r.Empty = false;
  }
  return r;
}

void ExpectSame(const TMinMax& got, const TMinMax& want) {
  EXPECT_EQ(got.Empty, want.Empty);
  if (!want.Empty) {
    EXPECT_EQ(got.Min, want.Min);
    EXPECT_EQ(got.Max, want.Max);
  }
}

} // namespace

// Random data with runs of no-value markers, both entry widths, sizes on
// and off the block size: every query agrees with a plain scan, including
// ranges reaching past either end and empty ranges.
TEST(MinMaxPyramid, AgreesWithAPlainScan) {
  struct Case {
    const char* Name;
    size_t Size;
    int32_t Spread;     // values in ±Spread (above 32767: 32-bit entries)
    int MarkerPercent;  // share of no-value samples
  } cases[] = {
      {"tiny", 5, 100, 20},           {"one block", 64, 30000, 10},  {"odd size", 1000, 30000, 5},
      {"mostly markers", 5000, 50, 97}, {"wide", 70001, 2000000000, 3}, {"only markers", 300, 10, 100},
  };
  std::mt19937 rng(17);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSampleArray a(c.Size);
    std::uniform_int_distribution<int32_t> value(-c.Spread, c.Spread);
    std::uniform_int_distribution<int> percent(0, 99);
    for (size_t i = 0; i < c.Size; ++i) a.Set(i, percent(rng) < c.MarkerPercent ? kVdr3NoValue : value(rng));
    // Runs of markers longer than a block.
    if (c.Size > 400)
      for (size_t i = 200; i < 400; ++i) a.Set(i, kVdr3NoValue);
    EXPECT_EQ(a.IsWide(), c.Spread > 32767);
    const TMinMaxPyramid pyramid(a);
    ASSERT_TRUE(pyramid.Describes(a));
    std::uniform_int_distribution<int64_t> pos(-10, static_cast<int64_t>(c.Size) + 10);
    for (int q = 0; q < 2000; ++q) {
      int64_t first = pos(rng), last = pos(rng);
      if (q % 3 == 0) last = first + (q % 130);
      SCOPED_TRACE(testing::Message() << first << ".." << last);
      ExpectSame(pyramid.Query(a, first, last), BruteForce(a, first, last));
    }
    ExpectSame(pyramid.Query(a, 0, static_cast<int64_t>(c.Size)), BruteForce(a, 0, static_cast<int64_t>(c.Size)));
  }
}

TEST(MinMaxPyramid, MemoryStaysUnderATenthOfTheSamples) {
  for (int32_t top : {1000, 100000}) {
    TSampleArray a(1000003);
    for (size_t i = 0; i < a.size(); ++i) a.Set(i, static_cast<int32_t>(i % 2000) - 1000 + (i == 5 ? top : 0));
    const TMinMaxPyramid pyramid(a);
    EXPECT_LT(pyramid.MemoryBytes() * 10, a.MemoryBytes()) << top;
  }
}

// The cache builds on first use and again after an edit, so a spike written
// after the first drawing shows in the next.
TEST(MinMaxPyramid, CacheFollowsEdits) {
  TSampleArray a(10000);
  TMinMaxCache cache;
  EXPECT_EQ(cache.For(a).Query(a, 0, 10000).Max, 0);
  const TMinMaxPyramid* before = &cache.For(a);
  EXPECT_EQ(&cache.For(a), before);  // unchanged: no rebuild
  a[5000] = 123;
  EXPECT_EQ(cache.For(a).Query(a, 0, 10000).Max, 123);
  a.assign(20000, -7);
  EXPECT_EQ(cache.For(a).Query(a, 0, 20000).Min, -7);
  EXPECT_GT(cache.MemoryBytes(), 0u);
  cache.Clear();
  EXPECT_EQ(cache.MemoryBytes(), 0u);
}
