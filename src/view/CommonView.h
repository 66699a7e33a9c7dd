#pragma once
// What a drawing of a recording needs besides the recording itself: the
// plot geometry in pixels, the label steps of the axes, the channels that
// are drawn (with their whisker flags) and the mapping between records,
// raw values, texts and pixels. The screen graph (TGraphicView) and the
// printout each hold one; the recording keeps the display properties (ranges,
// colours, styles, axis sets), so a view only reads and changes them there.
//
// Plain C++ without Qt: text sizes come through ITextMeasure, so the label
// steps are computed the same way for the screen, a picture or a printer.
// Not thread-safe; the UI thread (or the command line's one thread).

#include "base/FormatSettings.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace plova {

class TRecording;

// Answers text sizes in pixels of the font a view draws its labels with.
class ITextMeasure {
public:
  virtual ~ITextMeasure() = default;
  // Width of a Latin-1 text.
  virtual int TextWidth(const std::string& latin1) const = 0;
  // Height of "Xg".
  virtual int TextHeight() const = 0;
};

// A pixel coordinate that does not exist (a sample without value).
constexpr int kNoPixel = INT_MIN;

// RGB of the ten channel colours, the fixed colours of the graph, and the
// language text naming each channel colour and line style.
constexpr int kColorCount = 10;
uint32_t ChannelColorRgb(int colorIndex);  // index outside 0…9 gives 0
int ChannelColorTextId(int colorIndex);    // 44…53
int LineStyleTextId(int style);            // 54…56
constexpr uint32_t kGridRgb = 0xC0C0C0;
constexpr uint32_t kContainerRgb = 0xFEFEFE;
constexpr uint32_t kLegendPanelRgb = 0xD0D0D0;
constexpr uint32_t kHoverRgb = 0x99CCFF;
constexpr uint32_t kDimmedRgb = 0x808080;

class TCommonView {
public:
  TCommonView() = default;
  virtual ~TCommonView() = default;
  TCommonView(const TCommonView&) = delete;
  TCommonView& operator=(const TCommonView&) = delete;

  // Attaches a recording (not owned; null for none): copies the channel and
  // record counts and rebuilds the visible-channel list.
  virtual void SetRecording(TRecording* recording);
  TRecording* Recording() const { return FRecording; }
  int ChannelCount() const { return FChannelCount; }
  int RecordCount() const { return FRecordCount; }

  // Number, date and time formats of every text the view produces.
  const TFormatSettings& Format() const { return FFormat; }
  void SetFormat(const TFormatSettings& fs) { FFormat = fs; }

  // Stores width − 1 and height − 1 (each at least 1) and chooses the label
  // steps from the widest value text of the X axis and the text height.
  void SetPlotSize(int width, int height, const ITextMeasure& measure);
  // Plot width and height in pixels minus one: x runs 0…Width().
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int XLabelStep() const { return FXLabelStep; }
  int YLabelStep() const { return FYLabelStep; }
  // The label step rules: 10, 5, 2 or 1 labels' worth of room.
  static int XStepFor(int widestText, int plotWidth);
  static int YStepFor(int textHeight, int plotHeight);

  // Every visible channel in channel order, with its whisker flag (draw each
  // record's minimum and maximum).
  void RebuildVisibleChannels();
  const std::vector<int>& VisibleChannels() const { return FVisible; }
  const std::vector<bool>& Whiskers() const { return FWhiskers; }
  bool IsVisibleChannel(int channel) const;

  // --- the X axis: time (-1) or a channel
  int XAxisChannel() const;
  bool XIsTime() const { return XAxisChannel() < 0; }
  // x pixel of a record on the current X axis (time: position of its time
  // stamp or index in the view range; channel: its value in the channel's
  // current range); may lie outside 0…Width(); kNoPixel without value.
  int XPixelOfRecord(int record) const;
  // The record under a fraction 0…1 of the plot width (time axis).
  int RecordAtFraction(double fraction) const;
  // The X value at a record as text and the X unit ("s", "°C"; may be empty).
  std::string XValueText(int record) const;
  std::string XUnitText() const;
  // Length of a span of the X axis given as a fraction of the plot width.
  std::string XSpanText(double fraction) const;

  // --- channels (channel -1 means the time axis where it says so)
  // y pixel of a raw value or of a channel's value at a record (0 at the
  // top); may lie outside 0…Height(); kNoPixel without value.
  int YPixelOfValue(int channel, int32_t raw) const;
  int YPixel(int channel, int record) const;
  // The value text at a fraction 0…1 of an axis (channel, or -1 for time).
  std::string ValueTextAtFraction(int channel, double fraction) const;
  // A span of a channel's axis given as a fraction of the plot height.
  std::string YSpanText(int channel, double fraction) const;
  std::string ValueText(int channel, int record) const;
  uint32_t ChannelRgb(int channel) const;  // time: black
  std::string ChannelName(int channel) const;  // time: text 150
  std::string ChannelUnit(int channel) const;  // without brackets
  // The caption an axis or legend shows: name, a blank and the unit.
  std::string ChannelCaption(int channel) const;

protected:
  // A recording with its parts is attached.
  bool HasData() const;
  // channel names a channel of the attached recording.
  bool IsChannel(int channel) const;
  // A time of the time axis: seconds (or record index) and, with sub-times,
  // the sub-second part in 0.1 ms (-1 without).
  struct TTimePoint {
    int64_t Seconds;
    int SubTime;
  };
  TTimePoint TimeAtFraction(double fraction) const;
  // The visible time span, at least the smallest one a view range has.
  int64_t TimeSpan() const;
  // A time of the time axis as its labels and readouts show it.
  std::string TimeTextAt(int64_t t, int subTime) const;
  // A span of an axis (channel, or -1 for time) given as a fraction of it.
  std::string SpanText(int axis, double fraction) const;
  // round(size · (raw − low) / (high − low)) in the channel's current range.
  int RangePixel(int channel, int32_t raw, int size) const;

  TRecording* FRecording = nullptr;
  int FChannelCount = 0, FRecordCount = 0;
  int FWidth = 1, FHeight = 1;
  int FXLabelStep = 1, FYLabelStep = 1;
  std::vector<int> FVisible;
  std::vector<bool> FWhiskers;
  TFormatSettings FFormat;
};

} // namespace plova
