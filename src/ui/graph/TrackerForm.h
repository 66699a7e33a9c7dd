#pragma once
// The tracker window: a small tool window on top of the graph that shows and
// moves the record of the tracker's cursor (one row) or of the delta
// tracker's cursors A and B with their difference (two rows). The step list,
// the edit fields, "<" and ">" (held down they repeat, first after a second,
// then every 50 ms) and the arrow keys change the positions; every change
// goes to the tool through ITrackerWindow::OnChange. Closing the window ends
// the tool. The UI thread.

#include "view/GraphTools.h"
#include "view/TrackerModel.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace plova {

class TTrackerForm : public QWidget {
  Q_OBJECT
public:
  TTrackerForm(bool twoRows, int first, int last, int start, QWidget* parent = nullptr);

  TTrackerModel& Model() { return FModel; }
  void ShowValue(int row, const QString& text);
  void ShowDifference(const QString& text);
  // Activates the window and row A's edit field, its text selected.
  void FocusEdit();
  // Moves the window so that its top-right corner is at a global point.
  void PlaceTopRight(const QPoint& corner);

  std::function<void(int row)> OnChange;
  std::function<void()> OnClose;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  struct TRow {
    QLabel* Caption = nullptr;
    QLineEdit* Edit = nullptr;
    QLabel* Minus = nullptr;
    QLabel* Plus = nullptr;
    QLabel* Time = nullptr;
  };
  TRow MakeRow(int row, const char* edit, const char* minus, const char* plus, const char* time);
  void ShowPosition(int row);
  bool HandleArrow(int qtKey);
  bool HandleStepLabel(QObject* watched, QEvent* event);

  TTrackerModel FModel;
  QComboBox* FStepCombo = nullptr;
  TRow FRows[2];
  QLabel* FDiffCaption = nullptr;
  QLabel* FDiffLabel = nullptr;
  QTimer FRepeat;
  bool FTyping = false;
};

// Opens the tracker window beside the graph (top-right corner at corner) and
// hands it out as the tool sees it; freeing the handle hides the window and
// frees it once its events are done.
std::unique_ptr<ITrackerWindow> OpenTrackerWindow(QWidget* parent, bool twoRows, int first, int last, int start,
                                                  const QPoint& corner);

} // namespace plova
