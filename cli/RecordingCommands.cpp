// "plova-cli recording …": look into recording files and copy them the way
// the workstation opens and saves them.
#include "CliCommon.h"
#include "CliRecording.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Texts.h"
#include "recording/Recording.h"
#include "recording/RecordingFileReader.h"
#include "recording/RecordingFileWriter.h"

#include <cstdio>
#include <memory>

namespace plova::cli {

// Every failure names the file and why it was refused: the reader's
// message alone does not say which file.
std::unique_ptr<TRecording> LoadRecordingFile(const std::string& path) {
  // Only EOvraError is wrapped. Any other exception from the reader reaches the caller as it is.
  try {
    return TRecordingFileReader::ReadFile(path);
  } catch (const EOvraError& e) {
    // The message gives the path through the %s placeholder, followed by the reader's own text.
    throw EFileError(Format(CliLead(txt::CannotOpenFile, "File %s can't be opened"), {path}) + ": " + e.what());
  }
}

namespace {

const char* kUsage =
    "usage: plova-cli recording info FILE\n"
    "       plova-cli recording dump FILE\n"
    "       plova-cli recording copy IN OUT\n"
    "       plova-cli recording picture FILE --out F.jpg [--size WxH] [--view NAME]\n"
    "       plova-cli recording export FILE --out PATH [OPTIONS]\n"
    "       plova-cli recording export-folder DIR --out OUTDIR [OPTIONS]\n"
    "  info  prints the recording's parameters and channels as key: value lines\n"
    "  dump  prints the parameters, an empty line and one tab-separated line per\n"
    "        record (index, time stamp, state, sub-time, raw samples; M = no value)\n"
    "  copy  opens IN as the workstation does and saves it as a .cvrf file to OUT\n"
    "  picture  writes the graph of FILE (axes, curves, remarks) as a baseline JPEG\n"
    "        file of W x H pixels (default 1200x800, each 64...16384), showing the\n"
    "        recording's stored view or the saved view NAME\n"
    "  export  writes the measured values of FILE as the workstation's export does:\n"
    "        a text table (ISO-8859-1, CR LF) or, with --format tdm, the DIAdem pair\n"
    "        PATH.tdm and PATH.tdx\n"
    "  export-folder  exports every .cvrf file of DIR to OUTDIR/<name>.txt; a file\n"
    "        that fails gives \"Error exporting <name>.\" and exit 1 after the rest\n"
    "  export options:\n"
    "    --format text|csv|spaced|user|tdm   (default text; tdm not for folders)\n"
    "    --delimiter C|tab|space|list  --quote none|single|double\n"
    "    --width none|optimal|fixed:N  (N 2...40)   the layout of --format user;\n"
    "        fixed:N also sets the minimum field width of the padded formats\n"
    "    --units               a second line with the units\n"
    "    --displayed-channels  only the channels the stored view shows\n"
    "    --displayed-range     only the records of the stored view's time range\n"
    "    --with-date           time stamps always with their date\n";

// A zero time means "not set" and prints as an empty value. Otherwise the result has the form
// "2000-01-02 03:04:05", which fits in buf.
std::string DateText(TDateTime t) {
  if (t == 0) return "";
  TDateTimeParts p = DecodeDateTime(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second);
  return buf;
}

// The no-value marker prints as "M", so that it is not mistaken for a real sample.
std::string Sample(int32_t v) { return v == kVdr3NoValue ? "M" : std::to_string(v); }

void PrintInfo(const TRecording& r) {
  auto b = [](bool v) { return std::string(v ? "1" : "0"); };
  // A recording without a stored version string shows the version the writer would save it with.
  PrintLine("version: " + (r.FileVersion.empty() ? TRecordingFileWriter::Version(r) : r.FileVersion));
  PrintLine("channels: " + std::to_string(r.ChannelCount()));
  PrintLine("records: " + std::to_string(r.RecordCount()));
  PrintLine("source: " + std::to_string(r.RecordingSource));
  PrintLine("sample-rate: " + std::to_string(r.SampleRate));
  PrintLine("has-timestamps: " + b(r.HasTimeStamps()));
  PrintLine("has-states: " + b(r.HasStates()));
  PrintLine("has-subtimes: " + b(r.HasSubTimes()));
  PrintLine("has-minmax: " + b(r.HasMinMaxValues()));
  PrintLine("start-time: " + DateText(r.StartTime));
  PrintLine("stop-time: " + DateText(r.StopTime));
  for (int c = 0; c < r.ChannelCount(); ++c) {
    const auto& ch = r.Channel(c);
    PrintLine("channel " + std::to_string(c) + ":\tname=" + ch.ChannelCaption() + "\tunit=" + ch.MeasureUnit +
              "\tdecimals=" + std::to_string(ch.Decimals) + "\tbits=" + (ch.Has32BitSize ? "32" : "16") +
              "\tdevice-range=" + std::to_string(ch.DeviceLoRange) + ".." + std::to_string(ch.DeviceHiRange));
  }
}

// The time-stamp and state columns are always present and simply stay empty when the recording
// lacks them; sub-times add a column only when present. For example, with neither time stamps nor
// states and one channel, record 0 prints as "0\t\t\t123".
void PrintRecords(const TRecording& r) {
  for (int i = 0; i < r.RecordCount(); ++i) {
    size_t k = static_cast<size_t>(i);
    std::string line = std::to_string(i) + "\t";
    if (r.HasTimeStamps()) line += std::to_string(r.TimeBase->TimeStamps[k]);
    line += "\t";
    if (r.HasStates()) line += std::to_string(r.States->StateValues[k]);
    if (r.HasSubTimes()) line += "\t" + std::to_string(r.TimeBase->SubTime(i));
    for (const auto& ch : r.Channels) {
      line += "\t" + Sample(ch->Values[k]);
      // With min/max values, each channel adds three columns: value, minimum and maximum.
      if (r.HasMinMaxValues()) line += "\t" + Sample(ch->MinValues[k]) + "\t" + Sample(ch->MaxValues[k]);
    }
    PrintLine(line);
  }
}

int RunRecording(TCliContext& ctx, std::vector<std::string>& args) {
  if (args.empty()) throw EUsageError("expected info, dump or copy");
  const std::string& cmd = args[0];
  // dump prints the info lines as well, separated from the records by an empty line.
  if (cmd == "info" || cmd == "dump") {
    // Exactly one FILE is accepted: args[0] is the subcommand word and args[1] is the file.
    if (args.size() != 2) throw EUsageError("expected one FILE");
    auto r = LoadRecordingFile(args[1]);
    PrintInfo(*r);
    if (cmd == "dump") {
      PrintLine("");
      PrintRecords(*r);
    }
    return ExitOk;
  }
  if (cmd == "copy") {
    if (args.size() != 3) throw EUsageError("expected IN and OUT");
    auto r = LoadRecordingFile(args[1]);
    // Saving goes through the same writer the workstation uses, whatever the input file's own
    // format.
    TRecordingFileWriter::Save(*r, args[2]);
    return ExitOk;
  }
  // The full args, including the subcommand word, are handed on, because those parsers skip
  // args[0].
  if (cmd == "picture") return RunPicture(ctx, args);
  if (cmd == "export" || cmd == "export-folder") return RunExport(ctx, args);
  throw EUsageError("unknown subcommand \"" + FromUtf8(cmd) + "\"");
}

} // namespace

void RegisterRecordingCommands() {
  CommandGroups().push_back({"recording", "show, dump, copy and export recording files", kUsage, RunRecording});
}

} // namespace plova::cli
