#pragma once
// The settings of the measured-value export and the text table it writes.
// TExportParameter holds what the export dialog edits (layout, which rows
// and channels, the target folder) and keeps it in the configuration section
// "ExportParameters". WriteTable streams a recording's table line by line
// into a sink, so a recording of millions of records exports in little
// memory; WriteTableFile writes it safely to a file (temporary file beside
// the target, renamed at the end).
//
// Plain C++ without Qt. The functions run on the calling thread (the UI
// thread or a worker); the recording must not change meanwhile. They set
// the recording's ApplyTimeShift (to whether its X axis is time) and its
// TimeStampHasDate (AlwaysWithDate) for their duration and restore both
// afterwards, also after an error.

#include "base/FormatSettings.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace plova {

class TIniList;
class TRecording;

// FormatSelection values.
enum TExportFormat : int {
  ExportFormatText = 0,    // TAB, no quotation marks, no padding
  ExportFormatCsv = 1,     // list separator, no quotation marks, no padding
  ExportFormatSpaced = 2,  // blank, no quotation marks, optimal width
  ExportFormatTdm = 3,     // the DIAdem pair, not a text table
  ExportFormatUser = 4     // the layout as set
};

// ColWidthSelection values.
enum TExportWidth : int { ExportWidthNone = 0, ExportWidthOptimal = 1, ExportWidthFixed = 2 };

constexpr int kMinExportColWidth = 2, kMaxExportColWidth = 40;

// The list separator of the export: ";" where the decimal separator is ",",
// else ",".
char ExportListSeparator(const TFormatSettings& fs);

struct TExportParameter {
  int ColWidth = 10;
  char QuotationMark = ' ';          // blank: none
  std::string DefaultFileExtension;  // without dot
  bool OnlySelectedCols = false;     // displayed channels only
  bool OnlySelectedRows = false;     // displayed record range only
  bool MeasurementUnit = false;      // a unit line after the header
  bool KeepName = true;              // true: ask for a file name
  int ColWidthSelection = ExportWidthNone;
  int FormatSelection = ExportFormatText;
  std::string FilePath;
  std::string InputFolderPath;
  char Delimiter = ' ';
  bool AlwaysWithDate = false;
  bool DoFolderExport = false;

  // Section "ExportParameters"; missing keys give the defaults above.
  // Characters are kept as their character code. Nothing raises.
  void LoadFromConfig(TIniList& ini);
  void SaveToConfig(TIniList& ini) const;

  // What choosing a format in the dialog sets: quotation, delimiter, width
  // mode and file extension (user-defined keeps the layout as it is).
  void ApplyFormatPreset(int format, const TFormatSettings& fs);
};

// Receives the table's bytes in pieces (Latin-1, lines ended by CR LF).
using TExportSink = std::function<void(std::string_view bytes)>;
// Called now and then with the rows written and the rows in all; answering
// false aborts the export.
using TExportProgress = std::function<bool(int64_t done, int64_t total)>;

// Writes the table of recording with p's layout and fs's number and date
// forms: the header line, the unit line when asked, one line per record.
// Answers false when progress aborted it (the sink then got a part only).
// Raises what the sink raises.
bool WriteTable(TRecording& recording, const TExportParameter& p, const TFormatSettings& fs, const TExportSink& sink,
                const TExportProgress& progress = {});

// WriteTable into path, safely: on an error or an abort the target stays as
// it was and no temporary file is left. Answers false on abort. Raises
// EFileError when the file cannot be written.
bool WriteTableFile(TRecording& recording, const TExportParameter& p, const TFormatSettings& fs,
                    const std::filesystem::path& path, const TExportProgress& progress = {});

}  // namespace plova
