#pragma once
// The samples of one channel array: values of the recording value form
// (signed 32-bit, kVdr3NoValue for "no value"). The array keeps 16-bit
// entries as long as every value fits, with -32768 standing for the no-value
// marker exactly as in the recording file, and widens itself to 32-bit
// entries the first time a value does not fit. A recording of 16-bit
// channels so takes in memory what its samples take on disk, and the file
// reader fills it with one block read per array.
// Every change bumps a generation number, so caches built from the samples
// (the graph's min/max pyramids) see edits. A copy or a whole new content
// takes a number no other content had, so two arrays that report the same
// generation hold the same samples.
// Not thread-safe; the owner's thread.

#include "base/Vdr3Utils.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <vector>

namespace plova {

class TSampleArray {
public:
  // One writable entry: reads as the value, takes a value on assignment.
  class TRef {
  public:
    TRef(TSampleArray& a, size_t i) : FArray(a), FIndex(i) {}
    operator int32_t() const { return static_cast<const TSampleArray&>(FArray)[FIndex]; }
    TRef& operator=(int32_t v) {
      FArray.Set(FIndex, v);
      return *this;
    }
    TRef& operator=(const TRef& other) { return *this = static_cast<int32_t>(other); }

  private:
    TSampleArray& FArray;
    size_t FIndex;
  };

  TSampleArray() = default;
  explicit TSampleArray(size_t n) { assign(n, 0); }
  TSampleArray(std::initializer_list<int32_t> values);
  TSampleArray(const TSampleArray& other);
  TSampleArray(TSampleArray&& other) noexcept;
  TSampleArray& operator=(const TSampleArray& other);
  TSampleArray& operator=(TSampleArray&& other) noexcept;

  size_t size() const { return FWide ? FWideValues.size() : FNarrowValues.size(); }
  bool empty() const { return size() == 0; }
  // Entry i (no bounds check, as a vector's).
  int32_t operator[](size_t i) const {
    if (FWide) return FWideValues[i];
    int16_t v = FNarrowValues[i];
    return v == INT16_MIN ? kVdr3NoValue : v;
  }
  TRef operator[](size_t i) { return TRef(*this, i); }
  void Set(size_t i, int32_t v);
  // n entries of v.
  void assign(size_t n, int32_t v);

  // Changes with every change of the entries (see the top of this file).
  uint64_t Generation() const { return FGeneration; }

  // Whether entries are 32-bit now.
  bool IsWide() const { return FWide; }
  // Bytes the entries take in memory.
  size_t MemoryBytes() const { return FWide ? FWideValues.capacity() * 4 : FNarrowValues.capacity() * 2; }
  std::vector<int32_t> ToVector() const;

  // n entries to be overwritten through the pointer: 16-bit in the file's
  // form (-32768 is the marker), or 32-bit values.
  int16_t* OverwriteNarrow(size_t n);
  int32_t* OverwriteWide(size_t n);
  // The entries as they are stored; null unless stored that way.
  const int16_t* NarrowData() const { return FWide ? nullptr : FNarrowValues.data(); }
  const int32_t* WideData() const { return FWide ? FWideValues.data() : nullptr; }

  friend bool operator==(const TSampleArray& a, const TSampleArray& b);
  friend bool operator==(const TSampleArray& a, const std::vector<int32_t>& b);
  // Test output.
  friend void PrintTo(const TSampleArray& a, std::ostream* out);

private:
  void Widen();
  // A generation no content had before.
  void NewContent();

  bool FWide = false;
  std::vector<int16_t> FNarrowValues;
  std::vector<int32_t> FWideValues;
  uint64_t FGeneration = 0;
};

} // namespace plova
