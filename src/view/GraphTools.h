#pragma once
// The measuring and navigation tools of the graph: ruler, caliper, tracker,
// delta tracker, magnifier, inverse magnifier, hand, navigator and the remark
// tool. A tool turns mouse and key input into changes of the graph view (the
// selection, the two cursor records, the visible ranges, the remarks) and
// describes the marks it puts over the graph.
//
// The marks are a description (lines, frames, filled squares, focus frames),
// not pixels drawn into the screen: the graph paints them on top of its cached
// picture on every paint, so a mark never has to be erased by drawing it a
// second time. Items flagged Invert are drawn inverting what lies beneath, so
// a black cross-hair stays visible over black curves.
//
// The tools talk to the graph control through IGraphToolHost and to their
// companion windows through ITrackerWindow and INavigatorWindow; the window
// layer implements those. Plain C++; the UI thread.

#include "view/GraphicView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plova {

class TTrackerModel;

// The pointer shapes the tools ask for.
enum class TPointerShape {
  Default,
  Ruler,
  Caliper,
  Tracker,
  DeltaTracker,
  Magnifier,
  InverseMagnifier,
  Hand,
  Remark,
  HorizontalResize,
  VerticalResize,
  PointingHand
};

// The keys the tools react to; every other key is Other.
enum class TToolKey { Other, Left, Up, Right, Down };

// One mark over the graph, in plot pixels.
enum class TOverlayKind {
  Line,        // from (Left, Top) to (Right, Bottom), both ends drawn
  Frame,       // outline of the pixels Left…Right−1, Top…Bottom−1
  Fill,        // the same pixels filled
  FocusFrame   // a dotted outline of those pixels
};
struct TOverlayItem {
  TOverlayKind Kind = TOverlayKind::Line;
  TPixelRect Rect;
  uint32_t Rgb = 0;
  int PenWidth = 1;
  bool Invert = true;  // combined with the inverted picture beneath
  friend bool operator==(const TOverlayItem&, const TOverlayItem&) = default;
};

// The tracker window: one row (tracker) or two rows A and B (delta tracker)
// of record positions, each shown with its X value; a difference line in
// the two-row form. Setting a position calls OnChange, as a user's change
// does.
class ITrackerWindow {
public:
  virtual ~ITrackerWindow() = default;
  // The positions; the window shows every change of them and then calls
  // OnChange.
  virtual TTrackerModel& Model() = 0;
  // The X value text shown beside row 0 (A) or 1 (B), and the difference.
  virtual void ShowValue(int row, const std::string& text) = 0;
  virtual void ShowDifference(const std::string& text) = 0;
  // Gives the window and row A's edit field the focus, its text selected.
  virtual void FocusEdit() = 0;
  // A row's position changed (0 A, 1 B), by the user or by Model().
  std::function<void(int row)> OnChange;
  // Runs when the user closes the window.
  std::function<void()> OnClose;
};

// The keyboard navigation window: reports each step the user asks for.
class INavigatorWindow {
public:
  virtual ~INavigatorWindow() = default;
  // shift: zoom instead of move; a: the vertical step, b: the horizontal one.
  std::function<void(bool shift, double a, double b)> OnStep;
  std::function<void()> OnClose;
};

// What a tool needs from the graph control.
class IGraphToolHost {
public:
  virtual ~IGraphToolHost() = default;
  // Paints the graph again soon (cached picture, remarks, the tool's marks).
  virtual void Repaint() = 0;
  virtual void SetPointer(TPointerShape shape) = 0;
  // Moves the mouse pointer to a plot pixel.
  virtual void MovePointer(int x, int y) = 0;
  // Shows the cached picture moved by (dx, dy) on white; (0, 0) puts it back.
  virtual void ShowDisplaced(int dx, int dy) = 0;
  // Opens the tracker window with one row (or two rows A and B) over the
  // records first…last, every row starting at start.
  virtual std::unique_ptr<ITrackerWindow> CreateTrackerWindow(bool twoRows, int first, int last, int start) = 0;
  virtual std::unique_ptr<INavigatorWindow> CreateNavigatorWindow() = 0;
  // The remark dialog for remark index (−1: a new remark at the plot pixel
  // x, y), its corner at the plot pixel (atX, atY); true when it ended with OK.
  virtual bool EditRemark(int index, int x, int y, int atX, int atY) = 0;
};

// The step (a, b) an arrow key asks of the navigator: a vertical, b
// horizontal. The navigator window moves vertically the other way round than
// the graph does (its Up looks further down).
std::pair<double, double> NavigatorStep(TToolKey key, bool inWindow);

class TGraphTool {
public:
  TGraphTool(TGraphicView& view, IGraphToolHost& host) : FView(view), FHost(host) {}
  virtual ~TGraphTool() = default;
  TGraphTool(const TGraphTool&) = delete;
  TGraphTool& operator=(const TGraphTool&) = delete;

  // Called once after construction: clears both flags and resets the tool.
  virtual void Create();
  virtual void PointerUp(int x, int y) = 0;
  virtual void PointerMove(int x, int y) = 0;
  virtual void PointerDown(int x, int y) = 0;
  // The graph repainted its cached picture: the tool shows its marks again
  // where it keeps them.
  virtual void PaintOverlay() {}
  // The graph is about to draw everything again: marks off, tool not in use,
  // default pointer.
  virtual void ResetTool();
  // A key forwarded to the graph; answers whether the tool consumed it.
  virtual bool HandleKey(TToolKey key, bool shiftOnly);
  // The mouse left the graph.
  virtual void PointerLeave() {}
  // The graph's view changed (ranges, geometry) while the tool stays.
  virtual void ViewChanged() {}

  // The marks to paint now (empty while none is shown).
  std::vector<TOverlayItem> Overlay() const;
  bool Pressed() const { return FPressed; }
  bool OverlayShown() const { return FOverlayShown; }

protected:
  virtual void BuildOverlay(std::vector<TOverlayItem>&) const {}
  // Marks on or off; the graph repaints unless told the paint is under way.
  void ShowOverlay(bool repaint = true);
  void HideOverlay();
  int ClampX(int x) const;
  int ClampY(int y) const;
  bool OutsidePlot(int x, int y) const;
  double FractionOfWidth(int x) const;
  // The selection's first corner follows the pointer, clamped to the plot;
  // FOutside tells whether the pointer left the plot.
  void FollowPointer(int x, int y);
  // A black vertical line over the full height at x, and a horizontal line
  // across the plot at y.
  void AddVerticalLine(std::vector<TOverlayItem>& items, int x) const;
  void AddHorizontalLine(std::vector<TOverlayItem>& items, int y) const;

  TGraphicView& FView;
  IGraphToolHost& FHost;
  bool FPressed = false;
  bool FOverlayShown = false;
  bool FOutside = false;
};

// Mode 1: one cross-hair at the selection's first corner.
class TRuler : public TGraphTool {
public:
  using TGraphTool::TGraphTool;
  void PointerUp(int x, int y) override;
  void PointerMove(int x, int y) override;
  void PointerDown(int x, int y) override;
  void PaintOverlay() override;
  bool HandleKey(TToolKey key, bool shiftOnly) override;

protected:
  void BuildOverlay(std::vector<TOverlayItem>& items) const override;

private:
  void UpdateGrab(int x, int y);
  void MoveTo(int x, int y);
  bool FGrabVertical = false, FGrabHorizontal = false;
};

// Mode 2: a measuring rectangle between two cross-hairs.
class TCaliper : public TGraphTool {
public:
  using TGraphTool::TGraphTool;
  void PointerUp(int x, int y) override;
  void PointerMove(int x, int y) override;
  void PointerDown(int x, int y) override;
  void PaintOverlay() override;
  bool HandleKey(TToolKey key, bool shiftOnly) override;

protected:
  void BuildOverlay(std::vector<TOverlayItem>& items) const override;

private:
  void UpdateGrab(int x, int y);
  void Select(const TSelection& s);
  bool FGrabX1 = false, FGrabY1 = false, FGrabX2 = false, FGrabY2 = false;
};

// Mode 3: a vertical cursor at the first cursor record, with the tracker
// window in its one-row form. On a record-based X axis only the window moves
// the cursor.
class TTracker : public TGraphTool {
public:
  using TGraphTool::TGraphTool;
  ~TTracker() override;
  void Create() override;
  void PointerUp(int x, int y) override;
  void PointerMove(int x, int y) override;
  void PointerDown(int x, int y) override;
  void PaintOverlay() override;
  void ViewChanged() override;
  ITrackerWindow* Window() const { return FWindow.get(); }

protected:
  void BuildOverlay(std::vector<TOverlayItem>& items) const override;
  // Squares on every visible curve at record r (column c), and the line at c
  // on a time axis.
  void AddCursorMarks(std::vector<TOverlayItem>& items, int record, int column) const;
  void OpenWindow(bool twoRows);
  // The window's record range becomes the visible one; false without a window.
  bool FollowVisibleRange();

  std::unique_ptr<ITrackerWindow> FWindow;

private:
  void MoveTo(int record);
};

// Mode 9: two cursors A and B and their difference, with the tracker window
// in its two-row form.
class TDeltaTracker : public TTracker {
public:
  using TTracker::TTracker;
  void Create() override;
  void PointerUp(int x, int y) override;
  void PointerMove(int x, int y) override;
  void PointerDown(int x, int y) override;
  void ViewChanged() override;

protected:
  void BuildOverlay(std::vector<TOverlayItem>& items) const override;

private:
  void Update();
  void UpdateGrab(int x);
  void SetWindowRow(int row, int column);
  bool FIgnoreEcho = false;
  bool FGrabA = false, FGrabB = false;
  int FColumnA = 0, FColumnB = 0;
};

// Mode 5: a rubber band whose rectangle becomes the new view.
class TMagnifier : public TGraphTool {
public:
  using TGraphTool::TGraphTool;
  void PointerUp(int x, int y) override;
  void PointerMove(int x, int y) override;
  void PointerDown(int x, int y) override;
  virtual void ShowToolCursor();
  virtual void ApplyZoom();

protected:
  void BuildOverlay(std::vector<TOverlayItem>& items) const override;
  // The snapped selection, widened to at least 20 pixels each way.
  TPixelRect ZoomRect() const;
};

// Mode 6: the current view is fitted into the band's rectangle.
class TInversMagnifier : public TMagnifier {
public:
  using TMagnifier::TMagnifier;
  void ShowToolCursor() override;
  void ApplyZoom() override;
};

// Mode 7: the picture follows the pointer; the ranges move by the drag.
class THand : public TGraphTool {
public:
  using TGraphTool::TGraphTool;
  void PointerUp(int x, int y) override;
  void PointerMove(int x, int y) override;
  void PointerDown(int x, int y) override;

private:
  int FDx = 0, FDy = 0;
};

// Mode 4: moves and zooms with the arrow keys, on the graph or in its window.
class TNavigator : public TGraphTool {
public:
  using TGraphTool::TGraphTool;
  ~TNavigator() override;
  void Create() override;
  void PointerUp(int, int) override {}
  void PointerMove(int, int) override {}
  void PointerDown(int, int) override {}
  bool HandleKey(TToolKey key, bool shiftOnly) override;
  INavigatorWindow* Window() const { return FWindow.get(); }

private:
  void ApplySteps(bool shift, double a, double b);
  std::unique_ptr<INavigatorWindow> FWindow;
};

// Mode 8: places, moves, resizes and edits remarks, and drags their anchors.
class TRemark : public TGraphTool {
public:
  using TGraphTool::TGraphTool;
  void PointerUp(int x, int y) override;
  void PointerMove(int x, int y) override;
  void PointerDown(int x, int y) override;
  void PointerLeave() override;
  void ResetTool() override;
  int Hovered() const { return FHovered; }

protected:
  void BuildOverlay(std::vector<TOverlayItem>& items) const override;

private:
  enum class THit { None, Box, Anchor };
  enum class TDrag { None, Resize, Move, Anchor };
  std::pair<int, THit> HitTest(int x, int y) const;
  bool InRightEdge(int x, int y) const;
  void Hover(int x, int y);
  void StartDrag(int index, THit hit, int x, int y);
  void FinishDrag(int x, int y);
  void DropAnchor(int x);
  void ClearMarks();
  void AddBoxHighlight(std::vector<TOverlayItem>& items) const;
  void AddAnchorDragMark(std::vector<TOverlayItem>& items) const;
  // The anchor record under x and its pixel; false when the channel's value
  // there lies on or beyond the plot's top or bottom.
  bool AnchorTarget(int x, int& record, int& px, int& py) const;
  int AnchorChannelOf(int index) const;

  int FHovered = -1, FPrevious = -1;
  THit FHit = THit::None;
  TDrag FDrag = TDrag::None;
  int FX = 0, FY = 0;
  TPixelRect FStartBox;
  int FGrabX = 0, FGrabY = 0;
  bool FBoxMark = false, FButtonMark = false, FAnchorMark = false;
  bool FRightEdge = false;
};

// The tool of a mode (none for mode 0), already created.
std::unique_ptr<TGraphTool> CreateGraphTool(int mode, TGraphicView& view, IGraphToolHost& host);

} // namespace plova
