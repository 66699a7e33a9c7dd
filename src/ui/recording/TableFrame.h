#pragma once
// The table page of the main window: the recording's name on top, a header
// with one section per column (caption over unit) and a trailing filler
// section, the grid of cells below it in a box that scrolls sideways, and a
// vertical scroll bar that runs over the records of the view range.
//
// The grid is virtual: a paint formats only the rows that fit into the box,
// starting at the scroll bar's position, so a recording of ten million
// records scrolls as lightly as one of ten. Cells and captions come from the
// application's table model (TTableView); the frame only measures and draws.
// A paint reads the samples at their recorded indexes, never time-shifted.
// The UI thread.

#include <QWidget>

#include <string>
#include <vector>

class QHeaderView;
class QLabel;
class QPainter;
class QScrollArea;
class QScrollBar;
class QStandardItemModel;

namespace plova {

class TTableView;

class TTableFrame : public QWidget {
  Q_OBJECT
public:
  TTableFrame(TTableView& table, QWidget* parent);
  ~TTableFrame() override;

  // Shows the page when show is set and the model has a recording, and
  // then refreshes it; hides it otherwise.
  void ShowTable(bool show);
  // After the recording or its view changed: hides the page without a
  // recording; otherwise takes the name, the columns and the row range
  // again (the section widths start over) and lays out.
  void RefreshTable();

  // The text a cell shows in a column of the given pixel width: the cell
  // text, or as many "#" as fit when it is wider than the usable cell.
  QString DrawnText(int row, int column, int width) const;
  // The rows the box shows now: from the scroll bar's position, as many as
  // fit completely (never past the last row of the range).
  int TopRow() const;
  int ShownRowCount() const;
  int RowHeight() const { return FRowHeight; }

  QLabel* TitleLabel() const { return FTitle; }
  QHeaderView* Header() const { return FHeader; }
  QWidget* PaintBox() const { return FPaintBox; }
  QScrollBar* ScrollBar() const { return FScrollBar; }
  QScrollArea* ScrollBox() const { return FScrollBox; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  friend class TTablePaintBox;
  friend class TTableHeader;

  void RebuildSections();
  void SectionResized(int section, int newSize);
  void Layout();
  void PaintRows(QPainter& painter);
  void PaintSection(QPainter& painter, const QRect& rect, int section) const;
  int ColumnCount() const;

  TTableView& FTable;
  QLabel* FTitle = nullptr;
  QScrollArea* FScrollBox = nullptr;
  QWidget* FContent = nullptr;
  QHeaderView* FHeader = nullptr;
  QStandardItemModel* FSections = nullptr;
  QWidget* FPaintBox = nullptr;
  QScrollBar* FScrollBar = nullptr;
  std::vector<int> FMinWidths, FMaxWidths;
  int FRowHeight = 0;
  int FHeaderHeight = 0;
  bool FLayingOut = false;
};

} // namespace plova
