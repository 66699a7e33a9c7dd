/*
 * Keeps a tracker's record positions inside a first…last range and moves them by typed text, arrow
 * keys or repeated steps of a chosen size. SetPosition snaps to the current step before storing,
 * typed values are stored unrounded, and every store reports the row through OnChange. StepRow
 * sets the row and direction that Repeat then reuses.
 */
#include "view/TrackerModel.h"

#include "view/GraphTools.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plova {

int RoundToStep(int p, int step) {
  if (step <= 1) return p;
  // Integer division rounding half to even, so large records stay exact.
  const int q = p / step, r = p % step;
  const int twice = 2 * std::abs(r);
  int n = q;
  // Example with step 10: 25 gives q 2, r 5, a tie with even q, so 20; 35 has odd q, so 40; −25
  // gives −20.
  if (twice > step || (twice == step && q % 2 != 0)) n += r < 0 ? -1 : 1;
  return n * step;
}

TTrackerModel::TTrackerModel(bool twoRows, int first, int last, int start)
    : FTwoRows(twoRows), FFirst(first), FLast(std::max(first, last)) {
  FPositions.fill(Clamp(start));
}

int TTrackerModel::Clamp(int p) const { return std::clamp(p, FFirst, FLast); }

void TTrackerModel::SetRange(int first, int last) {
  FFirst = first;
  FLast = std::max(first, last);
  for (int& p : FPositions) p = Clamp(p);
}

void TTrackerModel::Store(int row, int p) {
  FPositions[Row(row)] = Clamp(p);
  // The handler may free the window that owns this model: nothing runs after it.
  if (auto handler = OnChange) handler(Row(row));
}

void TTrackerModel::SetPosition(int row, int p) { Store(row, RoundToStep(p, FStep)); }

bool TTrackerModel::TypePosition(int row, const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  if (begin < end && *begin == '+') ++begin;
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // Spaces and one plus sign are trimmed; empty text or anything after the digits is rejected.
  if (ec != std::errc() || ptr != end || begin == end) return false;
  // Clamping in long long first stops large typed values from wrapping when narrowed to int.
  Store(row, static_cast<int>(std::clamp<long long>(value, FFirst, FLast)));
  return true;
}

void TTrackerModel::StepRow(int row, int direction) {
  FActiveRow = Row(row);
  FDirection = direction < 0 ? -1 : 1;
  Repeat();
}

void TTrackerModel::Repeat() { SetPosition(FActiveRow, Position(FActiveRow) + FDirection * FStep); }

void TTrackerModel::ChooseStep(int index) {
  FStep = kSteps[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(kSteps.size()) - 1))];
  // Re-snaps the active row onto the new step's grid.
  SetPosition(FActiveRow, Position(FActiveRow));
}

bool TTrackerModel::HandleKey(TToolKey key) {
  switch (key) {
    case TToolKey::Left:
    case TToolKey::Down:
      // Keys always move row 0, whatever row is active.
      SetPosition(0, Position(0) - FStep);
      return true;
    case TToolKey::Up:
    case TToolKey::Right:
      SetPosition(0, Position(0) + FStep);
      return true;
    case TToolKey::Other:
      break;
  }
  return false;
}

} // namespace plova
