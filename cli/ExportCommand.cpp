// "plova-cli recording export" and "recording export-folder": the measured
// values of recordings as the workstation's File > Export writes them (text
// tables, or the DIAdem pair for a single recording), with the settings of
// the export dialog given as options.
#include "CliRecording.h"

#include "export/DiademFileExporter.h"
#include "export/ExportParameter.h"
#include "recording/Recording.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace plova::cli {

namespace {

namespace fs = std::filesystem;

// The std::optional members tell "not given" apart from a chosen value. Settings uses this to fall
// back to its own defaults for the user format only.
struct TExportArgs {
  std::string Input, Out;
  bool HaveInput = false;
  int Format = ExportFormatText;
  std::optional<char> Delimiter, Quote;
  std::optional<int> WidthMode;
  std::optional<int> FixedWidth;
  bool Units = false, DisplayedChannels = false, DisplayedRange = false, WithDate = false;
};

int ParseFormat(const std::string& v) {
  if (v == "text") return ExportFormatText;
  if (v == "csv") return ExportFormatCsv;
  if (v == "spaced") return ExportFormatSpaced;
  if (v == "user") return ExportFormatUser;
  if (v == "tdm") return ExportFormatTdm;
  throw EUsageError("bad --format \"" + FromUtf8(v) + "\" (text, csv, spaced, user or tdm)");
}

// "list" takes the list separator from the format settings. Any other word must be one character
// once converted by FromUtf8; the length is checked on the converted text, not on the raw
// argument.
char ParseDelimiter(const std::string& v, const TFormatSettings& fs) {
  if (v == "tab") return '\t';
  if (v == "space") return ' ';
  if (v == "list") return ExportListSeparator(fs);
  const std::string c = FromUtf8(v);
  if (c.size() != 1) throw EUsageError("bad --delimiter \"" + c + "\" (one character, tab, space or list)");
  return c[0];
}

char ParseQuote(const std::string& v) {
  // "none" becomes a space, the same value Settings uses when --quote is absent.
  if (v == "none") return ' ';
  if (v == "single") return '\'';
  if (v == "double") return '"';
  throw EUsageError("bad --quote \"" + FromUtf8(v) + "\" (none, single or double)");
}

// "none", "optimal" or "fixed:N" with N in 2…40.
void ParseWidth(const std::string& v, TExportArgs& a) {
  static const std::string kFixed = "fixed:";
  if (v == "none") {
    a.WidthMode = ExportWidthNone;
    return;
  }
  if (v == "optimal") {
    a.WidthMode = ExportWidthOptimal;
    return;
  }
  // rfind(kFixed, 0) == 0 is a prefix test, so "xfixed:5" gives an empty n and is rejected.
  const std::string n = v.rfind(kFixed, 0) == 0 ? v.substr(kFixed.size()) : std::string();
  // The two-digit cap runs before stoi, so it cannot overflow. For example, "fixed:7" passes,
  // while "fixed:41" fails the upper bound and "fixed:100" fails the length.
  if (n.empty() || n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(n) < kMinExportColWidth || std::stoi(n) > kMaxExportColWidth)
    throw EUsageError("bad --width \"" + FromUtf8(v) + "\" (none, optimal or fixed:N with N 2...40)");
  a.WidthMode = ExportWidthFixed;
  a.FixedWidth = std::stoi(n);
}

// A switch without value; answers whether a was one.
bool ParseSwitch(const std::string& a, TExportArgs& p) {
  if (a == "--units")
    p.Units = true;
  else if (a == "--displayed-channels")
    p.DisplayedChannels = true;
  else if (a == "--displayed-range")
    p.DisplayedRange = true;
  else if (a == "--with-date")
    p.WithDate = true;
  else
    return false;
  return true;
}

// Starts at index 1 because args[0] is the subcommand word ("export" or "export-folder"). Options
// and the one positional argument may come in any order, and a repeated option keeps its last
// value. A lone "-" counts as the input, not as an option.
TExportArgs Parse(const std::vector<std::string>& args, const TFormatSettings& fs, const std::string& what) {
  TExportArgs p;
  bool haveOut = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (IsOption(a, "--out")) {
      p.Out = OptionValue(args, i, "--out");
      haveOut = true;
    } else if (IsOption(a, "--format")) {
      p.Format = ParseFormat(OptionValue(args, i, "--format"));
    } else if (IsOption(a, "--delimiter")) {
      p.Delimiter = ParseDelimiter(OptionValue(args, i, "--delimiter"), fs);
    } else if (IsOption(a, "--quote")) {
      p.Quote = ParseQuote(OptionValue(args, i, "--quote"));
    } else if (IsOption(a, "--width")) {
      ParseWidth(OptionValue(args, i, "--width"), p);
    } else if (ParseSwitch(a, p)) {
    } else if (a.size() > 1 && a[0] == '-') {
      throw EUsageError("unknown option \"" + FromUtf8(a) + "\"");
    } else if (!p.HaveInput) {
      p.Input = a;
      p.HaveInput = true;
    } else {
      throw EUsageError("expected one " + what);
    }
  }
  if (!p.HaveInput) throw EUsageError("expected one " + what);
  // Both conditions are checked, so "--out" followed by an empty argument is refused as well.
  if (!haveOut || p.Out.empty()) throw EUsageError("export needs --out");
  return p;
}

// The dialog's settings for these options: the format's presets, the
// user-defined layout, and a fixed width that also widens the presets.
TExportParameter Settings(const TExportArgs& a, const TFormatSettings& fs) {
  // The preset goes first, and the lines below override it.
  TExportParameter p;
  p.ApplyFormatPreset(a.Format, fs);
  // Delimiter, quote and width mode take effect for the user format only. For example, "--format
  // csv --delimiter ;" keeps the CSV preset's delimiter.
  if (a.Format == ExportFormatUser) {
    p.Delimiter = a.Delimiter.value_or(' ');
    p.QuotationMark = a.Quote.value_or(' ');
    p.ColWidthSelection = a.WidthMode.value_or(ExportWidthNone);
  }
  // Applied for every format, so fixed:N also sets the field width of the presets.
  if (a.FixedWidth) p.ColWidth = *a.FixedWidth;
  p.MeasurementUnit = a.Units;
  p.OnlySelectedCols = a.DisplayedChannels;
  p.OnlySelectedRows = a.DisplayedRange;
  p.AlwaysWithDate = a.WithDate;
  return p;
}

void ExportOne(TRecording& r, const TExportParameter& p, const TFormatSettings& fs, const fs::path& out) {
  // The DIAdem pair: path's extension becomes ".tdm" and ".tdx".
  if (p.FormatSelection == ExportFormatTdm)
    WriteDiademPair(r, p, out);
  else
    WriteTableFile(r, p, fs, out);
}

// The files of dir ending in ".cvrf" in any letter case, in name order.
std::vector<fs::path> RecordingFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  // The error_code form of the iterator does not throw. The loop stops at the first error, and the
  // throw after the loop reports that error.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // The directory check keeps out a subfolder whose name ends in ".cvrf".
    if (ext == ".cvrf" && !it->is_directory()) files.push_back(it->path());
  }
  if (ec) throw EFileError("Cannot read the folder \"" + dir.string() + "\": " + ec.message());
  // The sort compares filename bytes, so upper case comes before lower case: "B.cvrf" sorts ahead
  // of "a.cvrf".
  std::sort(files.begin(), files.end(),
            [](const fs::path& x, const fs::path& y) { return x.filename().string() < y.filename().string(); });
  return files;
}

int RunExportFile(TCliContext& ctx, std::vector<std::string>& args) {
  // Arguments are parsed before any file is read, so a usage error never depends on the input
  // file.
  const TExportArgs a = Parse(args, ctx.Format, "FILE");
  const TExportParameter p = Settings(a, ctx.Format);
  auto r = LoadRecordingFile(a.Input);
  ExportOne(*r, p, ctx.Format, a.Out);
  return ExitOk;
}

int RunExportFolder(TCliContext& ctx, std::vector<std::string>& args) {
  const TExportArgs a = Parse(args, ctx.Format, "DIR");
  // Refused because the loop below writes text tables only, each to a name ending in ".txt".
  if (a.Format == ExportFormatTdm) throw EUsageError("--format tdm does not apply to folder exports");
  TExportParameter p = Settings(a, ctx.Format);
  // Setting this flag is the difference between the folder export's parameter set and the
  // single-file one.
  p.DoFolderExport = true;
  std::error_code ec;
  // The output folder is checked before the input folder, and neither is created.
  if (!fs::is_directory(a.Out, ec)) throw EFileError("The export folder \"" + a.Out + "\" does not exist");
  if (!fs::is_directory(a.Input, ec)) throw EFileError("The folder \"" + a.Input + "\" does not exist");
  bool failed = false;
  for (const fs::path& file : RecordingFiles(a.Input)) {
    const std::string base = file.stem().string();
    try {
      auto r = LoadRecordingFile(file.string());
      // Each output is named after the input's stem: "run1.cvrf" becomes OUTDIR/run1.txt.
      WriteTableFile(*r, p, ctx.Format, fs::path(a.Out) / (base + ".txt"));
    } catch (const std::exception&) {
      // The run goes on: one line per failed file, and the exit code says so.
      PrintError("Error exporting " + FromUtf8(base) + ".");
      failed = true;
    }
  }
  // Exit 1: the run was done, but not for every file.
  return failed ? ExitDevice : ExitOk;
}

}  // namespace

int RunExport(TCliContext& ctx, std::vector<std::string>& args) {
  // args[0] is always present here because RunRecording has already rejected an empty argument
  // list.
  return args[0] == "export-folder" ? RunExportFolder(ctx, args) : RunExportFile(ctx, args);
}

}  // namespace plova::cli
