#include "view/MinMaxPyramid.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace plova {

namespace {

// Both entry widths keep "no value" as their smallest number (the 16-bit
// form stores -32768, the 32-bit form kVdr3NoValue), and every real value
// lies above it. A run without values keeps minimum = largest number and
// maximum = the marker, so it merges into any other run without effect.
template <class T>
struct TRun {
  using U = std::make_unsigned_t<T>;
  static constexpr T kNone = std::numeric_limits<T>::min();
  static constexpr T kTop = std::numeric_limits<T>::max();
  T Lo = kTop, Hi = kNone;

  void Add(T lo, T hi) {
    Lo = std::min(Lo, lo);
    Hi = std::max(Hi, hi);
  }
  // The marker never wins a maximum. For the minimum every value is taken
  // one lower with wrap-around, which turns the marker into the largest
  // number: the loop is then two plain reductions that the compiler turns
  // into vector code (the scan is most of what a first drawing costs).
  void AddRaw(const T* p, int64_t n) {
    T lo = kTop, hi = kNone;
    for (int64_t i = 0; i < n; ++i) {
      const T v = p[i];
      hi = std::max(hi, v);
      lo = std::min(lo, static_cast<T>(static_cast<U>(v) - 1u));
    }
    if (hi == kNone) return;  // markers only
    Add(static_cast<T>(static_cast<U>(lo) + 1u), hi);
  }
  TMinMax Result() const {
    TMinMax r;
    if (Hi < Lo) return r;
    r.Min = Lo;
    r.Max = Hi;
    r.Empty = false;
    return r;
  }
};

template <class T>
void Build(const T* data, int64_t size, std::vector<std::vector<T>>& levels) {
  const int64_t blocks = (size + TMinMaxPyramid::kBlock - 1) / TMinMaxPyramid::kBlock;
  std::vector<T> level(static_cast<size_t>(2 * blocks));
  for (int64_t b = 0; b < blocks; ++b) {
    const int64_t start = b * TMinMaxPyramid::kBlock;
    TRun<T> run;
    run.AddRaw(data + start, std::min(TMinMaxPyramid::kBlock, size - start));
    level[static_cast<size_t>(2 * b)] = run.Lo;
    level[static_cast<size_t>(2 * b + 1)] = run.Hi;
  }
  levels.push_back(std::move(level));
  while (levels.back().size() > 2) {
    const auto& below = levels.back();
    const size_t count = below.size() / 2;
    std::vector<T> up(2 * ((count + 1) / 2));
    for (size_t j = 0; j < count; j += 2) {
      TRun<T> run;
      run.Add(below[2 * j], below[2 * j + 1]);
      if (j + 1 < count) run.Add(below[2 * j + 2], below[2 * j + 3]);
      up[j] = run.Lo;
      up[j + 1] = run.Hi;
    }
    levels.push_back(std::move(up));
  }
}

// Raw samples at the two unaligned ends, whole blocks in between: from the
// lowest level upward, an odd block at either end is taken on its own and
// the rest halves.
template <class T>
TMinMax Query(const T* data, int64_t size, const std::vector<std::vector<T>>& levels, int64_t first,
              int64_t last) {
  first = std::max<int64_t>(first, 0);
  last = std::min(last, size);
  TRun<T> run;
  if (first >= last) return run.Result();
  const int64_t blockCount = (size + TMinMaxPyramid::kBlock - 1) / TMinMaxPyramid::kBlock;
  int64_t b0 = (first + TMinMaxPyramid::kBlock - 1) / TMinMaxPyramid::kBlock;
  int64_t b1 = last == size ? blockCount : last / TMinMaxPyramid::kBlock;
  if (b0 >= b1) {
    run.AddRaw(data + first, last - first);
    return run.Result();
  }
  run.AddRaw(data + first, b0 * TMinMaxPyramid::kBlock - first);
  if (b1 * TMinMaxPyramid::kBlock < last) run.AddRaw(data + b1 * TMinMaxPyramid::kBlock, last - b1 * TMinMaxPyramid::kBlock);
  for (size_t k = 0; b0 < b1 && k < levels.size(); ++k, b0 >>= 1, b1 >>= 1) {
    const auto& level = levels[k];
    if (b0 & 1) {
      run.Add(level[static_cast<size_t>(2 * b0)], level[static_cast<size_t>(2 * b0 + 1)]);
      ++b0;
    }
    if (b1 & 1) {
      --b1;
      run.Add(level[static_cast<size_t>(2 * b1)], level[static_cast<size_t>(2 * b1 + 1)]);
    }
  }
  return run.Result();
}

template <class T>
size_t Bytes(const std::vector<std::vector<T>>& levels) {
  size_t n = 0;
  for (const auto& l : levels) n += l.capacity() * sizeof(T);
  return n;
}

} // namespace

TMinMaxPyramid::TMinMaxPyramid(const TSampleArray& samples)
    : FSize(samples.size()), FGeneration(samples.Generation()), FWide(samples.IsWide()) {
  const auto n = static_cast<int64_t>(FSize);
  if (FWide)
    Build(samples.WideData(), n, FWideLevels);
  else
    Build(samples.NarrowData(), n, FNarrowLevels);
}

TMinMax TMinMaxPyramid::Query(const TSampleArray& samples, int64_t first, int64_t last) const {
  const auto n = static_cast<int64_t>(FSize);
  if (FWide) return plova::Query(samples.WideData(), n, FWideLevels, first, last);
  return plova::Query(samples.NarrowData(), n, FNarrowLevels, first, last);
}

bool TMinMaxPyramid::Describes(const TSampleArray& samples) const {
  return samples.size() == FSize && samples.Generation() == FGeneration && samples.IsWide() == FWide;
}

size_t TMinMaxPyramid::MemoryBytes() const { return Bytes(FNarrowLevels) + Bytes(FWideLevels); }

const TMinMaxPyramid& TMinMaxCache::For(const TSampleArray& samples) {
  auto& slot = FPyramids[&samples];
  if (!slot || !slot->Describes(samples)) slot = std::make_unique<TMinMaxPyramid>(samples);
  return *slot;
}

const std::vector<TMinMax>& TMinMaxCache::Columns(const TSampleArray& samples, const std::vector<int64_t>& starts,
                                                   int64_t shift, int64_t limit) {
  TColumnTable& t = FColumns[&samples];
  if (t.Generation == samples.Generation() && t.Size == samples.size() && t.Shift == shift && t.Limit == limit &&
      t.Starts == starts && t.Result.size() + 1 == starts.size())
    return t.Result;
  const TMinMaxPyramid& pyramid = For(samples);
  t.Result.resize(starts.empty() ? 0 : starts.size() - 1);
  for (size_t k = 0; k < t.Result.size(); ++k) {
    const int64_t from = std::clamp<int64_t>(starts[k] - shift, 0, limit);
    const int64_t to = std::clamp<int64_t>(starts[k + 1] - shift, 0, limit);
    t.Result[k] = pyramid.Query(samples, from, to);
  }
  t.Generation = samples.Generation();
  t.Size = samples.size();
  t.Starts = starts;
  t.Shift = shift;
  t.Limit = limit;
  return t.Result;
}

size_t TMinMaxCache::MemoryBytes() const {
  size_t n = 0;
  for (const auto& [array, pyramid] : FPyramids) n += pyramid->MemoryBytes();
  return n;
}

} // namespace plova
