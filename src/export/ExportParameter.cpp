/*
 * Writes a recording's table as delimited or padded text and keeps the export settings in the
 * configuration. WriteTable sets the recording's reading flags through TExportReadingScope and
 * builds its own TTableView. It derives a TLineLayout from the view and the settings, then appends
 * the header line, the optional unit line and one line per row into a buffer that goes to the sink
 * in pieces of about 64 KiB. WriteTableFile sends those pieces to a TSafeFileWriter and commits it
 * only when WriteTable finished. LoadFromConfig, SaveToConfig and ApplyFormatPreset fill or store
 * the same TExportParameter fields.
 */
#include "export/ExportParameter.h"

#include "base/IniList.h"
#include "base/SafeFile.h"
#include "export/TableView.h"
#include "recording/Recording.h"

#include <algorithm>

namespace plova {

namespace {

constexpr const char* kSection = "ExportParameters";
// The buffer is handed on once a line takes it to or past this size, so it can exceed it by up to
// one line. The reserve in WriteTable adds room for that line.
constexpr size_t kFlushBytes = 64 * 1024;
// Progress is reported only every this many rows, so the callback costs little on millions of
// rows.
constexpr int64_t kProgressRows = 4096;
constexpr std::string_view kLineEnd = "\r\n";

// Sets what the export reads the recording with and restores it on leaving:
// values through the channels' time shifts while the X axis is time, and
// time stamps with their date when the settings ask for it.
class TExportReadingScope {
public:
  // The old ApplyTimeShift is captured before it is overwritten. FHasDate is recorded only when a
  // time base exists; otherwise it stays false and the destructor leaves the time base alone.
  TExportReadingScope(TRecording& r, bool alwaysWithDate) : FRecording(r), FApplyTimeShift(r.ApplyTimeShift) {
    r.ApplyTimeShift = r.XAxisIndex == -1;
    if (r.TimeBase) {
      FHasDate = r.TimeBase->TimeStampHasDate;
      // A date is only added, never removed: with alwaysWithDate false a stamp without date keeps
      // none. With it true the flag is set for the export and restored to false afterwards.
      if (!FHasDate) r.TimeBase->TimeStampHasDate = alwaysWithDate;
    }
  }
  // Runs on a normal return, an abort and an exception alike, so the recording always gets its
  // flags back.
  ~TExportReadingScope() {
    FRecording.ApplyTimeShift = FApplyTimeShift;
    if (FRecording.TimeBase) FRecording.TimeBase->TimeStampHasDate = FHasDate;
  }
  // A copy would restore the flags a second time.
  TExportReadingScope(const TExportReadingScope&) = delete;
  TExportReadingScope& operator=(const TExportReadingScope&) = delete;

private:
  TRecording& FRecording;
  bool FApplyTimeShift;
  bool FHasDate = false;
};

// The layout of one line: each column's field width (0: no padding), the
// quotation mark (blank: none) and the delimiter.
struct TLineLayout {
  std::vector<int> Widths;
  char Quote = ' ';
  char Delimiter = ' ';
};

// Padding goes on the left, so cells are right-aligned, and is measured on the bare text without
// quotes or doubled quotes. A text longer than width is not cut. Example: "12", width 5, quote '"'
// gives three blanks then "12" in quotes. With quote '"' the text a"b becomes "a""b".
void AppendCell(std::string& line, const std::string& text, int width, char quote) {
  if (static_cast<int>(text.size()) < width) line.append(static_cast<size_t>(width) - text.size(), ' ');
  if (quote == ' ') {
    line += text;
    return;
  }
  line += quote;
  for (char c : text) {
    if (c == quote) line += quote;
    line += c;
  }
  line += quote;
}

// The delimiter goes between columns, never after the last. With no columns a line is only CR LF.
template <class CellFn> void AppendLine(std::string& out, const TLineLayout& layout, CellFn cell) {
  const int n = static_cast<int>(layout.Widths.size());
  for (int c = 0; c < n; ++c) {
    if (c > 0) out += layout.Delimiter;
    AppendCell(out, cell(c), layout.Widths[static_cast<size_t>(c)], layout.Quote);
  }
  out += kLineEnd;
}

// With ExportWidthNone no column is padded. Any other width mode uses ColWidth as a minimum over
// the view's computed width. Example: ColWidth 10 with CharWidth 7 gives 10, and with CharWidth 19
// gives 19.
TLineLayout MakeLayout(const TTableView& view, const TExportParameter& p) {
  TLineLayout layout;
  layout.Quote = p.QuotationMark;
  layout.Delimiter = p.Delimiter;
  for (int c = 0; c < view.ColumnCount(); ++c)
    layout.Widths.push_back(p.ColWidthSelection == ExportWidthNone ? 0 : std::max(view.CharWidth(c), p.ColWidth));
  return layout;
}

}  // namespace

char ExportListSeparator(const TFormatSettings& fs) { return fs.DecimalSeparator == ',' ? ';' : ','; }

// Resetting first makes a missing section or key yield the defaults rather than earlier values.
void TExportParameter::LoadFromConfig(TIniList& ini) {
  *this = TExportParameter{};
  if (!ini.HasSection(kSection)) return;
  ini.SelectSection(kSection);
  ColWidth = static_cast<int>(ini.GetInt("ColWidth", 10));
  QuotationMark = static_cast<char>(ini.GetInt("QuotationMark", ' '));
  DefaultFileExtension = ini.GetString("DefaultFileExtension", "");
  OnlySelectedCols = ini.GetInt("OnlySelectedCols", 0) != 0;
  OnlySelectedRows = ini.GetInt("OnlySelectedRows", 0) != 0;
  MeasurementUnit = ini.GetInt("MeasurementUnit", 0) != 0;
  KeepName = ini.GetInt("KeepName", 1) != 0;
  ColWidthSelection = static_cast<int>(ini.GetInt("ColWidthSelection", ExportWidthNone));
  FormatSelection = static_cast<int>(ini.GetInt("FormatSelection", ExportFormatText));
  FilePath = ini.GetString("FilePath", "");
  InputFolderPath = ini.GetString("InputFolderPath", "");
  Delimiter = static_cast<char>(ini.GetInt("Delimiter", ' '));
  AlwaysWithDate = ini.GetInt("AlwaysWithDate", 0) != 0;
  DoFolderExport = ini.GetInt("DoFolderExport", 0) != 0;
}

void TExportParameter::SaveToConfig(TIniList& ini) const {
  ini.SelectSection(kSection);
  ini.SetInt("ColWidth", ColWidth);
  // Casting through unsigned char stores characters above 127 as 128..255 instead of negative
  // numbers. LoadFromConfig casts them back to char.
  ini.SetInt("QuotationMark", static_cast<unsigned char>(QuotationMark));
  ini.SetString("DefaultFileExtension", DefaultFileExtension);
  ini.SetInt("OnlySelectedCols", OnlySelectedCols);
  ini.SetInt("OnlySelectedRows", OnlySelectedRows);
  ini.SetInt("MeasurementUnit", MeasurementUnit);
  ini.SetInt("KeepName", KeepName);
  ini.SetInt("ColWidthSelection", ColWidthSelection);
  ini.SetInt("FormatSelection", FormatSelection);
  ini.SetString("FilePath", FilePath);
  ini.SetString("InputFolderPath", InputFolderPath);
  ini.SetInt("Delimiter", static_cast<unsigned char>(Delimiter));
  ini.SetInt("AlwaysWithDate", AlwaysWithDate);
  ini.SetInt("DoFolderExport", DoFolderExport);
}

// FormatSelection is always set. Text, CSV and spaced reset quote, delimiter, width mode and
// extension; TDM sets the extension only. User-defined and unknown values keep the layout.
// Example: CSV under a decimal comma gets ';' as delimiter.
void TExportParameter::ApplyFormatPreset(int format, const TFormatSettings& fs) {
  FormatSelection = format;
  auto layout = [&](char delimiter, int width, const char* extension) {
    QuotationMark = ' ';
    Delimiter = delimiter;
    ColWidthSelection = width;
    DefaultFileExtension = extension;
  };
  switch (format) {
  case ExportFormatText: layout('\t', ExportWidthNone, "txt"); break;
  case ExportFormatCsv: layout(ExportListSeparator(fs), ExportWidthNone, "csv"); break;
  case ExportFormatSpaced: layout(' ', ExportWidthOptimal, "prn"); break;
  case ExportFormatTdm: DefaultFileExtension = "tdm"; break;
  default: break;
  }
}

bool WriteTable(TRecording& recording, const TExportParameter& p, const TFormatSettings& fs, const TExportSink& sink,
                const TExportProgress& progress) {
  // The scope is built before the view, so the layout widths and cell texts already see the
  // export's time-shift and date settings.
  TExportReadingScope scope(recording, p.AlwaysWithDate);
  TTableView view;
  view.SetFormatSettings(fs);
  view.SetRecording(&recording);
  // This must follow SetRecording, which resets the view to visible channels only. With false the
  // call returns at once.
  view.SetAllChannels(!p.OnlySelectedCols);
  const TLineLayout layout = MakeLayout(view, p);

  // An empty recording gives last = -1 and total 0: only the header and unit lines are written.
  int64_t first = 0, last = view.RowCount() - 1;
  if (p.OnlySelectedRows) {
    // The visible range is clamped to the table. Example: visible rows 100..199 of 1000 give total
    // 100.
    first = std::max<int64_t>(view.FirstRow(), 0);
    last = std::min<int64_t>(view.LastRow(), last);
  }
  const int64_t total = std::max<int64_t>(last - first + 1, 0);

  std::string buffer;
  buffer.reserve(kFlushBytes + 4096);
  AppendLine(buffer, layout, [&](int c) { return view.ColumnHeader(c); });
  if (p.MeasurementUnit) AppendLine(buffer, layout, [&](int c) { return view.ColumnUnit(c); });
  for (int64_t row = first; row <= last; ++row) {
    AppendLine(buffer, layout, [&](int c) { return view.CellText(static_cast<int>(row), c); });
    if (buffer.size() >= kFlushBytes) {
      sink(buffer);
      buffer.clear();
    }
    const int64_t done = row - first + 1;
    // done counts the rows written so far. On abort the rows buffered since the last flush never
    // reach the sink.
    if (progress && done % kProgressRows == 0 && !progress(done, total)) return false;
  }
  // This piece can be empty when the last row has just caused a flush.
  sink(buffer);
  // A false from the final report also answers false, although the sink has then received every
  // byte.
  return !progress || progress(total, total);
}

bool WriteTableFile(TRecording& recording, const TExportParameter& p, const TFormatSettings& fs,
                    const std::filesystem::path& path, const TExportProgress& progress) {
  // Commit is reached only after WriteTable finished. An abort or an exception leaves this
  // function without calling it.
  TSafeFileWriter file(path);
  if (!WriteTable(
          recording, p, fs, [&](std::string_view bytes) { file.Write(bytes); }, progress))
    return false;
  file.Commit();
  return true;
}

}  // namespace plova
