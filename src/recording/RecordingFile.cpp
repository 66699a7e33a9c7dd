// The ".cvrf" recording file: an 80-byte header, a short notice, the XML
// block with every parameter and a binary block with the samples.
#include "recording/Recording.h"

#include "base/Errors.h"
#include "base/SafeFile.h"
#include "base/Texts.h"
#include "base/XmlStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <fstream>
#include <streambuf>

namespace plova {

// The samples are written and read as raw memory, so the file's byte order is the host's; this
// makes any build on a big-endian host fail instead of producing files with swapped bytes.
static_assert(std::endian::native == std::endian::little, "the binary block is read and written in host order");

namespace {

const char kHeaderTitle[] = "Corvane binary recording file";
// The notice, with its own 0x1A byte, comes before the XML block. Loading only starts looking for
// 0x1A after the XML's closing tag has been passed, so this earlier byte is never taken for the
// separator between the XML and the binary block.
const char kNotice[] =
    "Attention: This is a binary data file and cannot be modified!\r\n"
    "Achtung: Dies ist eine bin\xE4re Datei und darf nicht ge\xE4ndert werden!\r\n"
    "\x1A\r\n";
constexpr size_t kHeaderSize = 80;
// Only the first 40 of the 80 header bytes must match on load: the 29-character title plus 11
// blanks of padding. The rest of the header is not checked.
constexpr size_t kHeaderCompared = 40;
// SaveVersion picks from this table by index: 2 for text imports, 1 when the data has 32-bit
// parts, 0 otherwise. LoadFromFile accepts exactly these three strings.
const char* const kVersions[] = {"VDRWIN_V02_E01", "VDRWIN_V02_E02", "PLOVA_V03_E01"};

// The title padded with blanks to 78 characters, plus "\r\n", is 80 bytes, which is kHeaderSize.
std::string Header() {
  std::string h = kHeaderTitle;
  h.resize(78, ' ');
  return h + "\r\n";
}

[[noreturn]] void Corrupt(const std::string& what) { throw EFileError("Corrupt recording file: " + what); }

// A string attribute: present (even empty) gives its value, missing the default.
std::string Str(const TXmlReader& r, const char* name, const std::string& def = "") {
  return r.HasAttr(name) ? XmlUnescape(r.GetRaw(name)) : def;
}

// GetInt gives a 64-bit value, so it is clamped before narrowing. For example, 5000000000 becomes
// 2147483647 instead of wrapping to a negative number.
int Int(const TXmlReader& r, const char* name, int def) {
  return static_cast<int>(std::clamp<int64_t>(r.GetInt(name, def), INT32_MIN, INT32_MAX));
}

// Hands TXmlWriter's output to the safe file writer; a write failure is
// kept and raised again once the XML block is done.
class TSafeFileBuf : public std::streambuf {
public:
  // The whole 64 KiB buffer is the put area. Characters collect there until it is full, and then
  // the stream calls overflow.
  explicit TSafeFileBuf(TSafeFileWriter& w) : FWriter(w) { setp(FBuf, FBuf + sizeof FBuf); }
  // Must run after the XML is complete and flushed. An exception leaving overflow or sync would be
  // caught by the ostream and turned into badbit, losing the error. Drain stores the first failure
  // instead, and this raises it here.
  void Finish() {
    Drain();
    if (FError) std::rethrow_exception(FError);
  }

protected:
  // After Drain the put area is empty again, so c always fits in its first slot. Returning eof on
  // failure makes the ostream mark itself bad. Returning not_eof(c) keeps a successful call with c
  // == eof from being read as a failure.
  int overflow(int c) override {
    if (!Drain()) return traits_type::eof();
    if (c != traits_type::eof()) {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  // Called by out.flush(); -1 tells the ostream the flush failed.
  int sync() override { return Drain() ? 0 : -1; }

private:
  // The pending length is measured before setp resets the pointers. The buffer is then emptied
  // whatever happens, so a failed write never leaves stale bytes behind. Once FError is set, every
  // later Drain discards its bytes and returns false.
  bool Drain() {
    size_t n = static_cast<size_t>(pptr() - pbase());
    setp(FBuf, FBuf + sizeof FBuf);
    if (FError) return false;
    try {
      if (n) FWriter.Write(FBuf, n);
    } catch (...) {
      FError = std::current_exception();
      return false;
    }
    return true;
  }
  TSafeFileWriter& FWriter;
  // 65536 bytes are passed to the file writer at a time.
  char FBuf[1 << 16];
  std::exception_ptr FError;
};

// --- binary block

void ReadExact(std::istream& in, void* dst, size_t bytes) {
  if (bytes == 0) return;
  in.read(static_cast<char*>(dst), static_cast<std::streamsize>(bytes));
  // A short read, from the file's end or from a stream error, throws EXmlError.
  if (static_cast<size_t>(in.gcount()) != bytes) throw EXmlError("Stream-Lesefehler");
}

// Resizes a to n, then reads n entries. Wide entries are read straight into a's storage. Narrow
// entries go through tmp and are widened: signed by default, so -5 stays -5 and INT16_MIN (-32768)
// becomes kVdr3NoValue. With unsignedNarrow, as for sub-times, the stored bits 0xFFFF become
// 65535.
void ReadSamples(std::istream& in, std::vector<int32_t>& a, size_t n, bool wide, bool unsignedNarrow = false) {
  a.resize(n);
  if (wide) {
    ReadExact(in, a.data(), n * 4);
    return;
  }
  std::vector<int16_t> tmp(n);
  ReadExact(in, tmp.data(), n * 2);
  for (size_t k = 0; k < n; ++k) {
    if (unsignedNarrow)
      a[k] = static_cast<uint16_t>(tmp[k]);
    else
      a[k] = tmp[k] == INT16_MIN ? kVdr3NoValue : tmp[k];
  }
}

// Writes exactly n entries. Missing entries, when a is shorter than n, are written as 0, and
// entries past n are dropped. In 16-bit form kVdr3NoValue becomes INT16_MIN; other values keep
// their low 16 bits, so 65535 is stored as 0xFFFF and 70000 (0x11170) as 4464 (0x1170).
void WriteSamples(TSafeFileWriter& w, const std::vector<int32_t>& a, size_t n, bool wide) {
  if (wide) {
    std::vector<int32_t> tmp(n, 0);
    std::copy_n(a.begin(), std::min(n, a.size()), tmp.begin());
    w.Write(tmp.data(), n * 4);
    return;
  }
  std::vector<int16_t> tmp(n, 0);
  for (size_t k = 0; k < n && k < a.size(); ++k)
    tmp[k] = a[k] == kVdr3NoValue ? INT16_MIN : static_cast<int16_t>(static_cast<uint16_t>(a[k] & 0xFFFF));
  w.Write(tmp.data(), n * 2);
}

// Bytes per record times RecordCount. For example, time stamps (4) plus states (2) plus two
// min/max channels, one 16-bit (3*2) and one 32-bit (3*4), is 24 bytes per record, so 1000 records
// need 24000 bytes.
int64_t BinarySize(const TRecording& r, int fileChannels, bool subTimeWide) {
  int64_t perRecord = 0;
  if (r.HasTimeStamps) perRecord += 4;
  if (r.HasStates) perRecord += 2;
  if (r.HasSubTimes) perRecord += subTimeWide ? 4 : 2;
  for (int c = 0; c < fileChannels; ++c)
    perRecord += (r.HasMinMaxValues ? 3 : 1) * (c < static_cast<int>(r.Channels.size()) && r.Channel(c).Has32BitSize ? 4 : 2);
  return perRecord * r.RecordCount;
}

// --- parameters

void ReadSensor(const TXmlReader& x, TRecordingSensorWrapper& ch) {
  // Each attribute falls back to its own default. The current and full ranges default to the
  // device range, Decimals is clamped to 0..8, a Style outside 0..2 becomes 0, and ColorIndex
  // wraps into 0..9: -3 gives ((-3 % 10) + 10) % 10 = 7, and 23 gives 3.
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

// Writes every attribute ReadSensor reads, plus SensorNumber, which the loader uses to match the
// element to its channel.
void WriteSensor(TXmlWriter& w, const TRecordingSensorWrapper& ch, int number) {
  w.AddAttrInt("SensorNumber", number);
  w.AddAttrString("DeviceName", ch.DeviceName);
  w.AddAttrBool("Has32BitSize", ch.Has32BitSize);
  w.AddAttrInt("Decimals", ch.Decimals);
  w.AddAttrInt("DeviceLoRange", ch.DeviceLoRange);
  w.AddAttrInt("DeviceHiRange", ch.DeviceHiRange);
  w.AddAttrInt("CurrentLoRange", ch.CurrentLoRange);
  w.AddAttrInt("CurrentHiRange", ch.CurrentHiRange);
  w.AddAttrInt("FullLoRange", ch.FullLoRange);
  w.AddAttrInt("FullHiRange", ch.FullHiRange);
  w.AddAttrInt("Style", ch.Style);
  w.AddAttrInt("ColorIndex", ch.ColorIndex);
  w.AddAttrString("Comment", ch.Comment);
  w.AddAttrBool("ShowMinMax", ch.ShowMinMax);
  w.AddAttrBool("Visible", ch.Visible);
  w.AddAttrString("MeasureUnit", ch.MeasureUnit);
  w.AddAttrString("CustomName", ch.CustomName);
  w.AddAttrInt("TimeShift", ch.TimeShift());
  w.AddAttrBool("NoOriginalSensor", ch.NoOriginalSensor);
  w.EmptyElement("Sensor");
}

// BoxWidth defaults to 50. The anchor values are checked against the recording only after all
// elements have been read.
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

// The loader fills Remarks in the order the RemarkData elements appear, so the order they are
// written in keeps each remark in its slot.
void WriteRemark(TXmlWriter& w, const TRemarkData& r) {
  w.AddAttrInt("RemarkId", r.RemarkId);
  w.AddAttrBool("Visible", r.Visible);
  w.AddAttrInt("XAxisIndex", r.XAxisIndex);
  w.AddAttrInt("XPosition", r.XPosition);
  w.AddAttrInt("YPosition", r.YPosition);
  w.AddAttrString("Comment", r.Comment);
  w.AddAttrInt("FontColor", r.FontColor);
  w.AddAttrInt("FontSize", r.FontSize);
  w.AddAttrBool("IsBold", r.IsBold);
  w.AddAttrBool("IsItalic", r.IsItalic);
  w.AddAttrBool("IsUnderlined", r.IsUnderlined);
  w.AddAttrBool("IsAnchored", r.IsAnchored);
  w.AddAttrInt("AnchorIndex", r.AnchorIndex);
  w.AddAttrInt("AnchorChannel", r.AnchorChannel);
  w.AddAttrInt("BoxWidth", r.BoxWidth);
  w.EmptyElement("RemarkData");
}

} // namespace

// A text import always gets kVersions[2], whatever its widths. Otherwise a device recording, or
// any channel flagged 32-bit, gets kVersions[1], and the rest get kVersions[0].
std::string TRecording::SaveVersion() const {
  if (RecordingSource == kSourceTextImport) return kVersions[2];
  bool wide = RecordingSource == kSourceDevice;
  for (int c = 0; c < ChannelCount; ++c) wide = wide || Channel(c).Has32BitSize;
  return wide ? kVersions[1] : kVersions[0];
}

void TRecording::LoadFromFile(const std::filesystem::path& path) {
  // Set before any check, so FileName holds path even when a later step throws.
  FileName = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFileError("File " + path.string() + " can't be opened.");
  std::error_code ec;
  // The file size bounds the declared sample counts, so a damaged count is rejected before memory
  // is allocated for it.
  const int64_t fileSize = static_cast<int64_t>(std::filesystem::file_size(path, ec));
  if (ec) throw EFileError("File " + path.string() + " can't be opened.");
  char head[kHeaderSize] = {};
  in.read(head, kHeaderSize);
  if (static_cast<size_t>(in.gcount()) != kHeaderSize || std::memcmp(head, Header().data(), kHeaderCompared) != 0)
    throw EFileError("Unknown File");  // older formats get their own reader later

  TXmlReader x;
  x.RedirectInput(in);
  x.FindTag("CorvaneRecording");
  // The version must equal one of the three table entries exactly. Anything else, including a
  // missing attribute, is rejected with the text GetText(12).
  std::string version = x.GetRaw("RecordingVersion");
  if (std::find(std::begin(kVersions), std::end(kVersions), version) == std::end(kVersions))
    throw EFileError(GetText(12));
  FileVersion = version;

  x.FindTag("RecordingParameters");
  // RecordingParameters must be an open element whose first child is the empty GeneralParameters
  // element; any other layout is rejected.
  if (x.TagKind() != TXmlTagKind::Open) Corrupt("no parameters");
  x.NextTag();
  if (x.TagName() != "GeneralParameters" || x.TagKind() != TXmlTagKind::Empty)
    throw EFileError("Invalid first element in RecordingParameters");
  // Kept as int64_t so that huge or negative counts are range-checked before being narrowed to
  // int.
  int64_t fileChannels = x.GetInt("ChannelCount", 0);
  HasMinMaxValues = x.GetBool("HasMinMaxValues", false);
  HasStates = x.GetBool("HasStates", false);
  HasTimeStamps = x.GetBool("HasTimeStamps", false);
  HasSubTimes = x.GetBool("HasSubTimes", false);
  int64_t records = x.GetInt("RecordCount", 0);
  RecordingSource = Int(x, "RecordingSource", 0);
  PreTriggerCount = Int(x, "PreTriggerCount", 0);
  SampleRate = Int(x, "SampleRate", 0);
  SensorId = Str(x, "SensorId");
  // Zero records gets its own message. A negative count, or one above INT32_MAX, is treated as
  // corruption.
  if (records == 0) throw EFileError("Illegal RecordSize 0");
  if (records < 0 || records > INT32_MAX) Corrupt("record count " + std::to_string(records));
  if (HasSubTimes && !HasTimeStamps) Corrupt("sub-times without time stamps");
  // The file counts the sub-time channel among its channels. With sub-times, ChannelCount="5"
  // means 4 data channels, and that number must lie in 1..kMaxChannels.
  const int sub = HasSubTimes ? 1 : 0;
  if (fileChannels - sub < 1 || fileChannels - sub > kMaxChannels)
    Corrupt("channel count " + std::to_string(fileChannels));
  // For now ChannelCount still includes the sub-time channel, and CreateParts sees it that way. It
  // is reduced after the sensor mapping is set up.
  ChannelCount = static_cast<int>(fileChannels);
  RecordCount = static_cast<int>(records);
  // Nothing is allocated before the samples could possibly be in the file:
  // every sample takes at least two bytes.
  if (BinarySize(*this, ChannelCount - sub, false) > fileSize - static_cast<int64_t>(in.tellg()))
    Corrupt("more samples declared than the file holds");
  // The sub-time channel takes slot 0 while reading and leaves it afterwards.
  CreateParts();
  // Taken after CreateParts, which is where TimeBase->SubTimes is built.
  TRecordingSensorWrapper* subTimes = HasSubTimes ? TimeBase->SubTimes.get() : nullptr;
  // Captures fileChannels, the count including sub-times, so the bound still holds after
  // ChannelCount is reduced. A missing SensorNumber (-1) or an out-of-range one gives nullptr, and
  // that Sensor element is ignored.
  auto channelOfSensor = [&](int64_t n) -> TRecordingSensorWrapper* {
    if (n < 0 || n >= fileChannels) return nullptr;
    if (subTimes) return n == 0 ? subTimes : Channels[static_cast<size_t>(n - 1)].get();
    return Channels[static_cast<size_t>(n)].get();
  };
  ChannelCount -= sub;
  // Keeps Channels[0..ChannelCount-1], exactly the entries that sensors 1 to fileChannels-1 map to
  // when sub-times are present.
  Channels.resize(static_cast<size_t>(ChannelCount));

  // Remarks are stored only after a RemarkDataCount element. RemarkData elements that come before
  // it, or beyond its count, are ignored.
  int remarkCount = 0, remarksRead = 0;
  // Reads elements until RecordingParameters closes. Close tags of other elements and unknown tags
  // are skipped, so element order inside the block does not matter.
  for (;;) {
    x.NextTag();
    const std::string& tag = x.TagName();
    if (x.TagKind() == TXmlTagKind::Close) {
      if (tag == "RecordingParameters") break;
      continue;
    }
    if (tag == "SnapshotCamera") {
      FSnapshotCamera.ReadXml(x);
    } else if (tag == "Descriptions") {
      Comment = Str(x, "Comment");
      Description = Str(x, "Description");
      DeviceRecordingName = Str(x, "DeviceRecordingName");
      DeviceRecordingNumber = Int(x, "DeviceRecordingNumber", 0);
      RecordingType = Int(x, "RecordingType", 0);
      SimpleCurvMode = Int(x, "SimpleCurvMode", 0);
      StartTime = x.GetDateTime("StartTime", 0);
      StopTime = x.GetDateTime("StopTime", 0);
    } else if (tag == "OutputParameters") {
      // The 64-bit value keeps its low 32 bits. SaveToFile writes these masks as int32, so
      // 0x80000000 is stored as -2147483648 and comes back as 0x80000000.
      LeftYAxis = static_cast<uint32_t>(x.GetInt("LeftYAxis", 0));
      RightYAxis = static_cast<uint32_t>(x.GetInt("RightYAxis", 0));
      ShowTableMinMax = Int(x, "ShowTableMinMax", 0);
      XAxisIndex = Int(x, "XAxisIndex", -1);
    } else if (tag == "TriggerData") {
      TriggerState = Int(x, "TriggerState", 0);
      TriggerTime = x.GetDateTime("TriggerTime", 0);
    } else if (tag == "Time") {
      TimeBase->LoRange = Int(x, "LoRange", 0);
      TimeBase->HiRange = Int(x, "HiRange", 100);
      // TimeStampHasDate is only read when the recording has time stamps, matching SaveToFile,
      // which only writes it then.
      if (HasTimeStamps) TimeBase->TimeStampHasDate = x.GetBool("TimeStampHasDate", false);
    } else if (tag == "State") {
      if (States) States->StateCodeId = Int(x, "StateCodeId", 0);  // ignored without states
    } else if (tag == "Sensor") {
      if (auto* ch = channelOfSensor(x.GetInt("SensorNumber", -1))) ReadSensor(x, *ch);
    } else if (tag == "RemarkDataCount") {
      // Clamped to 0..kMaxRemarks. A second RemarkDataCount element discards the remarks read so
      // far and starts over.
      remarkCount = std::clamp(Int(x, "RemarkCount", 0), 0, kMaxRemarks);
      Remarks.assign(static_cast<size_t>(remarkCount), TRemarkData());
      remarksRead = 0;
    } else if (tag == "RemarkData") {
      if (remarksRead < remarkCount) {
        auto& r = Remarks[static_cast<size_t>(remarksRead++)];
        ReadRemark(x, r);
        // Keeps the largest RemarkId seen across all remarks read.
        LastRemarkId = std::max(LastRemarkId, r.RemarkId);
      }
    } else if (tag == "InfoString") {
      // A negative count reads nothing. A later InfoString element replaces the strings of an
      // earlier one.
      int count = std::max(Int(x, "InfoStringCount", 0), 0);
      InfoStrings.clear();
      for (int i = 0; i < count; ++i) {
        std::string name = "InfoString" + std::to_string(i);
        if (!x.HasAttr(name)) break;  // never more entries than the element holds
        InfoStrings.push_back(Str(x, name.c_str()));
      }
    }
  }
  // Anchors that point outside the loaded data are dropped instead of failing the load. For
  // example, with RecordCount 1000, an AnchorIndex of 1000 is unanchored. ChannelCount here no
  // longer includes the sub-time channel.
  for (auto& r : Remarks)
    if (r.IsAnchored && (r.AnchorIndex < 0 || r.AnchorIndex >= RecordCount || r.AnchorChannel < 0 ||
                         r.AnchorChannel >= ChannelCount))
      r.IsAnchored = false;
  // Runs only after every element has been read, so both calls see the final parameter values.
  NormalizeAxes();
  TakeChannelNamesFromComment(false);

  for (;;) {
    if (x.TagKind() == TXmlTagKind::Close && x.TagName() == "CorvaneRecording") break;
    x.NextTag();
  }
  // Scans raw bytes up to the 0x1A separator that SaveToFile writes after the XML. Reaching the
  // end of file first is a read error.
  for (;;) {
    int c = in.get();
    if (c == std::char_traits<char>::eof()) throw EXmlError("Stream-Lesefehler");
    if (c == 0x1A) break;
  }
  bool subWide = subTimes && subTimes->Has32BitSize;
  // This second check uses the real widths, now that the Sensor elements are known. With 1000
  // records and one 32-bit channel, 4000 bytes are needed, where the first check asked for only
  // 2000.
  if (BinarySize(*this, ChannelCount, subWide) > fileSize - static_cast<int64_t>(in.tellg()))
    Corrupt("more samples declared than the file holds");

  // The blocks are read in the order SaveToFile writes them: time stamps, states, sub-times, then
  // each channel's values, followed by its minima and maxima when present.
  size_t n = static_cast<size_t>(RecordCount);
  if (HasTimeStamps) ReadExact(in, TimeBase->TimeStamps.data(), n * 4);
  if (HasStates) ReadExact(in, States->StateValues.data(), n * 2);
  // Sub-times are read as unsigned, so the 16-bit value 0xFFFF loads as 65535.
  if (subTimes) ReadSamples(in, subTimes->Values, n, subWide, true);
  for (auto& ch : Channels) {
    ReadSamples(in, ch->Values, n, ch->Has32BitSize);
    if (HasMinMaxValues) {
      ReadSamples(in, ch->MinValues, n, ch->Has32BitSize);
      ReadSamples(in, ch->MaxValues, n, ch->Has32BitSize);
    }
  }
  SetViewRange(TimeBase->LoRange, TimeBase->HiRange);
  // A recording that has channel names counts as unsaved right after loading.
  IsSaved = !HasChannelNames;
  HasFileName = true;
}

void TRecording::SaveToFile(const std::filesystem::path& path) {
  // Every block is written through this writer. Commit is reached only if no step before it
  // throws.
  TSafeFileWriter file(path);
  file.Write(Header());
  // sizeof includes the string's terminating NUL, so it is left out and only the notice text is
  // written.
  file.Write(std::string_view(kNotice, sizeof kNotice - 1));
  {
    // buf holds up to 64 KiB of XML that the file has not received yet. The scope makes Finish
    // drain it before the 0x1A separator is written, so no XML can land after the separator.
    TSafeFileBuf buf(file);
    std::ostream out(&buf);
    TXmlWriter w;
    w.RedirectOutput(out);
    w.AddAttrString("RecordingVersion", SaveVersion());
    w.OpenElement("CorvaneRecording");
    w.OpenElement("RecordingParameters");

    // The sub-time channel is counted here, matching the subtraction on load.
    w.AddAttrInt("ChannelCount", ChannelCount + (HasSubTimes ? 1 : 0));
    w.AddAttrBool("HasMinMaxValues", HasMinMaxValues);
    w.AddAttrBool("HasStates", HasStates);
    w.AddAttrBool("HasTimeStamps", HasTimeStamps);
    w.AddAttrBool("HasSubTimes", HasSubTimes);
    w.AddAttrInt("RecordCount", RecordCount);
    w.AddAttrInt("RecordingSource", RecordingSource);
    w.AddAttrInt("PreTriggerCount", PreTriggerCount);
    w.AddAttrInt("SampleRate", SampleRate);
    w.AddAttrString("SensorId", SensorId);
    w.EmptyElement("GeneralParameters");

    w.AddAttrString("Comment", Comment);
    w.AddAttrString("Description", Description);
    w.AddAttrString("DeviceRecordingName", DeviceRecordingName);
    w.AddAttrInt("DeviceRecordingNumber", DeviceRecordingNumber);
    w.AddAttrInt("RecordingType", RecordingType);
    w.AddAttrInt("SimpleCurvMode", SimpleCurvMode);
    w.AddAttrDateTime("StartTime", StartTime);
    w.AddAttrDateTime("StopTime", StopTime);
    w.EmptyElement("Descriptions");

    // Written as int32 because AddAttrInt takes an int. The load reverses this, as noted at
    // LeftYAxis there.
    w.AddAttrInt("LeftYAxis", static_cast<int32_t>(LeftYAxis));
    w.AddAttrInt("RightYAxis", static_cast<int32_t>(RightYAxis));
    w.AddAttrInt("ShowTableMinMax", ShowTableMinMax);
    w.AddAttrInt("XAxisIndex", XAxisIndex);
    w.EmptyElement("OutputParameters");

    w.AddAttrInt("TriggerState", TriggerState);
    w.AddAttrDateTime("TriggerTime", TriggerTime);
    w.EmptyElement("TriggerData");

    w.AddAttrInt("LoRange", TimeBase->LoRange);
    w.AddAttrInt("HiRange", TimeBase->HiRange);
    if (HasTimeStamps) w.AddAttrBool("TimeStampHasDate", TimeBase->TimeStampHasDate);
    w.EmptyElement("Time");

    // The State element is written only when the recording has states. The loader ignores one
    // anyway when there are no states.
    if (HasStates) {
      w.AddAttrInt("StateCodeId", States->StateCodeId);
      w.EmptyElement("State");
    }
    // Sub-times take SensorNumber 0 and data channels follow from 1. Without sub-times, channels
    // start at 0. This matches channelOfSensor on load.
    int number = 0;
    if (HasSubTimes) WriteSensor(w, *TimeBase->SubTimes, number++);
    for (const auto& ch : Channels) WriteSensor(w, *ch, number++);

    // The count must come before the RemarkData elements, because the loader only stores remarks
    // after it has seen a count.
    w.AddAttrInt("RemarkCount", static_cast<int>(Remarks.size()));
    w.EmptyElement("RemarkDataCount");
    for (const auto& r : Remarks) WriteRemark(w, r);

    FSnapshotCamera.WriteXml(w);

    w.AddAttrInt("InfoStringCount", static_cast<int>(InfoStrings.size()));
    // The attributes are numbered from 0 with no gaps, since the loader stops at the first missing
    // number.
    for (size_t i = 0; i < InfoStrings.size(); ++i) w.AddAttrString("InfoString" + std::to_string(i), InfoStrings[i]);
    w.EmptyElement("InfoString");

    w.CloseElement("RecordingParameters");
    w.CloseElement("CorvaneRecording");
    // flush calls sync and drains the buffer. Finish then raises any write failure that was stored
    // along the way.
    out.flush();
    buf.Finish();
  }
  file.Write("\x1A", 1);

  size_t n = static_cast<size_t>(RecordCount);
  if (HasTimeStamps) {
    // Exactly RecordCount time stamps are written: missing entries are padded with 0 and extra
    // ones dropped. The same holds for the states below.
    std::vector<uint32_t> ts(n, 0);
    std::copy_n(TimeBase->TimeStamps.begin(), std::min(n, TimeBase->TimeStamps.size()), ts.begin());
    file.Write(ts.data(), n * 4);
  }
  if (HasStates) {
    std::vector<uint16_t> st(n, 0);
    std::copy_n(States->StateValues.begin(), std::min(n, States->StateValues.size()), st.begin());
    file.Write(st.data(), n * 2);
  }
  if (HasSubTimes) WriteSamples(file, TimeBase->SubTimes->Values, n, TimeBase->SubTimes->Has32BitSize);
  for (const auto& ch : Channels) {
    WriteSamples(file, ch->Values, n, ch->Has32BitSize);
    if (HasMinMaxValues) {
      WriteSamples(file, ch->MinValues, n, ch->Has32BitSize);
      WriteSamples(file, ch->MaxValues, n, ch->Has32BitSize);
    }
  }
  // IsSaved is set only after Commit returns, so a failed save leaves it unchanged.
  file.Commit();
  IsSaved = true;
}

} // namespace plova
