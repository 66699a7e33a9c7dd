#pragma once
// The table of a recording: which columns it has (time, state, channel
// values, channel minima and maxima), their captions and unit captions, the
// text of every cell, the width of every column in characters, the range of
// rows the screen scrolls through, and how the columns are spread over
// printed pages. The table frame, the text export and the printout all read
// the same model, so a screen, a file and a printout show the same columns.
//
// Plain C++ without Qt: pixel widths come through a text-measuring callback,
// so the same rules serve the screen and a printer canvas. Nothing here
// raises. Not thread-safe: one thread at a time (the UI thread for the
// application's table, an export's own model on the thread that exports).
// The recording is not owned and must outlive its attachment.

#include "base/FormatSettings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plova {

class TRecording;

enum class TColumnKind : uint8_t { Time = 0, State = 1, Value = 2, Minimum = 3, Maximum = 4 };

// Width in pixels of a Latin-1 text on some canvas.
using TTextWidthFn = std::function<int(const std::string& latin1)>;

// One printed page: the time column, then ColumnCount columns starting at
// FirstColumn; Offset centres them on the page.
struct TTablePage {
  int FirstColumn = 1;
  int ColumnCount = 0;
  int Offset = 0;
};

class TTableView {
public:
  // Attaches a recording (null for none): all channels off, rows 0 …
  // RecordCount − 1, columns rebuilt.
  void SetRecording(TRecording* recording);
  TRecording* Recording() const { return FRecording; }
  bool HasRecording() const { return FRecording != nullptr; }

  // Every channel (the export's switch) or only the visible ones; a change
  // rebuilds the columns.
  void SetAllChannels(bool all);
  bool AllChannels() const { return FAllChannels; }

  // Number, date and time forms of the cell texts.
  void SetFormatSettings(const TFormatSettings& fs) { FFormat = fs; }
  const TFormatSettings& FormatSettings() const { return FFormat; }

  // Reads the visible record range and the column list again from the
  // recording (after a change of its view or channels).
  void RebuildColumns();

  int RowCount() const { return FRowCount; }
  // The visible records of the time base, as of the last rebuild.
  int FirstRow() const { return FFirstRow; }
  int LastRow() const { return FLastRow; }

  int ColumnCount() const { return static_cast<int>(FKinds.size()); }
  TColumnKind ColumnKind(int column) const;
  // The channel of a value, minimum or maximum column; −1 otherwise.
  int ColumnChannel(int column) const;

  // Texts answer empty for a column or row outside the table. Captions are
  // in the process's language (base/Texts.h).
  std::string CellText(int row, int column) const;
  std::string ColumnHeader(int column) const;
  std::string ColumnUnit(int column) const;
  // The computed width in characters a padded export gives the column.
  int CharWidth(int column) const;
  // Pixel width of the widest text the column can show, for the screen.
  int ScreenWidth(int column, const TTextWidthFn& width) const;
  // The same on a printout, with "Min "/"Max " in the caption.
  int PrintWidth(int column, const TTextWidthFn& width) const;
  // The recording has states and bit 15 of the row's state word is set.
  bool IsMarkedRow(int row) const;

  // Spreads the columns over pages of pageWidth pixels; every page opens
  // with the time column. A column too wide even beside the time column
  // gets a page of its own.
  void LayoutPages(int pageWidth, const TTextWidthFn& width);
  // Per column, as of the last LayoutPages: PrintWidth plus padding.
  const std::vector<int>& PrintWidths() const { return FPrintWidths; }
  const std::vector<TTablePage>& Pages() const { return FPages; }
  int PageCount() const { return static_cast<int>(FPages.size()); }

private:
  void AddChannelColumns(int channel);
  std::string TimeTextWithoutSubTime(int row) const;
  std::string WidestStateText() const;
  int MeasuredWidth(int column, const TTextWidthFn& width, bool withPrefix) const;

  TRecording* FRecording = nullptr;
  TFormatSettings FFormat;
  bool FAllChannels = false;
  int FRowCount = 0, FFirstRow = 0, FLastRow = -1;
  std::vector<TColumnKind> FKinds;
  std::vector<int> FChannels;
  std::vector<int> FPrintWidths;
  std::vector<TTablePage> FPages;
};

}  // namespace plova
