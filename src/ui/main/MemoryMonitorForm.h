#pragma once
// The memory-usage monitor behind the STOREWATCH key word: the heap's use
// and its change against a baseline, every 500 ms while the window is shown.
// A double click sets a new baseline.

#include <QWidget>

#include <cstddef>

class QLabel;
class QTimer;

namespace plova {

class TMemoryMonitorForm : public QWidget {
  Q_OBJECT
public:
  explicit TMemoryMonitorForm(QWidget* parent = nullptr);

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Tick();
  void NewBaseline();

  QLabel* FLabels[4];
  QTimer* FTimer;
  bool FBaselinePending = true;
  size_t FBaseChunks = 0;
  size_t FBaseBytes = 0;
};

} // namespace plova
