/*
 * Models a recording's table as two parallel vectors, FKinds and FChannels, one entry per column.
 * RebuildColumns refills them from the recording, and every text and width function dispatches on
 * a column's kind. Cell texts follow FFormat, so SetFormatSettings should precede reading. Widths
 * come in characters (CharWidth, for the padded export) or in pixels through a measuring callback
 * (ScreenWidth, PrintWidth). LayoutPages turns the print widths into FPrintWidths and FPages,
 * which the page accessors then read.
 */
#include "export/TableView.h"

#include "base/DataUtils.h"
#include "base/Texts.h"
#include "base/Vdr3Utils.h"
#include "recording/Recording.h"

#include <algorithm>

namespace plova {

namespace {

constexpr int kMinChannelCharWidth = 7;
// Added to every column's print width in LayoutPages.
constexpr int kPrintPadding = 5 + 5;
// Bit 15 of a row's state word marks the row.
constexpr uint16_t kMarkedStateBit = 0x8000;
// What a sub-time adds to a time text, at its widest and at its narrowest.
const std::string kSubTimeWide = ",999", kSubTimeNarrow = ",000";

// A byte count, which equals the character count for Latin-1 text.
int Length(const std::string& s) { return static_cast<int>(s.size()); }

// Answers the pixel width of the widest text, at least 0.
int WidestOf(const TTextWidthFn& width, std::initializer_list<std::string> texts) {
  int w = 0;
  for (const auto& t : texts) w = std::max(w, width(t));
  return w;
}

}  // namespace

// FLastRow becomes -1 for a null or empty recording. RebuildColumns may then replace the first and
// last row with the time base's visible range.
void TTableView::SetRecording(TRecording* recording) {
  FRecording = recording;
  FAllChannels = false;
  FRowCount = recording ? recording->RecordCount() : 0;
  FFirstRow = 0;
  FLastRow = FRowCount - 1;
  RebuildColumns();
}

// Returning early on no change skips a needless rebuild, so SetAllChannels(false) right after
// SetRecording does nothing.
void TTableView::SetAllChannels(bool all) {
  if (all == FAllChannels) return;
  FAllChannels = all;
  RebuildColumns();
}

// Column 0 is always the time column, then a state column when the recording has states, then each
// shown channel's value column with its minimum and maximum. Time and state carry channel -1.
// Example: states, channels 0..2 with 1 hidden and no min/max give kinds Time, State, Value, Value
// and channels -1, -1, 0, 2. Without a time base the row range keeps its earlier values.
void TTableView::RebuildColumns() {
  FKinds.clear();
  FChannels.clear();
  if (!FRecording) return;
  const TRecording& r = *FRecording;
  FRowCount = r.RecordCount();
  if (r.TimeBase) {
    FFirstRow = r.TimeBase->FirstVisibleIndex;
    FLastRow = r.TimeBase->LastVisibleIndex;
  }
  FKinds.push_back(TColumnKind::Time);
  FChannels.push_back(-1);
  if (r.HasStates()) {
    FKinds.push_back(TColumnKind::State);
    FChannels.push_back(-1);
  }
  for (int i = 0; i < r.ChannelCount(); ++i)
    if (FAllChannels || r.Channel(i).Visible) AddChannelColumns(i);
}

void TTableView::AddChannelColumns(int channel) {
  const TRecording& r = *FRecording;
  FKinds.push_back(TColumnKind::Value);
  FChannels.push_back(channel);
  // Min and max columns need min/max data in the recording. Then either all channels are exported,
  // ShowTableMinMax is 1, or it is 2 and the channel's own ShowMinMax is set.
  const bool withMinMax = r.HasMinMaxValues() && (FAllChannels || r.ShowTableMinMax == 1 ||
                                                  (r.ShowTableMinMax == 2 && r.Channel(channel).ShowMinMax));
  if (!withMinMax) return;
  FKinds.insert(FKinds.end(), {TColumnKind::Minimum, TColumnKind::Maximum});
  FChannels.insert(FChannels.end(), {channel, channel});
}

TColumnKind TTableView::ColumnKind(int column) const {
  // An out-of-range column reads as Time, and ColumnChannel answers -1 for it.
  return column >= 0 && column < ColumnCount() ? FKinds[static_cast<size_t>(column)] : TColumnKind::Time;
}

int TTableView::ColumnChannel(int column) const {
  return column >= 0 && column < ColumnCount() ? FChannels[static_cast<size_t>(column)] : -1;
}

std::string TTableView::CellText(int row, int column) const {
  // Rows are checked against the whole recording, not against FFirstRow..FLastRow.
  if (!FRecording || row < 0 || row >= FRowCount || column < 0 || column >= ColumnCount()) return {};
  const TRecording& r = *FRecording;
  switch (ColumnKind(column)) {
  case TColumnKind::Time: return r.TimeText(row, FFormat);
  case TColumnKind::State: return r.StateText(row);
  case TColumnKind::Value: return r.Channel(ColumnChannel(column)).FormatValue(row, FFormat);
  case TColumnKind::Minimum: {
    const auto& ch = r.Channel(ColumnChannel(column));
    return SampleToStr(ch.MinValue(row), ch.Decimals, FFormat);
  }
  case TColumnKind::Maximum: {
    const auto& ch = r.Channel(ColumnChannel(column));
    return SampleToStr(ch.MaxValue(row), ch.Decimals, FFormat);
  }
  }
  return {};
}

std::string TTableView::ColumnHeader(int column) const {
  if (!FRecording || column < 0 || column >= ColumnCount()) return {};
  switch (ColumnKind(column)) {
  case TColumnKind::Time: return GetText(txt::TimeCaption);
  case TColumnKind::State: return GetText(txt::EventCaption);
  case TColumnKind::Value: return FRecording->Channel(ColumnChannel(column)).ChannelCaption();
  // The "Min " and "Max " prefixes are fixed text, not taken from the language texts.
  case TColumnKind::Minimum: return "Min " + FRecording->Channel(ColumnChannel(column)).ChannelCaption();
  case TColumnKind::Maximum: return "Max " + FRecording->Channel(ColumnChannel(column)).ChannelCaption();
  }
  return {};
}

std::string TTableView::ColumnUnit(int column) const {
  if (!FRecording || column < 0 || column >= ColumnCount()) return {};
  const TRecording& r = *FRecording;
  switch (ColumnKind(column)) {
  case TColumnKind::Time:
    // A time unit appears only without time stamps and when the unit is not empty. Example: "s"
    // becomes "[s]".
    if (r.HasTimeStamps() || !r.TimeBase || r.TimeBase->TimeUnit.empty()) return {};
    return "[" + r.TimeBase->TimeUnit + "]";
  case TColumnKind::State: return {};
  default: return r.Channel(ColumnChannel(column)).UnitCaption();
  }
}

// The time text without the sub-time the recording appends, so a width can
// add the widest and the narrowest sub-time itself.
std::string TTableView::TimeTextWithoutSubTime(int row) const {
  std::string t = FRecording->TimeText(row, FFormat);
  // The size check keeps a text shorter than a sub-time whole.
  if (FRecording->HasSubTimes() && t.size() >= kSubTimeWide.size()) t.resize(t.size() - kSubTimeWide.size());
  return t;
}

std::string TTableView::WidestStateText() const {
  const TRecording& r = *FRecording;
  // For recording types 3 and 4 the widest text is all 16 state bits formatted for the recording's
  // state code.
  if (r.RecordingType == 3 || r.RecordingType == 4)
    return BitGroupsToStr(0xFFFF, r.States ? static_cast<uint32_t>(r.States->StateCodeId) : 0);
  if (r.RecordingSource == kSourceLegacyFile) return "WWW";
  return "T1, T2, T3, T4";
}

int TTableView::CharWidth(int column) const {
  if (!FRecording || column < 0 || column >= ColumnCount()) return 0;
  // Header and unit bound every column except State, which uses only its header.
  const int captions = std::max(Length(ColumnHeader(column)), Length(ColumnUnit(column)));
  switch (ColumnKind(column)) {
  case TColumnKind::Time: {
    const int sub = FRecording->HasSubTimes() ? Length(kSubTimeWide) : 0;
    // Only the first and last visible rows are measured, and the widest sub-time is added to them.
    const int ends = std::max(Length(TimeTextWithoutSubTime(FFirstRow)), Length(TimeTextWithoutSubTime(FLastRow)));
    return std::max(ends + sub, captions);
  }
  case TColumnKind::State: return std::max(Length(WidestStateText()), Length(ColumnHeader(column)));
  default: {
    const auto& ch = FRecording->Channel(ColumnChannel(column));
    // Value, minimum and maximum columns take at least 7 characters, widened by the bare channel
    // caption or unit. The "Min "/"Max " prefix is not counted. Example: caption "Temp" with unit
    // "[V]" gives 7.
    return std::max({kMinChannelCharWidth, Length(ch.ChannelCaption()), Length(ch.UnitCaption())});
  }
  }
}

int TTableView::MeasuredWidth(int column, const TTextWidthFn& width, bool withPrefix) const {
  if (!FRecording || column < 0 || column >= ColumnCount()) return 0;
  const TRecording& r = *FRecording;
  const std::string unit = ColumnUnit(column);
  switch (ColumnKind(column)) {
  case TColumnKind::Time: {
    const std::string a = TimeTextWithoutSubTime(FFirstRow), b = TimeTextWithoutSubTime(FLastRow);
    if (!r.HasSubTimes()) return WidestOf(width, {a, b, ColumnHeader(column), unit});
    // Both ",999" and ",000" are measured, since in pixels either may be wider.
    return WidestOf(width, {a + kSubTimeWide, a + kSubTimeNarrow, b + kSubTimeWide, b + kSubTimeNarrow,
                            ColumnHeader(column), unit});
  }
  case TColumnKind::State: {
    const std::string widest = r.RecordingSource == kSourceLegacyFile ? "WWW" : "T1, T2, T3, T4";
    return WidestOf(width, {widest, ColumnHeader(column), unit});
  }
  default: {
    const auto& ch = r.Channel(ColumnChannel(column));
    const std::string caption = withPrefix ? ColumnHeader(column) : ch.ChannelCaption();
    // Values are bounded by the channel's full range formatted with its decimals. Only the print
    // width puts the header with its prefix in place of the bare caption.
    return WidestOf(width, {SampleToStr(ch.FullLoRange, ch.Decimals, FFormat),
                            SampleToStr(ch.FullHiRange, ch.Decimals, FFormat), caption, unit});
  }
  }
}

int TTableView::ScreenWidth(int column, const TTextWidthFn& width) const { return MeasuredWidth(column, width, false); }

int TTableView::PrintWidth(int column, const TTextWidthFn& width) const { return MeasuredWidth(column, width, true); }

bool TTableView::IsMarkedRow(int row) const {
  // The size check covers a state vector shorter than the row count.
  if (!FRecording || !FRecording->HasStates() || !FRecording->States || row < 0 || row >= FRowCount) return false;
  const auto& states = FRecording->States->StateValues;
  return static_cast<size_t>(row) < states.size() && (states[static_cast<size_t>(row)] & kMarkedStateBit) != 0;
}

// Each page starts with the time column's width and takes columns while they fit. A page still
// without columns takes the next one even when it overflows, and its Offset may then be negative.
// Example: page 1000, time 200, columns 300, 300, 300 give page 1 with columns 1–2 (used 800,
// offset 100) and page 2 with column 3 (used 500, offset 250).
void TTableView::LayoutPages(int pageWidth, const TTextWidthFn& width) {
  FPrintWidths.clear();
  FPages.clear();
  if (ColumnCount() == 0) return;
  for (int i = 0; i < ColumnCount(); ++i) FPrintWidths.push_back(PrintWidth(i, width) + kPrintPadding);
  const int timeWidth = FPrintWidths[0];
  TTablePage page;
  int used = timeWidth;
  auto close = [&] {
    page.Offset = (pageWidth - used) / 2;
    FPages.push_back(page);
  };
  for (int i = 1; i < ColumnCount(); ++i) {
    const int w = FPrintWidths[static_cast<size_t>(i)];
    // A page that holds only the time column takes the column even when it
    // is too wide, else that column would never find a page.
    if (used + w > pageWidth && page.ColumnCount > 0) {
      close();
      page = TTablePage{i, 0, 0};
      used = timeWidth;
    }
    ++page.ColumnCount;
    used += w;
  }
  // The open page is always closed, so any table with columns has at least one page, even one
  // holding only the time column.
  close();
}

}  // namespace plova
