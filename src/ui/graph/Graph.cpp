/*
 * Hosts the graph picture and the active measuring tool. The picture is drawn into an image only
 * when the recording's view settings text or the pixel size changes. Each paint then copies that
 * image, draws the remarks shifted by the hand's displacement, and adds the tool's overlay marks.
 * Mouse and key events reach the tool through WithTool, which counts nested calls, so a tool
 * replaced during its own call stays in FRetired until the outermost call returns. The tool calls
 * back into the graph for repaints, pointer shapes, displacement and its windows.
 */
#include "ui/graph/Graph.h"

#include "ui/graph/GraphDialogs.h"
#include "ui/graph/NavigatorForm.h"
#include "ui/graph/ToolCursors.h"
#include "ui/graph/ToolKeys.h"
#include "ui/graph/TrackerForm.h"
#include "view/AxisPainter.h"
#include "view/GraphPainter.h"
#include "view/GraphicView.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace plova {

namespace {

QColor ColorOf(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

// The pixels Left…Right−1, Top…Bottom−1 of a mark.
QRect RectOf(const TPixelRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

void PaintItem(QPainter& p, const TOverlayItem& item) {
  const QColor color = ColorOf(item.Rgb);
  const TPixelRect& r = item.Rect;
  switch (item.Kind) {
    case TOverlayKind::Line:
      p.setPen(QPen(color, item.PenWidth, Qt::SolidLine, Qt::FlatCap));
      // For a line, Rect holds the two end points, from the top-left corner to the bottom-right
      // one, not a box.
      p.drawLine(r.Left, r.Top, r.Right, r.Bottom);
      break;
    case TOverlayKind::Frame:
    case TOverlayKind::FocusFrame: {
      const bool dotted = item.Kind == TOverlayKind::FocusFrame;
      p.setPen(QPen(color, item.PenWidth, dotted ? Qt::DotLine : Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      p.setBrush(Qt::NoBrush);
      // A pen of width w draws inside the rectangle's pixels.
      const int inset = (item.PenWidth - 1) / 2;
      p.drawRect(RectOf(r).adjusted(inset, inset, -item.PenWidth + 1 + inset, -item.PenWidth + 1 + inset));
      break;
    }
    case TOverlayKind::Fill:
      p.fillRect(RectOf(r), color);
      break;
  }
}

// The tool's marks over the picture. Inverting marks combine with the
// inverted picture beneath where the surface can; elsewhere they are drawn
// plainly.
void PaintOverlay(QPainter& p, const std::vector<TOverlayItem>& items) {
  // Without raster-op support, inverting marks are drawn with normal blending.
  const bool canInvert = p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
  p.save();
  // Antialiasing is turned off so that the marks cover whole pixels only.
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const TOverlayItem& item : items) {
    p.setCompositionMode(item.Invert && canInvert ? QPainter::RasterOp_NotSourceXorDestination
                                                  : QPainter::CompositionMode_SourceOver);
    PaintItem(p, item);
  }
  p.restore();
}

// A tool whose window is open stays over view changes.
bool HasOpenWindow(const TGraphTool* tool) {
  if (const auto* tracker = dynamic_cast<const TTracker*>(tool)) return tracker->Window();
  if (const auto* navigator = dynamic_cast<const TNavigator*>(tool)) return navigator->Window();
  return false;
}

} // namespace

TGraph::TGraph(TGraphicView& view, TMinMaxCache& cache, QWidget* parent)
    : QWidget(parent), FView(view), FCache(cache) {
  setObjectName("Graph");
  setFont(GraphFont());
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // By default, the remark dialog is used as the editor. The owner may replace RemarkEditor; if it
  // is cleared, EditRemark returns false.
  RemarkEditor = [this](int index, int x, int y, const QPoint& screenPos) {
    return RemarkDialog(this, FView, index, x, y, screenPos);
  };
}

TGraph::~TGraph() {
  FRetired.clear();
  FTool.reset();
}

void TGraph::Reset() {
  FSignature.clear();
  update();
}

void TGraph::WithTool(const std::function<void(TGraphTool&)>& f) {
  if (!FTool) return;
  TGraphTool& tool = *FTool;
  // The counter stays above zero while any tool call runs, nested calls included, and only the
  // outermost call's return frees retired tools.
  ++FToolCalls;
  f(tool);
  if (--FToolCalls == 0) FRetired.clear();
}

void TGraph::CreateTool() {
  const int mode = FView.ToolMode();
  // If the mode is the same and the tool's window is open, the tool is kept and only told that the
  // view changed.
  if (FTool && mode == FToolMode && HasOpenWindow(FTool.get())) {
    WithTool([](TGraphTool& t) { t.ViewChanged(); });
    return;
  }
  if (FTool) {
    // A tool may end itself (its window closes): it is freed when its own
    // call is done.
    if (FToolCalls > 0) FRetired.push_back(std::move(FTool));
    FTool.reset();
  }
  FDisplacement = {};
  FToolMode = mode;
  SetPointer(TPointerShape::Default);
  // Creation is counted like a tool call, so a tool retired while the new one is being built is
  // kept until creation ends.
  ++FToolCalls;
  FTool = CreateGraphTool(mode, FView, *this);
  if (--FToolCalls == 0) FRetired.clear();
  update();
}

bool TGraph::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  bool consumed = false;
  WithTool([&](TGraphTool& t) { consumed = t.HandleKey(ToolKeyOf(key), ShiftAlone(modifiers)); });
  return consumed;
}

// --- painting

void TGraph::UpdatePlotSize() {
  // The view keeps a size one less than the widget's in each direction, so matching sizes need no
  // new layout.
  if (FView.Width() + 1 == width() && FView.Height() + 1 == height()) return;
  FView.SetPlotSize(width(), height(), TFontMeasure(font()));
}

void TGraph::DrawIfChanged() {
  const qreal ratio = devicePixelRatioF();
  // For example, a 400×300 widget at ratio 1.5 gives 600×450 pixels.
  const QSize pixels(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
  const std::string signature = FView.Recording()->ViewSettingsText() + "|" + std::to_string(pixels.width()) + "x" +
                                std::to_string(pixels.height());
  // An empty size draws nothing. Otherwise the picture is redrawn only when the settings text or
  // the pixel size differs from the last drawing.
  if (pixels.isEmpty() || (signature == FSignature && FImage.size() == pixels)) return;
  // The tool is reset before the new picture is drawn.
  WithTool([](TGraphTool& t) { t.ResetTool(); });
  UpdatePlotSize();
  FImage = QImage(pixels, QImage::Format_RGB32);
  FImage.setDevicePixelRatio(ratio);
  FSignature = signature;
  FView.RecordHistory();
  TGraphPainter(FView, FCache).DrawGraph(FImage);
}

void TGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!FView.Recording()) {
    p.fillRect(rect(), palette().window());
    return;
  }
  if (FView.PaintingSuspended()) {
    p.drawImage(0, 0, FImage);
    return;
  }
  FPainting = true;
  DrawIfChanged();
  // While the hand drags, the uncovered edge shows white instead of leftovers.
  if (!FDisplacement.isNull()) p.fillRect(rect(), Qt::white);
  // The hand moves the remarks with the picture.
  p.translate(FDisplacement);
  p.drawImage(0, 0, FImage);
  TGraphPainter(FView, FCache).DrawRemarks(p);
  // The overlay is drawn in widget coordinates and does not move with the displaced picture.
  p.resetTransform();
  std::vector<TOverlayItem> items;
  // The tool builds its marks and they are copied out while the call guard is still active.
  WithTool([&](TGraphTool& t) {
    t.PaintOverlay();
    items = t.Overlay();
  });
  PaintOverlay(p, items);
  FPainting = false;
}

void TGraph::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdatePlotSize();
  update();
}

// --- mouse

void TGraph::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  FPressed = true;
  const QPoint at = event->position().toPoint();
  WithTool([&](TGraphTool& t) { t.PointerDown(at.x(), at.y()); });
}

void TGraph::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  WithTool([&](TGraphTool& t) { t.PointerMove(at.x(), at.y()); });
}

void TGraph::mouseReleaseEvent(QMouseEvent* event) {
  // A release counts only after a left press on the graph, so a press made elsewhere and released
  // here is ignored.
  if (event->button() != Qt::LeftButton || !FPressed) return;
  FPressed = false;
  const QPoint at = event->position().toPoint();
  WithTool([&](TGraphTool& t) { t.PointerUp(at.x(), at.y()); });
}

void TGraph::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Only the remark tool is told that the pointer has left the graph.
  if (FView.ToolMode() == tmRemark) WithTool([](TGraphTool& t) { t.PointerLeave(); });
}

// --- what the tools ask of the graph

void TGraph::Repaint() {
  // A paint under way shows the tool's latest marks anyway.
  if (!FPainting) update();
}

void TGraph::SetPointer(TPointerShape shape) {
  // An unchanged shape skips the cursor call.
  if (shape == FPointer) return;
  FPointer = shape;
  if (shape == TPointerShape::Default) unsetCursor();
  else setCursor(ToolCursor(shape));
}

// Maps graph coordinates to the screen and moves the real mouse pointer there.
void TGraph::MovePointer(int x, int y) { QCursor::setPos(mapToGlobal(QPoint(x, y))); }

void TGraph::ShowDisplaced(int dx, int dy) {
  FDisplacement = QPoint(dx, dy);
  update();
}

QPoint TGraph::ToolWindowCorner() const {
  // The owner may place the tool windows per mode; otherwise they open at the graph's top-right
  // corner in screen coordinates.
  if (ToolWindowAnchor) return ToolWindowAnchor(FView.ToolMode());
  return mapToGlobal(rect().topRight());
}

std::unique_ptr<ITrackerWindow> TGraph::CreateTrackerWindow(bool twoRows, int first, int last, int start) {
  return OpenTrackerWindow(this, twoRows, first, last, start, ToolWindowCorner());
}

std::unique_ptr<INavigatorWindow> TGraph::CreateNavigatorWindow() {
  return OpenNavigatorWindow(this, ToolWindowCorner());
}

bool TGraph::EditRemark(int index, int x, int y, int atX, int atY) {
  if (!RemarkEditor) return false;
  // The dialog position is passed in screen coordinates, while index, x and y stay as the tool
  // gave them.
  return RemarkEditor(index, x, y, mapToGlobal(QPoint(atX, atY)));
}

} // namespace plova
