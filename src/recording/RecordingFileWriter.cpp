/*
 * Turns a recording into the bytes of a recording file and, for Save, sends them through a
 * buffered stream to a safe file writer that only replaces the target on Commit. Write emits the
 * header and notice, the XML block, the separator and the binary block in that order. The XML
 * block is built with TXmlWriter, where attributes are added first and then attached to the next
 * element that is opened or emitted. The binary block puts every array at exactly RecordCount
 * entries, padding with zeros. Save commits the file and sets IsSaved only after every byte
 * reached the writer.
 */
#include "recording/RecordingFileWriter.h"

#include "base/Errors.h"
#include "base/SafeFile.h"
#include "base/XmlStream.h"
#include "recording/Recording.h"
#include "recording/RecordingFileLayout.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <streambuf>

namespace plova {

namespace {

// Hands the written bytes to the safe file writer; a write failure is kept
// and raised again by Finish, with the system's reason.
class TSafeFileBuf : public std::streambuf {
public:
  // The put area is this object's own 64 KiB buffer, and nothing is written until it fills, a
  // large write arrives or a sync happens.
  explicit TSafeFileBuf(TSafeFileWriter& w) : FWriter(w) { setp(FBuf, FBuf + sizeof FBuf); }
  void Finish() {
    // Any bytes still buffered go out first, so a failure on this last piece is also caught before
    // the stored error is checked.
    Drain();
    if (FError) std::rethrow_exception(FError);
  }

protected:
  int overflow(int c) override {
    // The buffer is emptied before c is stored, so this call always finds room for the character.
    if (!Drain()) return traits_type::eof();
    if (c != traits_type::eof()) {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }
  // Sample arrays go to the file in one piece instead of through the buffer.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    // Writes shorter than the buffer are copied into it as usual. Larger ones first flush what is
    // buffered so the bytes keep their order, then go straight to the writer.
    if (n < static_cast<std::streamsize>(sizeof FBuf)) return std::streambuf::xsputn(s, n);
    if (!Drain() || !Pass(s, static_cast<size_t>(n))) return 0;
    return n;
  }

private:
  bool Drain() {
    size_t n = static_cast<size_t>(pptr() - pbase());
    // The put area is reset before Pass runs, so the buffer is empty again even when the write
    // fails.
    setp(FBuf, FBuf + sizeof FBuf);
    return Pass(FBuf, n);
  }
  bool Pass(const char* s, size_t n) {
    // After the first failure every later write is refused, so nothing lands after a gap in the
    // file.
    if (FError) return false;
    try {
      if (n) FWriter.Write(s, n);
    } catch (...) {
      // The exception is stored, not thrown, so the ostream only sees a failed write. Finish later
      // raises the original error with its reason.
      FError = std::current_exception();
      return false;
    }
    return true;
  }
  TSafeFileWriter& FWriter;
  char FBuf[1 << 16];
  std::exception_ptr FError;
};

void Put(std::ostream& out, const void* data, size_t bytes) {
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
}

// Writes n entries of a, converted by encode, in pieces of bounded size;
// entries missing from a are written as zero.
template <class TOut, class TArray, class F>
void PutConverted(std::ostream& out, const TArray& a, size_t n, F encode) {
  // A piece holds 32768 entries. For n = 70000 that gives pieces of 32768, 32768 and 4464 entries,
  // and one reused vector holds each of them.
  constexpr size_t kPiece = 1 << 15;
  std::vector<TOut> piece;
  piece.reserve(std::min(n, kPiece));
  for (size_t at = 0; at < n; at += kPiece) {
    size_t len = std::min(kPiece, n - at);
    piece.assign(len, TOut{});
    // Entries at or past a.size() keep the TOut{} set by assign, which is zero.
    for (size_t k = 0; k < len && at + k < a.size(); ++k) piece[k] = encode(a[at + k]);
    Put(out, piece.data(), len * sizeof(TOut));
  }
}

// 16-bit entries keep the low 16 bits; the no-value marker becomes -32768.
int16_t Narrow(int32_t v) {
  // For example, 70000 (0x11170) keeps its low 16 bits, 0x1170, which is 4464. Only the no-value
  // marker maps to INT16_MIN.
  return v == kVdr3NoValue ? INT16_MIN : static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// An array whose entries are stored as the file wants them goes out in one
// piece.
void PutSamples(std::ostream& out, const TSampleArray& a, size_t n, bool wide) {
  // A null pointer means the array does not hold its entries at this width, so they go through the
  // converting path.
  const void* asStored = wide ? static_cast<const void*>(a.WideData()) : static_cast<const void*>(a.NarrowData());
  // The array is written in one piece only if it is stored at the width the file wants and has at
  // least n entries. Otherwise it is converted and padded with zeros.
  if (asStored && a.size() >= n)
    Put(out, asStored, n * (wide ? 4 : 2));
  else if (wide)
    PutConverted<int32_t>(out, a, n, [](int32_t v) { return v; });
  else
    PutConverted<int16_t>(out, a, n, Narrow);
}

template <class T>
void PutArray(std::ostream& out, const std::vector<T>& a, size_t n) {
  // A short vector goes through PutConverted, which pads the missing entries with zeros.
  if (a.size() >= n)
    Put(out, a.data(), n * sizeof(T));
  else
    PutConverted<T>(out, a, n, [](T v) { return v; });
}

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

void WriteGeneral(TXmlWriter& w, const TRecording& r) {
  // The sub-time channel is written as a Sensor element too (see WriteXmlBlock), so it is included
  // in this count.
  w.AddAttrInt("ChannelCount", r.ChannelCount() + (r.HasSubTimes() ? 1 : 0));
  w.AddAttrBool("HasMinMaxValues", r.HasMinMaxValues());
  w.AddAttrBool("HasStates", r.HasStates());
  w.AddAttrBool("HasTimeStamps", r.HasTimeStamps());
  w.AddAttrBool("HasSubTimes", r.HasSubTimes());
  w.AddAttrInt("RecordCount", r.RecordCount());
  w.AddAttrInt("RecordingSource", r.RecordingSource);
  w.AddAttrInt("PreTriggerCount", r.PreTriggerCount);
  w.AddAttrInt("SampleRate", r.SampleRate);
  w.AddAttrString("SensorId", r.SensorId);
  w.EmptyElement("GeneralParameters");
}

void WriteDescriptions(TXmlWriter& w, const TRecording& r) {
  w.AddAttrString("Comment", r.Comment);
  w.AddAttrString("Description", r.Description);
  w.AddAttrString("DeviceRecordingName", r.DeviceRecordingName);
  w.AddAttrInt("DeviceRecordingNumber", r.DeviceRecordingNumber);
  w.AddAttrInt("RecordingType", r.RecordingType);
  w.AddAttrInt("SimpleCurvMode", r.SimpleCurvMode);
  w.AddAttrDateTime("StartTime", r.StartTime);
  w.AddAttrDateTime("StopTime", r.StopTime);
  w.EmptyElement("Descriptions");
}

void WriteViewAndTrigger(TXmlWriter& w, const TRecording& r) {
  w.AddAttrInt("LeftYAxis", static_cast<int32_t>(r.LeftYAxis));
  w.AddAttrInt("RightYAxis", static_cast<int32_t>(r.RightYAxis));
  w.AddAttrInt("ShowTableMinMax", r.ShowTableMinMax);
  w.AddAttrInt("XAxisIndex", r.XAxisIndex);
  w.EmptyElement("OutputParameters");

  w.AddAttrInt("TriggerState", r.TriggerState);
  w.AddAttrDateTime("TriggerTime", r.TriggerTime);
  w.EmptyElement("TriggerData");

  w.AddAttrInt("LoRange", r.TimeBase->LoRange);
  w.AddAttrInt("HiRange", r.TimeBase->HiRange);
  // The date flag is written only when time stamps exist, so recordings without them have no such
  // attribute.
  if (r.HasTimeStamps()) w.AddAttrBool("TimeStampHasDate", r.TimeBase->TimeStampHasDate);
  w.EmptyElement("Time");
}

void WriteXmlBlock(std::ostream& out, const TRecording& r) {
  TXmlWriter w;
  w.RedirectOutput(out);
  // The version attribute is added before OpenElement, so it belongs to the root element.
  w.AddAttrString("RecordingVersion", TRecordingFileWriter::Version(r));
  w.OpenElement("CorvaneRecording");
  w.OpenElement("RecordingParameters");
  WriteGeneral(w, r);
  WriteDescriptions(w, r);
  WriteViewAndTrigger(w, r);
  if (r.HasStates()) {
    w.AddAttrInt("StateCodeId", r.States->StateCodeId);
    w.EmptyElement("State");
  }
  int number = 0;
  // Sensor numbers run on without gaps. The sub-time channel, when present, is number 0 and the
  // channels follow it.
  if (r.HasSubTimes()) WriteSensor(w, *r.TimeBase->SubTimes, number++);
  for (const auto& ch : r.Channels) WriteSensor(w, *ch, number++);

  w.AddAttrInt("RemarkCount", static_cast<int>(r.Remarks.size()));
  w.EmptyElement("RemarkDataCount");
  for (const auto& remark : r.Remarks) WriteRemark(w, remark);

  r.SnapshotCamera().WriteXml(w);

  w.AddAttrInt("InfoStringCount", static_cast<int>(r.InfoStrings.size()));
  // Every info string becomes one attribute, InfoString0, InfoString1 and so on, on a single
  // InfoString element, next to the count.
  for (size_t i = 0; i < r.InfoStrings.size(); ++i) w.AddAttrString("InfoString" + std::to_string(i), r.InfoStrings[i]);
  w.EmptyElement("InfoString");

  w.CloseElement("RecordingParameters");
  w.CloseElement("CorvaneRecording");
}

void WriteBinaryBlock(std::ostream& out, const TRecording& r) {
  // Each array below is written with exactly n entries. The order is time stamps, states,
  // sub-times, then each channel's values followed by its minimum and maximum values.
  size_t n = static_cast<size_t>(r.RecordCount());
  if (r.HasTimeStamps()) PutArray(out, r.TimeBase->TimeStamps, n);
  if (r.HasStates()) PutArray(out, r.States->StateValues, n);
  if (r.HasSubTimes()) PutSamples(out, r.TimeBase->SubTimes->Values, n, r.TimeBase->SubTimes->Has32BitSize);
  for (const auto& ch : r.Channels) {
    PutSamples(out, ch->Values, n, ch->Has32BitSize);
    if (r.HasMinMaxValues()) {
      PutSamples(out, ch->MinValues, n, ch->Has32BitSize);
      PutSamples(out, ch->MaxValues, n, ch->Has32BitSize);
    }
  }
}

} // namespace

std::string TRecordingFileWriter::Version(const TRecording& r) {
  // Text imports always get their own version, whatever their channel widths.
  if (r.RecordingSource == kSourceTextImport) return std::string(cvrf::kVersionTextImport);
  bool wide = r.RecordingSource == kSourceDevice;
  // The wide version is chosen for device downloads or as soon as any channel has 32-bit samples.
  for (int c = 0; c < r.ChannelCount(); ++c) wide = wide || r.Channel(c).Has32BitSize;
  return std::string(wide ? cvrf::kVersionWide : cvrf::kVersionOld);
}

void TRecordingFileWriter::Write(const TRecording& r, std::ostream& out) {
  out << cvrf::Header() << cvrf::kNotice;
  WriteXmlBlock(out, r);
  out.put(cvrf::kSeparator);
  WriteBinaryBlock(out, r);
  // Flushing pushes the buffered bytes to the stream buffer, so a failing write shows up in the
  // stream state checked next.
  out.flush();
  if (!out) throw EFileError("The recording could not be written");
}

void TRecordingFileWriter::Save(TRecording& r, const std::filesystem::path& path) {
  TSafeFileWriter file(path);
  TSafeFileBuf buf(file);
  std::ostream out(&buf);
  try {
    Write(r, out);
  } catch (const EFileError&) {
    // If the file writer itself failed, Finish raises that error, which has the system's reason,
    // in place of the generic one. Otherwise the generic error is thrown again.
    buf.Finish();  // the system's reason, when the file refused the bytes
    throw;
  }
  // Commit runs only after every buffered byte was accepted. IsSaved is set only after the commit
  // succeeded.
  buf.Finish();
  file.Commit();
  r.IsSaved = true;
}

} // namespace plova
