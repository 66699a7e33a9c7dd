#include "base/Vdr3Utils.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace plova {

namespace {

// Fixed notation straight from the integer: a sample has at most ten
// digits, so this is the exact text and no binary fraction can change it.
std::string SampleText(int32_t value, int decimals, char separator) {
  OvraPowerOfTen(decimals);  // range check of decimals
  int64_t v = value;
  uint64_t magnitude = static_cast<uint64_t>(v < 0 ? -v : v);
  std::string digits = std::to_string(magnitude);
  if (digits.size() <= static_cast<size_t>(decimals)) digits.insert(0, decimals + 1 - digits.size(), '0');
  std::string s = v < 0 ? "-" : "";
  s.append(digits, 0, digits.size() - decimals);
  if (decimals > 0) {
    s += separator;
    s.append(digits, digits.size() - decimals, std::string::npos);
  }
  return s;
}

// Round steps per grade, finest first; each ends above 101, the largest raw
// step asked for.
constexpr int kLadder1[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                            22, 24, 25, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 55, 60, 65, 70,
                            75, 80, 85, 90, 100, 110};
constexpr int kLadder2[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30, 40, 50, 60, 75, 100, 120};
constexpr int kLadder3[] = {1, 2, 3, 5, 8, 10, 15, 20, 30, 50, 75, 100, 150};
constexpr int kLadder4[] = {1, 2, 5, 10, 20, 50, 100, 200};

template <size_t N>
int64_t LadderStep(const int (&ladder)[N], int64_t raw) {
  const int* p = std::lower_bound(std::begin(ladder), std::end(ladder), raw);
  return p == std::end(ladder) ? ladder[N - 1] : *p;
}

int64_t GradeStep(int grade, int64_t raw) {
  switch (grade) {
  case 1: return LadderStep(kLadder1, raw);
  case 2: return LadderStep(kLadder2, raw);
  case 3: return LadderStep(kLadder3, raw);
  case 4: return LadderStep(kLadder4, raw);
  default: return raw;
  }
}

// Rounds down to a multiple of step (toward minus infinity).
int64_t FloorToStep(int64_t v, int64_t step) {
  int64_t q = v / step;
  if (v % step != 0 && v < 0) --q;
  return q * step;
}

} // namespace

double SampleToFloat(int32_t value, int decimals) {
  double scale = static_cast<double>(OvraPowerOfTen(decimals));
  return value == kVdr3NoValue ? 0.0 : value / scale;
}

int32_t FloatToSample(int decimals, bool clamp, double x) {
  double a = x * static_cast<double>(OvraPowerOfTen(decimals));
  if (!std::isfinite(a)) return kVdr3NoValue;
  if (a > kVdr3ValueLimit) return clamp ? kVdr3ValueLimit : kVdr3NoValue;
  if (a < -kVdr3ValueLimit) return clamp ? -kVdr3ValueLimit : kVdr3NoValue;
  return static_cast<int32_t>(std::nearbyint(a));
}

std::string SampleToStr(int32_t value, int decimals, const TFormatSettings& fs) {
  if (value == kVdr3NoValue) return "---";
  return SampleText(value, decimals, fs.DecimalSeparator);
}

std::string SampleToStrPlain(int32_t value, int decimals, const TFormatSettings& fs) {
  return SampleText(value, decimals, fs.DecimalSeparator);
}

int32_t StrToSample(const std::string& text, int decimals, const TFormatSettings& fs) {
  double scale = static_cast<double>(OvraPowerOfTen(decimals));
  double v;
  try {
    v = StrToFloatEx(text, fs);
  } catch (const EOvraError&) {
    return 0;
  }
  double a = v * scale;
  constexpr double kMax = 2147483647.0;
  if (a > kMax) return 2147483647;
  if (a < -kMax) return -2147483647;
  return static_cast<int32_t>(std::nearbyint(a));
}

void NiceAxisRange(int64_t& low, int64_t& high, int grade) {
  if (grade < 0 || grade > 4) throw EOvraError(Format("NiceAxisRange: grade %d out of Range 0..4", {grade}));
  int64_t raw = std::max<int64_t>((high - low) / 10, 1);
  int64_t scale = 1;
  while (raw > 100) {
    raw = (raw + 9) / 10;
    scale *= 10;
  }
  // Rounding the low end down to a whole step can cost almost one step, so
  // even the largest candidate of a scale may end below high (-927142 …
  // 25685 at grade 0 would end at 0). Then the search goes on at the next
  // scale, so the range always covers the data.
  for (;;) {
    for (int64_t c = raw; c <= 101; ++c) {
      int64_t step = GradeStep(grade, c) * scale;
      if (low >= 0 && 10 * step >= high) {
        low = 0;
        high = 10 * step;
        return;
      }
      int64_t newLow = FloorToStep(low, step);
      if (newLow + 10 * step >= high) {
        low = newLow;
        high = newLow + 10 * step;
        return;
      }
    }
    raw = 11;
    scale *= 10;
  }
}

TDateTime SecondsToCalendar(uint32_t seconds) { return seconds / 86400.0 + kOvraEpochDay; }

} // namespace plova
