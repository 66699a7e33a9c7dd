#pragma once
// Small recordings whose tables the export tests compare byte for byte.

#include "recording/Recording.h"

#include <memory>

namespace plova::test {

// Sampled every 0.5 s, one pre-trigger record, states (T1, T1+T3, marked),
// min/max values; three records, three channels:
//   0 "Temp"  [°C]  1 decimal:  21.5  -0.3  ---   (min/max shown)
//   1 "Druck" [bar] 2 decimals: 1.00  1.25  -2.50
//   2 "Aux"   no unit, invisible: 7  8  9
// ShowTableMinMax 2 with ShowMinMax on channel 0 only.
std::unique_ptr<TRecording> MakeSampledRecording();

// Time stamps 01/01/2001 13:01:02, +1 s, +1 s with sub-times 5, 999 and
// 0 ms; shown without date; one channel named `5" Rohr;A` without unit,
// values 1 2 3; visible range records 1 … 2.
std::unique_ptr<TRecording> MakeStampedRecording();

}  // namespace plova::test
