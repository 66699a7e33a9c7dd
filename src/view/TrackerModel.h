#pragma once
// What the tracker window holds besides its controls: the record range, the
// position of row A (and row B in the two-row form), the step chosen in its
// list, the direction and row of the last "<" or ">" (the auto-repeat goes
// on with them) and the arrow keys. The window shows the positions; the
// tool reads them when OnChange runs.
//
// Positions set by a step or by the tool land on multiples of the step
// (rounded to the nearest, halves to even) inside the range; a typed position
// is taken as it is, only clamped to the range.
// Plain C++; the UI thread.

#include <array>
#include <functional>
#include <string>

namespace plova {

enum class TToolKey;

class TTrackerModel {
public:
  // The steps the window offers, the first one chosen at the start.
  static constexpr std::array<int, 10> kSteps = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};

  TTrackerModel(bool twoRows, int first, int last, int start);

  bool TwoRows() const { return FTwoRows; }
  int First() const { return FFirst; }
  int Last() const { return FLast; }
  int Position(int row) const { return FPositions[Row(row)]; }
  int Step() const { return FStep; }
  int ActiveRow() const { return FActiveRow; }

  // A new record range; both positions are clamped into it without a call back.
  void SetRange(int first, int last);
  // Rounds p to the step, clamps it and makes it row's position; OnChange.
  void SetPosition(int row, int p);
  // The typed text as an integer, clamped, becomes row's position
  // (OnChange); false, and nothing changes, for text that is no integer.
  bool TypePosition(int row, const std::string& text);
  // "<" (direction −1) or ">" (+1) on row: moves it by one step; OnChange.
  void StepRow(int row, int direction);
  // One more step of the last "<" or ">" (the auto-repeat).
  void Repeat();
  // Step size from the list (index into kSteps); re-applied to the active row.
  void ChooseStep(int index);
  // Arrow keys move row A: Left and Down back, Up and Right forward; false
  // for every other key.
  bool HandleKey(TToolKey key);

  // row 0 (A) or 1 (B) changed.
  std::function<void(int row)> OnChange;

private:
  int Row(int row) const { return FTwoRows && row == 1 ? 1 : 0; }
  int Clamp(int p) const;
  void Store(int row, int p);

  bool FTwoRows;
  int FFirst, FLast;
  std::array<int, 2> FPositions{};
  int FStep = 1;
  int FDirection = 1;
  int FActiveRow = 0;
};

// round(p / step) × step, halves to even.
int RoundToStep(int p, int step);

} // namespace plova
