#pragma once
// The graph control: fills the graph panel, draws grid, curves and remarks
// of the graph view into its cached off-screen image (redrawn only when the
// recording's view-state text or the size changed), puts the active tool's
// marks on top, and routes the mouse and forwarded keys to the active tool.
// The UI thread.

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace plova {

class TGraphicView;
class TGraphTool;
class TMinMaxCache;

class TGraph : public QWidget {
  Q_OBJECT
public:
  TGraph(TGraphicView& view, TMinMaxCache& cache, QWidget* parent = nullptr);
  ~TGraph() override;

  // Forgets the drawn signature, so the next paint draws everything again.
  void Reset();
  // Frees the previous tool and creates the tool of the view's mode.
  void CreateTool();
  // A key the main window forwards while the graph is shown; true when the
  // active tool consumed it.
  bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
  // The drawn picture of grid and curves (without remarks and tool marks).
  const QImage& CachedImage() const { return FImage; }

  // Where a tool window of a mode (tracker, delta tracker, navigator) puts
  // its top-right corner, in global coordinates: the frame's command label.
  std::function<QPoint(int mode)> ToolWindowAnchor;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  TGraphicView& FView;
  TMinMaxCache& FCache;
  QImage FImage;
  std::string FSignature;
  std::unique_ptr<TGraphTool> FTool;
  bool FPressed = false;
};

} // namespace plova
