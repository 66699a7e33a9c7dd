#pragma once
// One action page of the device window. The window owns the page and the
// timer that refreshes it; the page only knows how to load and refresh its
// content and how often it wants to be refreshed.

#include <QFrame>

#include <functional>
#include <string>

class QLabel;
class QTableWidget;

namespace plova {

class TOvraSensorNet;

class TOvraSensorPage : public QFrame {
  Q_OBJECT
public:
  TOvraSensorPage(TOvraSensorNet& net, QWidget* parent);

  // First content after the page is shown. Raises on a link failure.
  virtual void Load() {}
  // One refresh. Raises on a link failure.
  virtual void RefreshContent() {}
  // 0: no periodic refresh.
  virtual int RefreshIntervalMs() const { return 0; }
  // True while the page runs a long transfer with its progress window: the
  // window then leaves the link and the page alone on its idle passes.
  virtual bool HoldsWindow() const { return false; }
  // Set by the window: runs RefreshContent with the window's failure
  // handling (the refresh control of a modem link uses it).
  std::function<void()> RequestRefresh;

protected:
  TOvraSensorNet& Net() const { return FNet; }
  // On a modem link the pages refresh on demand only.
  bool OnModemLink() const;
  // The page's refresh control (shown on a modem link only).
  QLabel* AddRefreshLabel(int textId);
  // A read-only table of plain-text cells.
  static QTableWidget* MakeTable(QWidget* parent, const std::string& name);
  static void SetRow(QTableWidget* table, int row, std::initializer_list<std::string> cells, bool bold = false);

private:
  TOvraSensorNet& FNet;
};

} // namespace plova
