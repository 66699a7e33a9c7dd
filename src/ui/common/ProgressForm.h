#pragma once
// The modeless progress window of every long device operation (bus search,
// downloads, transfers). The work runs on the UI thread and polls
// Aborting() between its steps; the user aborts with the abort label, the
// Escape key or by closing the window.

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QProgressBar;

namespace plova {

class TOvraProgressForm : public QWidget {
  Q_OBJECT
public:
  explicit TOvraProgressForm(QWidget* parent = nullptr);

  // Called once when the user aborts.
  std::function<void()> OnAbort;

  void Start(const std::string& title, bool showCurrent, bool showAbort);
  // Bar position round((i + 1) × 1000 / n); with n = 0 only the label changes.
  void SetTotal(int i, int n, const std::string& text);
  void SetCurrent(int i, int n, const std::string& text);
  void SetCurrentState(const std::string& text);
  void ShowEscHint();
  void HideEscHint();
  // Ends the operation and hides the window.
  void Finish();

  bool Aborting() const { return FAborting; }
  bool Running() const { return FRunning; }

  QProgressBar* TotalBar() const { return FTotalBar; }
  QProgressBar* CurrentBar() const { return FCurrentBar; }
  QLabel* TotalLabel() const { return FTotalLabel; }
  QLabel* AbortLabel() const { return FAbortLabel; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void Abort();

  QLabel* FTitleLabel;
  QProgressBar* FTotalBar;
  QLabel* FTotalLabel;
  QProgressBar* FCurrentBar;
  QLabel* FCurrentLabel;
  QLabel* FCurrentStateLabel;
  QLabel* FEscHintLabel;
  QLabel* FAbortLabel;
  bool FRunning = false;
  bool FAborting = false;
};

} // namespace plova
