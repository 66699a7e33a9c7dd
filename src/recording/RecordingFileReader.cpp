/*
 * Builds a TRecording from a stream holding a ".cvrf" file, in one pass. TReadPass checks the
 * 80-byte header, hands the stream to an XML reader for the version and the parameter elements,
 * skips to the 0x1A separator and reads the binary sample block. The general parameters fix the
 * recording's shape through SetShape before any element or sample is stored. The declared sizes
 * are checked against the bytes left in the stream, first as a lower bound and then exactly. Run's
 * steps must run in their order, because each one continues from the stream position the previous
 * one left. ReadFile opens a path, rejects folders and records the path on the result.
 */
#include "recording/RecordingFileReader.h"

#include "base/Errors.h"
#include "base/Texts.h"
#include "base/XmlStream.h"
#include "recording/Recording.h"
#include "recording/RecordingFileLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>

namespace plova {

namespace {

const char kReadError[] = "Stream-Lesefehler";

[[noreturn]] void Corrupt(const std::string& what) { throw EFileError("Corrupt recording file: " + what); }

// A string attribute: present (even empty) gives its value, missing the default.
std::string Str(const TXmlReader& r, const char* name, const std::string& def = "") {
  return r.HasAttr(name) ? XmlUnescape(r.GetRaw(name)) : def;
}

// Clamps the 64-bit attribute into int, so 5000000000 gives 2147483647 instead of a wrapped value.
int Int(const TXmlReader& r, const char* name, int def) {
  return static_cast<int>(std::clamp<int64_t>(r.GetInt(name, def), INT32_MIN, INT32_MAX));
}

// Nothing is read for zero bytes. A short read throws EXmlError with kReadError.
void ReadExact(std::istream& in, void* dst, size_t bytes) {
  if (bytes == 0) return;
  in.read(static_cast<char*>(dst), static_cast<std::streamsize>(bytes));
  if (static_cast<size_t>(in.gcount()) != bytes) throw EXmlError(kReadError);
}

// A sample array takes 16-bit entries in the file's own form, so both
// widths are one block read straight into the array.
void ReadSamples(std::istream& in, TSampleArray& a, size_t n, bool wide) {
  // Wide samples take n * 4 bytes and narrow ones n * 2, read straight into the n entries the
  // array hands out.
  if (wide)
    ReadExact(in, a.OverwriteWide(n), n * 4);
  else
    ReadExact(in, a.OverwriteNarrow(n), n * 2);
}

// 16-bit sub-times are unsigned (0…65535): they need 32-bit entries.
void ReadSubTimes(std::istream& in, TSampleArray& a, size_t n, bool wide) {
  // Stored as uint16 and widened into 32-bit entries, so 0xFFFF becomes 65535 instead of -1.
  if (wide) return ReadSamples(in, a, n, true);
  std::vector<uint16_t> file(n);
  ReadExact(in, file.data(), n * 2);
  int32_t* values = a.OverwriteWide(n);
  std::copy(file.begin(), file.end(), values);
}

// Bytes of the binary block of a recording of that shape with wideChannels
// 32-bit channels (the others 16-bit).
int64_t BinarySize(const TRecordingShape& s, int wideChannels, bool subTimeWide) {
  int64_t perRecord = 0;
  if (s.HasTimeStamps) perRecord += 4;
  if (s.HasStates) perRecord += 2;
  if (s.HasSubTimes) perRecord += subTimeWide ? 4 : 2;
  perRecord += (s.HasMinMaxValues ? 3 : 1) * (2 * s.ChannelCount + 2 * wideChannels);
  return perRecord * s.RecordCount;
}

// Each missing attribute falls back to its default. ColorIndex wraps into 0..9, so -3 becomes 7
// and 23 becomes 3, and a Style outside 0..2 becomes 0.
void ReadSensor(const TXmlReader& x, TRecordingSensorWrapper& ch) {
  ch.DeviceName = Str(x, "DeviceName", "Unknown");
  ch.Has32BitSize = x.GetBool("Has32BitSize", false);
  ch.Decimals = std::clamp(Int(x, "Decimals", 0), 0, 8);
  ch.DeviceLoRange = Int(x, "DeviceLoRange", 0);
  ch.DeviceHiRange = Int(x, "DeviceHiRange", 100);
  ch.SetCurrentRange(Int(x, "CurrentLoRange", ch.DeviceLoRange), Int(x, "CurrentHiRange", ch.DeviceHiRange));
  ch.FullLoRange = Int(x, "FullLoRange", ch.DeviceLoRange);
  ch.FullHiRange = Int(x, "FullHiRange", ch.DeviceHiRange);
  int style = Int(x, "Style", 0);
  ch.Style = (style < 0 || style > 2) ? 0 : style;
  ch.ColorIndex = ((Int(x, "ColorIndex", 0) % 10) + 10) % 10;
  ch.Comment = Str(x, "Comment");
  ch.ShowMinMax = x.GetBool("ShowMinMax", false);
  ch.Visible = x.GetBool("Visible", true);
  ch.MeasureUnit = Str(x, "MeasureUnit");
  ch.CustomName = Str(x, "CustomName");
  ch.SetTimeShiftRaw(Int(x, "TimeShift", 0));
  ch.NoOriginalSensor = x.GetBool("NoOriginalSensor", false);
}

// BoxWidth defaults to 50. Anchors are checked against the loaded recording in ReadElements after
// all elements are read.
void ReadRemark(const TXmlReader& x, TRemarkData& r) {
  r.RemarkId = Int(x, "RemarkId", 0);
  r.Visible = x.GetBool("Visible", true);
  r.XAxisIndex = Int(x, "XAxisIndex", 0);
  r.XPosition = Int(x, "XPosition", 0);
  r.YPosition = Int(x, "YPosition", 0);
  r.Comment = Str(x, "Comment");
  r.FontColor = Int(x, "FontColor", 0);
  r.FontSize = Int(x, "FontSize", 0);
  r.IsBold = x.GetBool("IsBold", false);
  r.IsItalic = x.GetBool("IsItalic", false);
  r.IsUnderlined = x.GetBool("IsUnderlined", false);
  r.IsAnchored = x.GetBool("IsAnchored", false);
  r.AnchorIndex = Int(x, "AnchorIndex", 0);
  r.AnchorChannel = Int(x, "AnchorChannel", 0);
  r.BoxWidth = Int(x, "BoxWidth", 50);
}

// One pass over one stream: the XML reader, the recording being filled and
// what the general parameters said.
class TReadPass {
public:
  // The pass owns the new recording until Run hands it to the caller.
  explicit TReadPass(std::istream& in) : FIn(in), FRec(std::make_unique<TRecording>()) {}

  std::unique_ptr<TRecording> Run() {
    // Measured first, while the stream is still at its starting position. Every later size check
    // compares against this end.
    FEnd = StreamEnd();
    CheckHeader();
    FXml.RedirectInput(FIn);
    ReadVersion();
    ReadGeneralParameters();
    ReadElements();
    SkipToBinaryBlock();
    ReadBinaryBlock();
    auto& r = *FRec;
    // The view range comes from the Time element. A recording with channel names counts as unsaved
    // after loading.
    r.SetViewRange(r.TimeBase->LoRange, r.TimeBase->HiRange);
    r.IsSaved = !r.HasChannelNames;
    return std::move(FRec);
  }

private:
  // Seeks to the end and back to the starting position, so the header is read from where the
  // caller left the stream. A stream that cannot report positions (tellg gives -1) is rejected.
  int64_t StreamEnd() {
    auto here = FIn.tellg();
    FIn.seekg(0, std::ios::end);
    auto end = FIn.tellg();
    FIn.seekg(here);
    if (here < 0 || end < 0 || !FIn) throw EFileError("The recording stream cannot tell its size");
    return static_cast<int64_t>(end);
  }

  int64_t BytesLeft() { return FEnd - static_cast<int64_t>(FIn.tellg()); }

  // Separate messages tell a stream shorter than 80 bytes apart from one whose first 40 bytes
  // differ from the expected header.
  void CheckHeader() {
    char head[cvrf::kHeaderSize] = {};
    FIn.read(head, cvrf::kHeaderSize);
    if (static_cast<size_t>(FIn.gcount()) != cvrf::kHeaderSize)
      throw EFileError("Unknown File: not a recording file (shorter than the 80-byte header)");
    if (std::memcmp(head, cvrf::Header().data(), cvrf::kHeaderCompared) != 0)
      throw EFileError("Unknown File: not a recording file (unknown start bytes)");
  }

  // FindTag moves to the root element. A version other than the three accepted ones is rejected,
  // with txt::FileVersionIncompatible as the text for the user.
  void ReadVersion() {
    FXml.FindTag("CorvaneRecording");
    std::string version = FXml.GetRaw("RecordingVersion");
    if (!cvrf::IsAcceptedVersion(version))
      throw EFileError("Unsupported file version \"" + version + "\"", txt::FileVersionIncompatible);
    FRec->FileVersion = version;
  }

  void ReadGeneralParameters() {
    auto& x = FXml;
    auto& r = *FRec;
    x.FindTag("RecordingParameters");
    if (x.TagKind() != TXmlTagKind::Open) Corrupt("no parameters");
    x.NextTag();
    if (x.TagName() != "GeneralParameters" || x.TagKind() != TXmlTagKind::Empty)
      throw EFileError("Invalid first element in RecordingParameters");
    // Kept as 64-bit so that huge or negative counts are range-checked before narrowing. With
    // sub-times, ChannelCount="5" means 4 data channels, which must lie in 1..kMaxChannels.
    FFileChannels = x.GetInt("ChannelCount", 0);
    TRecordingShape shape;
    shape.HasMinMaxValues = x.GetBool("HasMinMaxValues", false);
    shape.HasStates = x.GetBool("HasStates", false);
    shape.HasTimeStamps = x.GetBool("HasTimeStamps", false);
    shape.HasSubTimes = x.GetBool("HasSubTimes", false);
    int64_t records = x.GetInt("RecordCount", 0);
    r.RecordingSource = Int(x, "RecordingSource", 0);
    r.PreTriggerCount = Int(x, "PreTriggerCount", 0);
    r.SampleRate = Int(x, "SampleRate", 0);
    r.SensorId = Str(x, "SensorId");
    // Zero records gets its own message. Negative counts, or counts above INT32_MAX, are
    // corruption, as are sub-times without time stamps.
    if (records == 0) throw EFileError("Illegal RecordSize 0");
    if (records < 0 || records > INT32_MAX) Corrupt("record count " + std::to_string(records));
    if (shape.HasSubTimes && !shape.HasTimeStamps) Corrupt("sub-times without time stamps");
    // The file counts the sub-time channel among its channels.
    const int sub = shape.HasSubTimes ? 1 : 0;
    if (FFileChannels - sub < 1 || FFileChannels - sub > kMaxChannels)
      Corrupt("channel count " + std::to_string(FFileChannels));
    shape.ChannelCount = static_cast<int>(FFileChannels) - sub;
    shape.RecordCount = static_cast<int>(records);
    // Nothing is allocated before the samples could possibly be in the
    // stream: every sample takes at least two bytes.
    if (BinarySize(shape, 0, false) > BytesLeft()) Corrupt("more samples declared than the file holds");
    r.SetShape(shape);
    // Taken after SetShape, which is where the sub-time channel is created.
    FSubTimes = r.HasSubTimes() ? r.TimeBase->SubTimes.get() : nullptr;
  }

  // The channel a "Sensor" element describes: with sub-times, sensor 0 is
  // the sub-time channel and sensor n channel n - 1.
  TRecordingSensorWrapper* ChannelOfSensor(int64_t n) {
    // A missing SensorNumber (-1), or one at or above the file's count, gives nullptr, and that
    // Sensor element is skipped.
    if (n < 0 || n >= FFileChannels) return nullptr;
    if (FSubTimes) return n == 0 ? FSubTimes : FRec->Channels[static_cast<size_t>(n - 1)].get();
    return FRec->Channels[static_cast<size_t>(n)].get();
  }

  void ReadElements() {
    auto& x = FXml;
    for (;;) {
      // Close tags of other elements and unknown tags are skipped, so element order inside
      // RecordingParameters does not matter.
      x.NextTag();
      if (x.TagKind() == TXmlTagKind::Close) {
        if (x.TagName() == "RecordingParameters") break;
        continue;
      }
      ReadElement(x.TagName());
    }
    auto& r = *FRec;
    // Anchors outside the loaded records or data channels are dropped instead of failing the load.
    // For example, with 1000 records, AnchorIndex 1000 is unanchored.
    for (auto& remark : r.Remarks)
      if (remark.IsAnchored && (remark.AnchorIndex < 0 || remark.AnchorIndex >= r.RecordCount() ||
                                remark.AnchorChannel < 0 || remark.AnchorChannel >= r.ChannelCount()))
        remark.IsAnchored = false;
    r.NormalizeAxes();
    r.TakeChannelNamesFromComment(false);
  }

  void ReadElement(const std::string& tag) {
    auto& x = FXml;
    auto& r = *FRec;
    if (tag == "SnapshotCamera") {
      r.SnapshotCamera().ReadXml(x);
    } else if (tag == "Descriptions") {
      r.Comment = Str(x, "Comment");
      r.Description = Str(x, "Description");
      r.DeviceRecordingName = Str(x, "DeviceRecordingName");
      r.DeviceRecordingNumber = Int(x, "DeviceRecordingNumber", 0);
      r.RecordingType = Int(x, "RecordingType", 0);
      r.SimpleCurvMode = Int(x, "SimpleCurvMode", 0);
      r.StartTime = x.GetDateTime("StartTime", 0);
      r.StopTime = x.GetDateTime("StopTime", 0);
    } else if (tag == "OutputParameters") {
      // The value keeps its low 32 bits, so a mask written as -2147483648 comes back as
      // 0x80000000.
      r.LeftYAxis = static_cast<uint32_t>(x.GetInt("LeftYAxis", 0));
      r.RightYAxis = static_cast<uint32_t>(x.GetInt("RightYAxis", 0));
      r.ShowTableMinMax = Int(x, "ShowTableMinMax", 0);
      r.XAxisIndex = Int(x, "XAxisIndex", -1);
    } else if (tag == "TriggerData") {
      r.TriggerState = Int(x, "TriggerState", 0);
      r.TriggerTime = x.GetDateTime("TriggerTime", 0);
    } else if (tag == "Time") {
      r.TimeBase->LoRange = Int(x, "LoRange", 0);
      r.TimeBase->HiRange = Int(x, "HiRange", 100);
      if (r.HasTimeStamps()) r.TimeBase->TimeStampHasDate = x.GetBool("TimeStampHasDate", false);
    } else if (tag == "State") {
      if (r.States) r.States->StateCodeId = Int(x, "StateCodeId", 0);  // ignored without states
    } else if (tag == "Sensor") {
      if (auto* ch = ChannelOfSensor(x.GetInt("SensorNumber", -1))) ReadSensor(x, *ch);
    } else if (tag == "RemarkDataCount") {
      // Clamped to 0..kMaxRemarks. A repeated count element discards the remarks read so far.
      // RemarkData before any count, or beyond it, is ignored.
      FRemarkCount = std::clamp(Int(x, "RemarkCount", 0), 0, kMaxRemarks);
      r.Remarks.assign(static_cast<size_t>(FRemarkCount), TRemarkData());
      FRemarksRead = 0;
    } else if (tag == "RemarkData") {
      if (FRemarksRead < FRemarkCount) {
        auto& remark = r.Remarks[static_cast<size_t>(FRemarksRead++)];
        ReadRemark(x, remark);
        r.LastRemarkId = std::max(r.LastRemarkId, remark.RemarkId);
      }
    } else if (tag == "InfoString") {
      // A negative count reads nothing. A later InfoString element replaces an earlier one's
      // strings.
      int count = std::max(Int(x, "InfoStringCount", 0), 0);
      r.InfoStrings.clear();
      for (int i = 0; i < count; ++i) {
        std::string name = "InfoString" + std::to_string(i);
        if (!x.HasAttr(name)) break;  // never more entries than the element holds
        r.InfoStrings.push_back(Str(x, name.c_str()));
      }
    }
  }

  void SkipToBinaryBlock() {
    auto& x = FXml;
    while (!(x.TagKind() == TXmlTagKind::Close && x.TagName() == "CorvaneRecording")) x.NextTag();
    // Then reads raw bytes up to the 0x1A separator. Reaching the end of the stream first is a
    // read error.
    for (;;) {
      int c = FIn.get();
      if (c == std::char_traits<char>::eof()) throw EXmlError(kReadError);
      if (c == cvrf::kSeparator) break;
    }
  }

  void ReadBinaryBlock() {
    auto& r = *FRec;
    bool subWide = FSubTimes && FSubTimes->Has32BitSize;
    // Now that the Sensor elements are known, the check uses each channel's real width. With 1000
    // records and one wide channel, it asks for 4000 bytes where the first check asked for 2000.
    int wide = static_cast<int>(std::count_if(r.Channels.begin(), r.Channels.end(), [](const auto& ch) { return ch->Has32BitSize; }));
    if (BinarySize(r.Shape(), wide, subWide) > BytesLeft()) Corrupt("more samples declared than the file holds");
    size_t n = static_cast<size_t>(r.RecordCount());
    // The blocks follow in this order: time stamps, states, sub-times, then each channel's values,
    // followed by its minima and maxima when present.
    if (r.HasTimeStamps()) ReadExact(FIn, r.TimeBase->TimeStamps.data(), n * 4);
    if (r.HasStates()) ReadExact(FIn, r.States->StateValues.data(), n * 2);
    if (FSubTimes) ReadSubTimes(FIn, FSubTimes->Values, n, subWide);
    for (auto& ch : r.Channels) {
      ReadSamples(FIn, ch->Values, n, ch->Has32BitSize);
      if (r.HasMinMaxValues()) {
        ReadSamples(FIn, ch->MinValues, n, ch->Has32BitSize);
        ReadSamples(FIn, ch->MaxValues, n, ch->Has32BitSize);
      }
    }
  }

  std::istream& FIn;
  std::unique_ptr<TRecording> FRec;
  TXmlReader FXml;
  int64_t FEnd = 0;
  int64_t FFileChannels = 0;
  TRecordingSensorWrapper* FSubTimes = nullptr;
  int FRemarkCount = 0, FRemarksRead = 0;
};

} // namespace

// Each call uses a fresh pass, so no reader state carries over from one stream to the next.
std::unique_ptr<TRecording> TRecordingFileReader::Read(std::istream& in) { return TReadPass(in).Run(); }

std::unique_ptr<TRecording> TRecordingFileReader::ReadFile(const std::filesystem::path& path) {
  std::error_code ec;
  // A folder opens as a stream but cannot be read.
  if (std::filesystem::is_directory(path, ec)) throw EFileError(std::strerror(EISDIR));
  // Opened in binary mode so the raw sample bytes are read unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFileError(std::strerror(errno));
  auto r = Read(in);
  // The path is recorded only after a successful read.
  r->FileName = path;
  r->HasFileName = true;
  return r;
}

} // namespace plova
