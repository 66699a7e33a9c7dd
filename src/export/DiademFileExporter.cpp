/*
 * Writes a recording as a DIAdem descriptor and data pair. SetTarget derives both paths and
 * snapshots the channel count and time-stamp mode, and every later step reads those fields, so
 * Export and DescriptorText call it first. WriteDescriptor builds the whole XML in memory through
 * the Write helpers, whose cross references all come from TUsiIds. WriteData then streams the
 * values in the block order that WriteBlockList announces. Export keeps the time-shift guard alive
 * across both steps and commits the two writers together only after the data file is complete.
 */
#include "export/DiademFileExporter.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/SafeFile.h"
#include "base/Texts.h"
#include "base/Vdr3Utils.h"
#include "base/XmlStream.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

namespace plova {

namespace fs = std::filesystem;

namespace {

// The two namespaces the published TDM 1.0 layout prescribes.
const char* const kUsiSchema = "http://www.ni.com/Schemas/USI/1_0";
const char* const kTdmDataModel = "http://www.ni.com/DataModels/USI/TDM/1_0";

// Raised by CheckChannels whenever the channel count is zero or below.
const char* const kNoChannel = "No Channel available! Saving as \".tdm\" cancelled.";

// Values per piece of the data file: 64 KiB, small beside any recording and
// large enough that the write calls cost nothing.
constexpr int kChunkValues = 8192;

// Ids of the descriptor's objects for n channels; the data blocks are "inc0"
// (time) and "inc" + (i + 1) (channel i).
struct TUsiIds {
  // n is the channel count. Ids 1 and 2 are the root and the group, and the rest follow without
  // gaps. For n = 2: time channel 3, channels 4 and 5, time submatrix 6, submatrices 7 and 8, time
  // sequence 9, time column 10, then sequence/column pairs 11/12 and 13/14. Changing one formula
  // shifts every reference, so all of them must stay consistent.
  int n;
  int TimeChannel() const { return 3; }
  int Channel(int i) const { return i + 4; }
  int TimeSubmatrix() const { return n + 4; }
  int Submatrix(int i) const { return i + n + 5; }
  int TimeSequence() const { return 2 * n + 5; }
  int TimeColumn() const { return 2 * n + 6; }
  int Sequence(int i) const { return 2 * i + 2 * n + 7; }
  int Column(int i) const { return 2 * i + 2 * n + 8; }
};

std::string UsiId(int id) { return "usi" + std::to_string(id); }

// The descriptor's link to one object: #xpointer(id("usiN")).
std::string Reference(int id) { return "#xpointer(id(\"" + UsiId(id) + "\"))"; }

// The link to a list of objects: #xpointer(id("usiA") id("usiB") ).
std::string ReferenceList(int first, const std::vector<int>& rest) {
  // Each id is followed by a space, so the list closes with " )". With an empty rest, only the
  // first id appears.
  std::string s = "#xpointer(id(\"" + UsiId(first) + "\") ";
  for (int id : rest) s += "id(\"" + UsiId(id) + "\") ";
  return s + ")";
}

// yyyy-mm-ddThh:mm:ss, the date form of the published layout.
std::string TdmDateTime(TDateTime t) {
  TDateTimeParts p = DecodeDateTime(t);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                p.Second);
  return buf;
}

// The sequence that points at data block "inc" + block.
void WriteSequence(TXmlWriter& xml, int id, int block) {
  // The id attribute comes before OpenElement, as everywhere in this file: the writer's AddAttr
  // calls precede the element they belong to.
  xml.AddAttrString("id", UsiId(id));
  xml.OpenElement("double_sequence");
  // external names the data block, so block 0 links to inc0 (the time) and block i + 1 to channel
  // i.
  xml.AddAttrString("external", "inc" + std::to_string(block));
  xml.EmptyElement("values");
  xml.CloseElement("double_sequence");
}

// Stores x as 8 little-endian bytes whatever the host's byte order.
void StoreDouble(char* at, double x) {
  // bit_cast keeps the exact bit pattern of the double. The swap takes effect only on a big-endian
  // host, where it reverses the bytes into little-endian order.
  uint64_t bits = std::bit_cast<uint64_t>(x);
  if constexpr (std::endian::native != std::endian::little) bits = __builtin_bswap64(bits);
  std::memcpy(at, &bits, 8);
}

// The export reads the channels with their time shift exactly while the X
// axis is time (XAxisIndex -1), whatever view painted last; the recording's
// own flag is put back afterwards, also after an error.
class TTimeShiftForExport {
public:
  // The shift is on exactly when XAxisIndex is -1. The old flag is saved first, so the destructor
  // restores it on any exit, including an exception thrown while writing.
  explicit TTimeShiftForExport(TRecording& r) : FRecording(r), FOld(r.ApplyTimeShift) {
    r.ApplyTimeShift = r.XAxisIndex == -1;
  }
  ~TTimeShiftForExport() { FRecording.ApplyTimeShift = FOld; }
  TTimeShiftForExport(const TTimeShiftForExport&) = delete;
  TTimeShiftForExport& operator=(const TTimeShiftForExport&) = delete;

private:
  TRecording& FRecording;
  bool FOld;
};

} // namespace

// The recording's file name gives provisional paths, so DescriptorPath and DataPath are filled
// even before Export runs.
TDiademFileExporter::TDiademFileExporter(TRecording& recording) : FRecording(recording) {
  SetTarget(recording.FileName);
  FStamped = recording.HasTimeStamps();
}

void TDiademFileExporter::SetTarget(const fs::path& path) {
  FFolder = path.parent_path();
  FBaseName = path.stem().string();
  FDescriptorPath = FFolder / (FBaseName + ".tdm");
  FDataPath = FFolder / (FBaseName + ".tdx");
  FChannelCount = FRecording.ChannelCount();
  FStamped = FRecording.HasTimeStamps();
}

void TDiademFileExporter::CheckChannels() const {
  if (FChannelCount <= 0) throw EOvraError(kNoChannel);
}

std::string TDiademFileExporter::DescriptorText(const fs::path& path) {
  SetTarget(path);
  CheckChannels();
  TXmlWriter xml;
  WriteDescriptor(xml);
  return xml.Buffer();
}

bool TDiademFileExporter::Export(const fs::path& path) {
  // Refuse before creating anything, so an existing pair stays as it was.
  SetTarget(path);
  CheckChannels();
  // The guard exists before the descriptor and data are produced and lives until return. The
  // values are therefore read with the export's time shift, and the recording's flag is restored
  // on every path.
  TTimeShiftForExport shift(FRecording);
  TXmlWriter xml;
  WriteDescriptor(xml);
  // Both writers are opened only after the descriptor text is complete.
  TSafeFileWriter descriptor(FDescriptorPath);
  TSafeFileWriter data(FDataPath);
  descriptor.Write(xml.Buffer());
  // An early false return skips CommitTogether, so neither writer is committed.
  if (!WriteData(data)) return false;
  CommitTogether({&data, &descriptor});
  return true;
}

// ---------------------------------------------------------------------------
// Descriptor

void TDiademFileExporter::WriteDescriptor(TXmlWriter& xml) const {
  // Section order: head and block list, then inside usi:data the root (usi1), the group (usi2),
  // the time channel, the channels, the submatrices and the sequence/column pairs. The ids come
  // from TUsiIds, not from this order.
  xml.WriteHeader();
  xml.AddAttrString("version", "1.0");
  xml.AddAttrString("xmlns:usi", kUsiSchema);
  xml.OpenElement("usi:tdm");
  WriteDocumentHead(xml);
  WriteBlockList(xml);
  xml.OpenElement("usi:data");
  WriteRoot(xml);
  WriteGroup(xml);
  WriteTimeChannel(xml);
  for (int i = 0; i < FChannelCount; ++i) WriteChannel(xml, i);
  WriteSubmatrices(xml);
  WriteTimeColumn(xml);
  for (int i = 0; i < FChannelCount; ++i) WriteChannelColumn(xml, i);
  xml.CloseElement("usi:data");
  xml.CloseElement("usi:tdm");
}

void TDiademFileExporter::WriteDocumentHead(TXmlWriter& xml) const {
  xml.OpenElement("usi:documentation");
  xml.TextElementString("usi:exporter", "PLOVAExporter");
  xml.TextElementString("usi:exporterVersion", "1.0");
  xml.CloseElement("usi:documentation");
  xml.AddAttrString("modelName", "Corvane generated meta file");
  xml.AddAttrString("modelVersion", "1.0");
  xml.OpenElement("usi:model");
  xml.AddAttrString("nsUri", kTdmDataModel);
  xml.EmptyElement("usi:include");
  xml.CloseElement("usi:model");
}

void TDiademFileExporter::WriteBlockList(TXmlWriter& xml) const {
  // byteOffset is k × records × 8. With 1000 records, inc0 starts at 0, inc1 at 8000 and inc2 at
  // 16000, which matches the block order WriteData streams. length counts values, not bytes, and
  // records is 64-bit, so the offset product is computed in 64 bits.
  const int64_t records = FRecording.RecordCount();
  xml.OpenElement("usi:include");
  xml.AddAttrString("byteOrder", "littleEndian");
  xml.AddAttrString("url", FBaseName + ".tdx");
  xml.OpenElement("file");
  for (int k = 0; k <= FChannelCount; ++k) {
    xml.AddAttrInt("byteOffset", k * records * 8);
    xml.AddAttrString("id", "inc" + std::to_string(k));
    xml.AddAttrInt("length", records);
    xml.AddAttrString("valueType", "eFloat64Usi");
    xml.EmptyElement("block");
  }
  xml.CloseElement("file");
  xml.CloseElement("usi:include");
}

void TDiademFileExporter::WriteRoot(TXmlWriter& xml) const {
  xml.AddAttrString("id", UsiId(1));
  xml.OpenElement("tdm_root");
  xml.TextElementString("name", FBaseName);
  xml.TextElementString("description", "PLOVA TDMExport von " + FBaseName);
  xml.TextElementString("title", FBaseName);
  xml.TextElementString("author", "PLOVA");
  xml.TextElementString("datetime", TdmDateTime(FRecording.StartTime));
  xml.TextElementString("registertxt1", "Zusaetzliche Infos");
  xml.OpenElement("instance_attributes");
  xml.AddAttrString("name", FBaseName);
  xml.OpenElement("string_attribute");
  xml.TextElementString("s", "Zusatzeigenschaften");
  xml.CloseElement("string_attribute");
  xml.CloseElement("instance_attributes");
  // The root's channel group is always usi2, the only group written.
  xml.TextElementString("channelgroups", Reference(2));
  xml.CloseElement("tdm_root");
}

void TDiademFileExporter::WriteGroup(TXmlWriter& xml) const {
  const TUsiIds ids{FChannelCount};
  std::vector<int> channels, submatrices;
  for (int i = 0; i < FChannelCount; ++i) {
    channels.push_back(ids.Channel(i));
    submatrices.push_back(ids.Submatrix(i));
  }
  xml.AddAttrString("id", UsiId(2));
  xml.OpenElement("tdm_channelgroup");
  xml.TextElementString("name", FRecording.ListName());
  xml.TextElementString("description", FRecording.Description);
  xml.TextElementString("root", Reference(1));
  xml.TextElementString("registertxt1", "Optionale Textinfos");
  // Both lists start with the time entries. For n = 2, the channels are usi3 usi4 usi5 and the
  // submatrices usi6 usi7 usi8.
  xml.TextElementString("channels", ReferenceList(ids.TimeChannel(), channels));
  xml.TextElementString("submatrices", ReferenceList(ids.TimeSubmatrix(), submatrices));
  xml.CloseElement("tdm_channelgroup");
}

void TDiademFileExporter::WriteTimeChannel(TXmlWriter& xml) const {
  const TUsiIds ids{FChannelCount};
  const auto& tb = *FRecording.TimeBase;
  // With time stamps the range stays the visible record indexes: the values
  // are calendar date-times, which readers scale themselves.
  const double lo = FStamped ? tb.FirstVisibleIndex : RecordBasedTime(tb.FirstVisibleIndex);
  const double hi = FStamped ? tb.LastVisibleIndex : RecordBasedTime(tb.LastVisibleIndex);
  xml.AddAttrString("id", UsiId(ids.TimeChannel()));
  xml.OpenElement("tdm_channel");
  xml.TextElementString("name", GetText(txt::TimeCaption));
  xml.TextElementString("description", "Time");
  xml.TextElementString("group", Reference(2));
  xml.TextElementString("unit_string", FStamped ? std::string("s") : tb.TimeUnit);
  xml.TextElementString("datatype", "DT_DOUBLE");
  // Minimum and maximum cover the visible range only, printed with the time base's decimals.
  xml.TextElementFloat("minimum", lo, tb.TimeDecimals);
  xml.TextElementFloat("maximum", hi, tb.TimeDecimals);
  xml.TextElementString("registertxt1", "Additional time info");
  xml.EmptyElement("instance_attributes");
  xml.TextElementString("local_columns", Reference(ids.TimeColumn()));
  xml.CloseElement("tdm_channel");
}

void TDiademFileExporter::WriteChannel(TXmlWriter& xml, int i) const {
  const TUsiIds ids{FChannelCount};
  const auto& ch = FRecording.Channel(i);
  xml.AddAttrString("id", UsiId(ids.Channel(i)));
  xml.OpenElement("tdm_channel");
  xml.TextElementString("name", ch.ChannelCaption());
  xml.TextElementString("description", ch.Comment);
  xml.TextElementString("group", Reference(2));
  xml.TextElementString("unit_string", ch.MeasureUnit);
  xml.TextElementString("datatype", "DT_DOUBLE");
  // Minimum and maximum are the channel's full range, not the extremes of the recorded values,
  // printed with the channel's decimals.
  xml.TextElementFixed("minimum", ch.FullLoRange, ch.Decimals);
  xml.TextElementFixed("maximum", ch.FullHiRange, ch.Decimals);
  xml.TextElementString("registertxt1", "Additional channel info");
  xml.EmptyElement("instance_attributes");
  xml.TextElementString("local_columns", Reference(ids.Column(i)));
  xml.CloseElement("tdm_channel");
}

void TDiademFileExporter::WriteSubmatrices(TXmlWriter& xml) const {
  const TUsiIds ids{FChannelCount};
  auto submatrix = [&](int id, const std::string& name, const std::string& description, int column) {
    xml.AddAttrString("id", UsiId(id));
    xml.OpenElement("submatrix");
    xml.TextElementString("name", name);
    xml.TextElementString("description", description);
    xml.TextElementString("measurement", Reference(2));
    // Every submatrix has RecordCount rows, matching each block's length in the block list.
    xml.TextElementInt("number_of_rows", FRecording.RecordCount());
    xml.TextElementString("local_columns", Reference(column));
    xml.CloseElement("submatrix");
  };
  submatrix(ids.TimeSubmatrix(), GetText(txt::TimeCaption) + "-Submatrix", "Time", ids.TimeColumn());
  for (int i = 0; i < FChannelCount; ++i)
    submatrix(ids.Submatrix(i), FRecording.Channel(i).ChannelCaption() + "-Submatrix", "Submatrixbeschreibung",
              ids.Column(i));
}

void TDiademFileExporter::WriteLocalColumn(TXmlWriter& xml, int id, const std::string& description, int quantity,
                                           int submatrix, const std::string& minimum, const std::string& maximum,
                                           int sequence) const {
  xml.AddAttrString("id", UsiId(id));
  xml.OpenElement("localcolumn");
  xml.TextElementString("name", "ColumnName");
  xml.TextElementString("description", description);
  xml.TextElementString("measurement_quantity", Reference(quantity));
  xml.TextElementString("submatrix", Reference(submatrix));
  xml.TextElementString("global_flag", "15");
  xml.TextElementString("independent", "0");
  xml.TextElementString("minimum", minimum);
  xml.TextElementString("maximum", maximum);
  xml.TextElementString("sequence_representation", "explicit");
  xml.TextElementString("values", Reference(sequence));
  xml.CloseElement("localcolumn");
}

void TDiademFileExporter::WriteTimeColumn(TXmlWriter& xml) const {
  const TUsiIds ids{FChannelCount};
  WriteSequence(xml, ids.TimeSequence(), 0);
  // The time column's minimum and maximum are written as the literal "0".
  WriteLocalColumn(xml, ids.TimeColumn(), GetText(txt::TimeCaption) + "-LocalColumn", ids.TimeChannel(),
                   ids.TimeSubmatrix(), "0", "0", ids.TimeSequence());
}

void TDiademFileExporter::WriteChannelColumn(TXmlWriter& xml, int i) const {
  const TUsiIds ids{FChannelCount};
  const auto& ch = FRecording.Channel(i);
  // Sequence i points at data block i + 1, because block 0 holds the time.
  WriteSequence(xml, ids.Sequence(i), i + 1);
  WriteLocalColumn(xml, ids.Column(i), ch.ChannelCaption() + "-LocalColumn", ids.Channel(i), ids.Submatrix(i),
                   XmlIntToStr(ch.FullLoRange), XmlIntToStr(ch.FullHiRange), ids.Sequence(i));
}

// ---------------------------------------------------------------------------
// Data file

double TDiademFileExporter::RecordBasedTime(int record) const {
  const auto& tb = *FRecording.TimeBase;
  // Time is (record − PreTriggerCount) × TimeFactor / OvraPowerOfTen(TimeDecimals), with the
  // product taken in 64 bits before the division. Example: record 150 with 100 pre-trigger records
  // and factor 5 gives 250 steps; with decimals 3 and a divisor of 1000 that is 0.25. Pre-trigger
  // records come out negative.
  const int64_t steps = (static_cast<int64_t>(record) - FRecording.PreTriggerCount) * tb.TimeFactor;
  return static_cast<double>(steps) / static_cast<double>(OvraPowerOfTen(tb.TimeDecimals));
}

double TDiademFileExporter::TimeValue(int record) const {
  // With time stamps, the block holds RecordDateTime's value for the record instead of the
  // relative time.
  return FStamped ? FRecording.RecordDateTime(record) : RecordBasedTime(record);
}

bool TDiademFileExporter::WriteData(TSafeFileWriter& file) const {
  const int records = FRecording.RecordCount();
  // total counts all n + 1 blocks: 1000 records and 2 channels give 24000 bytes, the last done
  // value passed to OnProgress.
  const int64_t total = static_cast<int64_t>(records) * (FChannelCount + 1) * 8;
  int64_t done = 0;
  std::vector<char> piece(static_cast<size_t>(kChunkValues) * 8);
  // Block 0 is the time, block k the channel k - 1, each record 0 first.
  for (int block = 0; block <= FChannelCount; ++block) {
    // Each block is cut into pieces of at most kChunkValues: 20000 records give 8192, 8192 and
    // 3616 values. An empty recording writes nothing and never calls OnProgress.
    for (int from = 0; from < records; from += kChunkValues) {
      const int count = std::min(records - from, kChunkValues);
      char* at = piece.data();
      if (block == 0) {
        for (int i = from; i < from + count; ++i, at += 8) StoreDouble(at, TimeValue(i));
      } else {
        const auto& ch = FRecording.Channel(block - 1);
        // Each sample is converted through SampleToFloat with the channel's decimals before it is
        // stored.
        for (int i = from; i < from + count; ++i, at += 8) StoreDouble(at, SampleToFloat(ch.Value(i), ch.Decimals));
      }
      file.Write(piece.data(), static_cast<size_t>(count) * 8);
      done += static_cast<int64_t>(count) * 8;
      // A false answer stops right after the piece just written, and Export then skips the commit.
      if (OnProgress && !OnProgress(done, total)) return false;
    }
  }
  return true;
}

void WriteDiademPair(TRecording& recording, [[maybe_unused]] const TExportParameter& params,
                     const fs::path& path) {
  // params is unused and Export's answer is dropped; errors reach the caller only as exceptions
  // from Export.
  TDiademFileExporter exporter(recording);
  exporter.Export(path);
}

} // namespace plova
