#pragma once
// The keyboard navigation window: while it has the focus, the arrow keys
// move the graph's view by a tenth of its ranges, with Shift alone held they
// zoom. Up looks further down here, the other way round than on the graph.
// It closes itself when it loses the focus; closing ends the navigator.
// The UI thread.

#include "view/GraphTools.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace plova {

class TNavigatorForm : public QWidget {
  Q_OBJECT
public:
  explicit TNavigatorForm(QWidget* parent = nullptr);

  // Moves the window so that its top-right corner is at a global point.
  void PlaceTopRight(const QPoint& corner);

  std::function<void(bool shift, double a, double b)> OnStep;
  std::function<void()> OnClose;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  bool FWasActive = false;
};

// Opens the navigation window (top-right corner at corner) with the focus and
// hands it out as the tool sees it; freeing the handle hides the window and
// frees it once its events are done.
std::unique_ptr<INavigatorWindow> OpenNavigatorWindow(QWidget* parent, const QPoint& corner);

} // namespace plova
