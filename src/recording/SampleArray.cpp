/*
 * Holds one channel's samples in 16-bit storage until a value needs 32 bits, then converts every
 * entry once and stays 32-bit. Reads always decode to the 32-bit form, turning the stored -32768
 * back into kVdr3NoValue. Each method that replaces the whole content draws a fresh generation
 * from a shared counter. Single writes through Set or TRef only add one to that generation.
 */
#include "recording/SampleArray.h"

#include <algorithm>
#include <atomic>
#include <ostream>

namespace plova {

namespace {

// Whether v has a 16-bit entry: -32768 itself is taken by the marker.
bool FitsNarrow(int32_t v) { return v == kVdr3NoValue || (v > INT16_MIN && v <= INT16_MAX); }

// Only for values FitsNarrow accepts; the no-value marker goes to the one 16-bit slot that
// FitsNarrow keeps free.
int16_t ToNarrow(int32_t v) { return v == kVdr3NoValue ? INT16_MIN : static_cast<int16_t>(v); }

// Whole new contents count up in the high 32 bits; single entry changes
// count up in the low bits of their array's number. Arrays of different
// recordings may be filled on different threads, so the counter is atomic.
std::atomic<uint64_t> gContentCount{0};

} // namespace

// The counter is advanced before it is shifted. So the third whole content anywhere gets 3 << 32,
// and two Set calls after that give (3 << 32) + 2.
void TSampleArray::NewContent() { FGeneration = (gContentCount.fetch_add(1, std::memory_order_relaxed) + 1) << 32; }

TSampleArray::TSampleArray(const TSampleArray& other)
    : FWide(other.FWide), FNarrowValues(other.FNarrowValues), FWideValues(other.FWideValues) {
  NewContent();
}

TSampleArray::TSampleArray(TSampleArray&& other) noexcept
    : FWide(other.FWide), FNarrowValues(std::move(other.FNarrowValues)), FWideValues(std::move(other.FWideValues)) {
  NewContent();
  // The moved-from array has lost its entries, so it too needs a generation that no earlier
  // content had.
  other.NewContent();
}

TSampleArray& TSampleArray::operator=(const TSampleArray& other) {
  // Self-assignment changes nothing, so it keeps the generation.
  if (this == &other) return *this;
  FWide = other.FWide;
  FNarrowValues = other.FNarrowValues;
  FWideValues = other.FWideValues;
  NewContent();
  return *this;
}

TSampleArray& TSampleArray::operator=(TSampleArray&& other) noexcept {
  if (this == &other) return *this;
  FWide = other.FWide;
  FNarrowValues = std::move(other.FNarrowValues);
  FWideValues = std::move(other.FWideValues);
  // Clearing leaves the source empty whatever state the vector move left it in.
  other.FNarrowValues.clear();
  other.FWideValues.clear();
  NewContent();
  other.NewContent();
  return *this;
}

TSampleArray::TSampleArray(std::initializer_list<int32_t> values) {
  // Starts as narrow zeros. The first listed value that does not fit makes Set widen, keeping the
  // values already written.
  assign(values.size(), 0);
  size_t i = 0;
  for (int32_t v : values) Set(i++, v);
}

void TSampleArray::Set(size_t i, int32_t v) {
  // The increment comes before a possible Widen, which replaces the generation with a fresh one
  // whose low bits are zero.
  ++FGeneration;
  if (!FWide && !FitsNarrow(v)) Widen();
  if (FWide)
    FWideValues[i] = v;
  else
    FNarrowValues[i] = ToNarrow(v);
}

void TSampleArray::assign(size_t n, int32_t v) {
  NewContent();
  // The fill value picks the width: assign(3, 70000) gives three 32-bit entries, and assign(3, 5)
  // gives three 16-bit ones.
  FWide = !FitsNarrow(v);
  if (FWide) {
    // The unused vector is released, so MemoryBytes counts only the storage in use.
    FNarrowValues = {};
    FWideValues.assign(n, v);
  } else {
    FWideValues = {};
    FNarrowValues.assign(n, ToNarrow(v));
  }
}

void TSampleArray::Widen() {
  NewContent();
  FWideValues.resize(FNarrowValues.size());
  // The const view picks the decoding operator[] rather than TRef. FWide is still false here, so
  // it reads the narrow entries and maps -32768 to kVdr3NoValue; FWide is only flipped once the
  // copy is done.
  const auto& self = *this;
  for (size_t i = 0; i < FNarrowValues.size(); ++i) FWideValues[i] = self[i];
  FNarrowValues = {};
  FWide = true;
}

std::vector<int32_t> TSampleArray::ToVector() const {
  // Each entry is decoded, so the result never holds the raw 16-bit marker.
  std::vector<int32_t> v(size());
  for (size_t i = 0; i < v.size(); ++i) v[i] = (*this)[i];
  return v;
}

int16_t* TSampleArray::OverwriteNarrow(size_t n) {
  // The caller writes raw file entries, where -32768 marks no value. Entries added by the resize
  // start as zero.
  NewContent();
  FWide = false;
  FWideValues = {};
  FNarrowValues.resize(n);
  return FNarrowValues.data();
}

int32_t* TSampleArray::OverwriteWide(size_t n) {
  NewContent();
  FWide = true;
  FNarrowValues = {};
  FWideValues.resize(n);
  return FWideValues.data();
}

bool operator==(const TSampleArray& a, const TSampleArray& b) {
  // Stored 16-bit vectors can be compared directly because the encoding is one-to-one. Arrays of
  // different widths are compared after decoding.
  if (a.FWide == b.FWide) return a.FWide ? a.FWideValues == b.FWideValues : a.FNarrowValues == b.FNarrowValues;
  return a.ToVector() == b.ToVector();
}

bool operator==(const TSampleArray& a, const std::vector<int32_t>& b) {
  // Sizes are checked first, so a shorter vector never makes the loop read past the array.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

void PrintTo(const TSampleArray& a, std::ostream* out) {
  *out << "{";
  // Writes for example "{1, 2, 3}", with the marker shown as the kVdr3NoValue number.
  for (size_t i = 0; i < a.size(); ++i) *out << (i ? ", " : "") << a[i];
  *out << "}";
}

} // namespace plova
