#pragma once
// The large view of the live values: one cell per channel, titled with the
// channel name and unit, its value in seven-segment digits and, when the
// switch is on, its minimum and maximum. Readable across a workshop.

#include <QWidget>

#include <string>
#include <vector>

namespace plova {

struct TSevenSegmentCell {
  std::string Title;   // "Temp [°C]"
  std::string Value;   // as the value page shows it
  std::string Min, Max;
};

class TOvraSevenSegmentView : public QWidget {
  Q_OBJECT
public:
  static constexpr int kMaxDisplaySize = 8;
  explicit TOvraSevenSegmentView(QWidget* parent = nullptr);

  void SetCells(std::vector<TSevenSegmentCell> cells);
  const std::vector<TSevenSegmentCell>& Cells() const { return FCells; }
  // 0 … 8: the digit height grows with it.
  void SetDisplaySize(int size);
  int DisplaySize() const { return FDisplaySize; }
  void SetShowMinMax(bool on);
  bool ShowMinMax() const { return FShowMinMax; }
  // 1, 2 or 4, by the number of cells.
  int Columns() const;
  int DigitHeight() const { return 28 + 10 * FDisplaySize; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void PaintText(class QPainter& p, const std::string& text, QPointF origin, double height) const;

  std::vector<TSevenSegmentCell> FCells;
  int FDisplaySize = 0;
  bool FShowMinMax = false;
};

} // namespace plova
