#pragma once
// The graph control: fills the graph panel, draws grid, curves and remarks
// of the graph view into its cached off-screen image (redrawn only when the
// recording's view-state text or the size changed), puts the active tool's
// marks on top, and routes the mouse and forwarded keys to the active tool.
// The UI thread.

#include "view/GraphTools.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plova {

class TGraphicView;
class TGraphTool;
class TMinMaxCache;

class TGraph : public QWidget, private IGraphToolHost {
  Q_OBJECT
public:
  TGraph(TGraphicView& view, TMinMaxCache& cache, QWidget* parent = nullptr);
  ~TGraph() override;

  // Forgets the drawn signature, so the next paint draws everything again.
  void Reset();
  // Frees the previous tool and creates the tool of the view's mode. A
  // tracker, delta tracker or navigator of the mode already active whose
  // window is open stays instead (the window keeps its place, its positions
  // and the focus) and follows the changed view. The graph frame calls this
  // on every change of the tool mode and of the view.
  void CreateTool();
  // A key the main window forwards while the graph is shown; true when the
  // active tool consumed it.
  bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
  // The drawn picture of grid and curves (without remarks and tool marks).
  const QImage& CachedImage() const { return FImage; }
  // The active tool (null for none).
  TGraphTool* Tool() const { return FTool.get(); }

  // Where a tool window of a mode (tracker, delta tracker, navigator) puts
  // its top-right corner, in global coordinates: the frame's command label.
  // Without it the windows open at the graph's top-right corner.
  std::function<QPoint(int mode)> ToolWindowAnchor;
  // The remark dialog for remark index (−1: a new remark at the plot pixel
  // x, y), its top-left corner at screenPos; true when it ended with OK.
  // RemarkDialog unless replaced; without one the remark tool opens nothing.
  std::function<bool(int index, int x, int y, const QPoint& screenPos)> RemarkEditor;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  // IGraphToolHost
  void Repaint() override;
  void SetPointer(TPointerShape shape) override;
  void MovePointer(int x, int y) override;
  void ShowDisplaced(int dx, int dy) override;
  std::unique_ptr<ITrackerWindow> CreateTrackerWindow(bool twoRows, int first, int last, int start) override;
  std::unique_ptr<INavigatorWindow> CreateNavigatorWindow() override;
  bool EditRemark(int index, int x, int y, int atX, int atY) override;

  // Runs f on the active tool; a tool replaced meanwhile lives until the
  // outermost call returns.
  void WithTool(const std::function<void(TGraphTool&)>& f);
  void UpdatePlotSize();
  // Draws grid and curves again when the view state or the size changed.
  void DrawIfChanged();
  QPoint ToolWindowCorner() const;

  TGraphicView& FView;
  TMinMaxCache& FCache;
  QImage FImage;
  std::string FSignature;
  std::unique_ptr<TGraphTool> FTool;
  int FToolMode = 0;
  std::vector<std::unique_ptr<TGraphTool>> FRetired;
  int FToolCalls = 0;
  bool FPressed = false;
  bool FPainting = false;
  QPoint FDisplacement;
  TPointerShape FPointer = TPointerShape::Default;
};

} // namespace plova
