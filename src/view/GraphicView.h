#pragma once
// The one graph view of the application: the current recording's curve
// display state that does not belong to the recording — the selection and
// cursors of the measuring tools, the active tool, the scaling settings, the
// remark presets and the pending settings request — and the commands that
// change what is shown: full scale, fit to data, zoom, back and forward.
//
// Every change of what is shown marks the view changed (the main window's
// idle step then refreshes the graph frame and clears the flag) and marks the
// recording unsaved. Plain C++; the UI thread.

#include "recording/Recording.h"
#include "view/CommonView.h"

#include <functional>
#include <string>
#include <vector>

namespace plova {

class TIniList;

enum TToolMode {
  tmNone = 0,
  tmRuler = 1,
  tmCaliper = 2,
  tmTracker = 3,
  tmNavigator = 4,
  tmMagnifier = 5,
  tmInversMagnifier = 6,
  tmHand = 7,
  tmRemark = 8,
  tmDeltaTracker = 9
};

// Settings request values besides a channel index.
constexpr int kNoSettingsRequest = 100;
constexpr int kSettingsTimeEntry = -1;
constexpr int kSettingsAxis = -2;

struct TPixelRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  friend bool operator==(const TPixelRect&, const TPixelRect&) = default;
};

// The selection rectangle of the tools in plot pixels.
struct TSelection {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  friend bool operator==(const TSelection&, const TSelection&) = default;
};

// How a new remark looks (saved under "RemarkPreSettings").
struct TRemarkPresets {
  int FontSize = 8;
  int FontColor = 0;
  bool IsBold = false, IsItalic = false, IsUnderlined = false;
};

// Where a remark sits on the plot now.
struct TRemarkPlacement {
  bool Shown = false;      // visible, on the current X axis, channel visible
  int X = 0, Y = 0;        // its position (the box starts 4 pixels right of X)
  bool Anchored = false;
  bool AnchorValid = false;  // the anchor has a pixel (value present)
  int AnchorX = 0, AnchorY = 0;
};

class TGraphicView : public TCommonView {
public:
  TGraphicView();

  void SetRecording(TRecording* recording) override;

  // --- selection and cursors (plot pixels / record indexes)
  const TSelection& Selection() const { return FSelection; }
  // Each coordinate clamped to the plot; fires OnSelectionChange when the
  // rectangle changed.
  void SetSelection(int x1, int y1, int x2, int y2);
  // The selection snapped outward to the ten-division grid (left, top,
  // right, bottom with left ≤ right, top ≤ bottom).
  TPixelRect SnappedSelection() const;
  int FirstCursor() const { return FFirstCursor; }
  int SecondCursor() const { return FSecondCursor; }
  void SetFirstCursor(int record);
  void SetSecondCursor(int record);

  // --- tools
  int ToolMode() const { return FToolMode; }
  // Choosing the active mode again switches the tools off; leaving the
  // navigator first records the current view in the history. Fires
  // OnToolChange.
  void SetToolMode(int mode);
  bool ToolInUse() const { return FToolInUse; }
  void SetToolInUse(bool b) { FToolInUse = b; }

  // --- change tracking
  bool ViewChanged() const { return FViewChanged; }
  // Marks the view changed and the recording unsaved.
  void MarkViewChanged();
  // Marks the view changed for a redraw only (the recording stays as saved).
  void MarkRedraw() { FViewChanged = true; }
  void ClearViewChanged() { FViewChanged = false; }
  bool PaintingSuspended() const { return FSuspended; }
  void SuspendPainting() { FSuspended = true; }
  // Resuming marks the view changed.
  void ResumePainting();

  // --- scaling and zoom
  int ScaleRaster() const { return FScaleRaster; }
  void SetScaleRaster(int grade);  // limited to 0…4
  bool ScaleTogether() const { return FScaleTogether; }
  void SetScaleTogether(bool b) { FScaleTogether = b; }
  // Every range back to full.
  void FullScale();
  // Fit the visible channels and the X channel to their data.
  void Scale();
  // axis: -1 the time axis, else a channel. Factor and shift rounded to one
  // decimal first.
  void ZoomAxis(int axis, double factor, double shift);
  // The X pair to the X axis, the Y pair to every visible channel.
  void ZoomAll(double yFactor, double yShift, double xFactor, double xShift);

  // --- history (the recording's THistory)
  // Pushes the recording's view-state text unless the navigator is active.
  void RecordHistory();
  bool CanGoBack() const;
  bool CanGoForward() const;
  void Back();
  void Forward();
  // Applies a view-settings text (history, saved view): the recording takes
  // it, the channel list is rebuilt, the view is changed.
  void ApplyView(const std::string& viewText);

  // --- graph settings
  // Runs the graph settings dialog for a channel (-1 time entry, -2 axis);
  // on acceptance the tools go off and the channel list is rebuilt.
  bool OpenSettings(int channel);
  // The dialog itself, installed by the window layer; without it
  // OpenSettings answers false.
  std::function<bool(TRecording&, int channel)> EditSettings;
  int SettingsRequest() const { return FSettingsRequest; }
  void SetSettingsRequest(int request) { FSettingsRequest = request; }

  // --- remarks
  TRemarkPresets& RemarkPresets() { return FRemarkPresets; }
  const TRemarkPresets& RemarkPresets() const { return FRemarkPresets; }
  // index -1 adds; otherwise replaces the remark at index. Recording unsaved.
  void PutRemark(const TRemarkData& remark, int index);
  // Where remark i is placed on the plot now.
  TRemarkPlacement PlaceRemark(int index) const;
  // The box of each remark as last drawn (frame included), for hit tests;
  // the painter stores it.
  void StoreRemarkBox(int index, const TPixelRect& box);
  TPixelRect RemarkBox(int index) const;
  // Hit tests; each answers the remark index or -1.
  int RemarkAtAnchor(int x, int y) const;  // ±5 pixels around its anchor
  int RemarkAtBox(int x, int y) const;     // a shown remark's stored box
  bool OnRemarkEditButton(int index, int x, int y) const;
  // Moves remark index so that its position is (x, y) in plot pixels
  // (relative to the anchor for an anchored remark).
  void MoveRemark(int index, int x, int y);

  // --- settings ("ScaleSettings", "RemarkPreSettings")
  void LoadSettings(TIniList& settings);
  void SaveSettings(TIniList& settings) const;

  std::function<void()> OnSelectionChange;
  std::function<void()> OnToolChange;

private:
  // Switches an active tool off (as choosing it again does).
  void ToolsOff();
  // The visible channels and the X-axis channel.
  std::vector<int> ScaledChannels() const;
  // A raw range widened to a nice one at ScaleRaster.
  void SetScaledRange(int channel, int64_t lo, int64_t hi);
  // A physical range shared by the channels of one unit, in this channel's raw units.
  void SetTogetherRange(int channel, double physLo, double physHi);
  // ZoomAxis without marking the view changed.
  void ZoomRange(int axis, double factor, double shift);
  bool IsRemark(int index) const;

  TSelection FSelection;
  int FFirstCursor = 0, FSecondCursor = 0;
  int FToolMode = tmNone;
  bool FToolInUse = false;
  bool FViewChanged = false;
  bool FSuspended = false;
  int FScaleRaster = 0;
  bool FScaleTogether = false;
  TRemarkPresets FRemarkPresets;
  int FSettingsRequest = kNoSettingsRequest;
  std::vector<TPixelRect> FRemarkBoxes;
};

} // namespace plova
