#pragma once
// The minimum and maximum of any run of samples in time proportional to the
// number of pixel columns, not of samples: each level halves the one below
// (level 0 holds the pairs of 64 samples), so a query takes the raw
// samples at its two ends and whole blocks in between. Built once per
// sample array, lazily, and rebuilt when the array changed (its size or its
// generation counter); it adds well under a tenth of the raw samples.
//
// Samples without value (kVdr3NoValue) take no part in a minimum or maximum.
// Plain C++; the UI thread.

#include "recording/SampleArray.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace plova {

// Minimum and maximum of a run; Empty when the run holds no value.
struct TMinMax {
  int32_t Min = 0, Max = 0;
  bool Empty = true;
};

class TMinMaxPyramid {
public:
  explicit TMinMaxPyramid(const TSampleArray& samples);
  // Minimum and maximum of samples[first, last) (clipped to the array).
  TMinMax Query(const TSampleArray& samples, int64_t first, int64_t last) const;
  // Whether it still describes samples.
  bool Describes(const TSampleArray& samples) const;
  size_t MemoryBytes() const;

  // Samples per block of the lowest level.
  static constexpr int64_t kBlock = 64;

private:
  size_t FSize = 0;
  uint64_t FGeneration = 0;
  bool FWide = false;
  // Per level the (minimum, maximum) pairs one after the other, in the
  // array's own entry width so the pyramid stays small; a block without any
  // value has its maximum below its minimum.
  std::vector<std::vector<int16_t>> FNarrowLevels;
  std::vector<std::vector<int32_t>> FWideLevels;
};

// The pyramids of one recording's arrays, made on first use, and the last
// column table of each array: a drawing of the same columns again (another
// colour, a Y zoom, a remark) reads it instead of the pyramid.
class TMinMaxCache {
public:
  // The pyramid of samples, built now when missing or outdated.
  const TMinMaxPyramid& For(const TSampleArray& samples);
  // Per column k the minimum and maximum of samples[starts[k] − shift,
  // starts[k+1] − shift), the runs clipped to 0…limit.
  const std::vector<TMinMax>& Columns(const TSampleArray& samples, const std::vector<int64_t>& starts, int64_t shift,
                                      int64_t limit);
  void Clear() {
    FPyramids.clear();
    FColumns.clear();
  }
  // The pyramids' bytes (the column tables are a few per plot width).
  size_t MemoryBytes() const;

private:
  struct TColumnTable {
    uint64_t Generation = 0;
    size_t Size = 0;
    std::vector<int64_t> Starts;
    int64_t Shift = 0, Limit = 0;
    std::vector<TMinMax> Result;
  };
  std::map<const TSampleArray*, std::unique_ptr<TMinMaxPyramid>> FPyramids;
  std::map<const TSampleArray*, TColumnTable> FColumns;
};

} // namespace plova
