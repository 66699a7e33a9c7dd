/*
 * Turns a JSON scenario into device descriptions, checking every member's name, type, range and
 * length and reporting errors with the line of the offending value. ParseScenario walks the
 * devices, ReadDevice reads each device's parts, and ReadFile reads each stored file.
 * MakeRecording builds a recording's header and sampled data from a device's channels, for files
 * given by "records" and for the built-in device of DefaultScenario. LoadScenarioFile adds the
 * file path to parse errors, and ScenarioHelpText describes the format to users.
 */
#include "Scenario.h"

#include "Bytes.h"
#include "Json.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace plova::sim {

namespace {

// The allowed set is taken by value so callers can pass a brace list. The first member not in it
// throws, carrying the line of that member's value.
void CheckMembers(const TJsonValue& obj, const std::string& what, std::set<std::string> allowed) {
  for (const auto& [key, value] : obj.Members(what))
    if (!allowed.count(key)) throw EJsonError("unknown member \"" + key + "\" in " + what, value.Line());
}

// An absent key yields the fallback unchecked. A present one must be a string no longer than
// maxLen, counted in bytes (std::string::size), so a multi-byte character uses more than one.
std::string Text(const TJsonValue& obj, const char* key, size_t maxLen, const std::string& what,
                 const std::string& fallback) {
  const TJsonValue* v = obj.Find(key);
  if (!v) return fallback;
  std::string s = v->AsString(what + "." + key);
  if (s.size() > maxLen)
    throw EJsonError(what + "." + key + " is longer than " + std::to_string(maxLen) + " characters",
                     v->Line());
  return s;
}

// Only a present value is range-checked. The fallback is returned as given, so a caller may pass a
// default outside lo..hi.
int64_t Int(const TJsonValue& obj, const char* key, int64_t lo, int64_t hi, int64_t fallback,
            const std::string& what) {
  const TJsonValue* v = obj.Find(key);
  return v ? v->AsInt(what + "." + key, lo, hi) : fallback;
}

// Blanks are skipped anywhere, even between the two digits of a pair, so "0a ff" and "0 aff" both
// give 0x0A 0xFF. Both letter cases are accepted, and an empty string gives no bytes.
std::vector<uint8_t> HexBytes(const TJsonValue& v, const std::string& what) {
  const std::string& s = v.AsString(what);
  std::vector<uint8_t> out;
  int nibbles = 0;
  unsigned cur = 0;
  for (char c : s) {
    if (c == ' ') continue;
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else throw EJsonError(what + " holds a character that is no hexadecimal digit", v.Line());
    // Each digit shifts into the pending byte, which is emitted after its second digit.
    cur = (cur << 4) | d;
    if (++nibbles == 2) {
      out.push_back(static_cast<uint8_t>(cur));
      nibbles = 0;
      cur = 0;
    }
  }
  // A lone trailing digit cannot form a byte.
  if (nibbles) throw EJsonError(what + " has an odd number of hexadecimal digits", v.Line());
  return out;
}

// Defaults apply to every missing member: data size 2, low 0, high 1000, and value equal to low.
TChannelDescription ReadChannel(const TJsonValue& j, const std::string& what) {
  CheckMembers(j, what, {"name", "unit", "decimals", "size", "low", "high", "value", "active", "min", "max", "digits"});
  TChannelDescription c;
  c.Name = Text(j, "name", 10, what, "");
  c.Unit = Text(j, "unit", 8, what, "");
  c.Decimals = static_cast<int>(Int(j, "decimals", 0, 8, 0, what));
  c.DataSize = static_cast<int>(Int(j, "size", 1, 4, 2, what));
  // The range check above already allows only 1 to 4. A size of 3 can only come from a present
  // member, so Find cannot return null here.
  if (c.DataSize == 3) throw EJsonError(what + ".size must be 1, 2 or 4", j.Find("size")->Line());
  c.Low = static_cast<int32_t>(Int(j, "low", INT32_MIN, INT32_MAX, 0, what));
  c.High = static_cast<int32_t>(Int(j, "high", INT32_MIN, INT32_MAX, 1000, what));
  if (c.High < c.Low) throw EJsonError(what + ": high is below low", j.Line());
  // The value itself is not checked against low and high.
  c.Value = static_cast<int32_t>(Int(j, "value", INT32_MIN, INT32_MAX, c.Low, what));
  if (const TJsonValue* a = j.Find("active")) c.Active = a->AsBool(what + ".active");
  // HasMin and HasMax record presence only. Absent minimum and maximum take the current value, so
  // both equal it.
  c.HasMin = j.Find("min") != nullptr;
  c.HasMax = j.Find("max") != nullptr;
  c.Min = static_cast<int32_t>(Int(j, "min", INT32_MIN, INT32_MAX, c.Value, what));
  c.Max = static_cast<int32_t>(Int(j, "max", INT32_MIN, INT32_MAX, c.Value, what));
  if (const TJsonValue* d = j.Find("digits")) {
    const auto& a = d->AsArray(what + ".digits");
    if (a.size() != 2) throw EJsonError(what + ".digits needs two numbers", d->Line());
    c.Digit1 = static_cast<int16_t>(a[0].AsInt(what + ".digits", INT16_MIN, INT16_MAX));
    c.Digit2 = static_cast<int16_t>(a[1].AsInt(what + ".digits", INT16_MIN, INT16_MAX));
  }
  return c;
}

// A range unit holds at most 7 bytes, where a channel unit holds 8.
TRangeDescription ReadRange(const TJsonValue& j, const std::string& what) {
  CheckMembers(j, what, {"low", "high", "unit", "decimals"});
  TRangeDescription r;
  r.Low = static_cast<int32_t>(Int(j, "low", INT32_MIN, INT32_MAX, 0, what));
  r.High = static_cast<int32_t>(Int(j, "high", INT32_MIN, INT32_MAX, 1000, what));
  r.Unit = Text(j, "unit", 7, what, "");
  r.Decimals = static_cast<int>(Int(j, "decimals", 0, 8, 0, what));
  return r;
}

TConstellationSensor ReadSensor(const TJsonValue& j, const std::string& what) {
  CheckMembers(j, what, {"kind", "name", "designation", "channels"});
  TConstellationSensor s;
  // A missing kind defaults to 1.
  s.Kind = static_cast<uint8_t>(Int(j, "kind", 0, 255, 1, what));
  s.Name = Text(j, "name", 16, what, "");
  s.Designation = Text(j, "designation", 8, what, "");
  if (const TJsonValue* cs = j.Find("channels")) {
    const auto& a = cs->AsArray(what + ".channels");
    if (a.size() > 32) throw EJsonError(what + " has more than 32 channels", cs->Line());
    for (size_t i = 0; i < a.size(); ++i)
      s.Channels.push_back(ReadChannel(a[i], what + ".channels[" + std::to_string(i) + "]"));
  }
  return s;
}

// A missing text keeps whatever StateText the description already holds. The mask is read through
// Int's int64 range, so the full unsigned 32-bit span is accepted.
void ReadState(const TJsonValue& j, const std::string& what, TDeviceDescription& d) {
  CheckMembers(j, what, {"class", "code", "text", "mask"});
  d.StateClass = static_cast<uint8_t>(Int(j, "class", 0, 255, 0, what));
  d.StateCode = static_cast<int16_t>(Int(j, "code", INT16_MIN, INT16_MAX, 0, what));
  d.StateText = Text(j, "text", 200, what, d.StateText);
  d.StateMask = static_cast<uint32_t>(Int(j, "mask", 0, UINT32_MAX, 0, what));
}

// These members sit directly on the device object and are read for every device class. An absent
// calibration or linearisation leaves its default, while absent dates and standard_range are set
// to 0.
void ReadRangeDevice(const TJsonValue& j, const std::string& what, TDeviceDescription& d) {
  if (const TJsonValue* c = j.Find("calibration")) {
    const auto& a = c->AsArray(what + ".calibration");
    if (a.size() != 2) throw EJsonError(what + ".calibration needs two numbers", c->Line());
    d.Calibration1 = static_cast<uint16_t>(a[0].AsInt(what + ".calibration", 0, 65535));
    d.Calibration2 = static_cast<uint16_t>(a[1].AsInt(what + ".calibration", 0, 65535));
  }
  d.CalibrationDate = static_cast<uint32_t>(Int(j, "calibrated", 0, UINT32_MAX, 0, what));
  d.RecalibrationDate = static_cast<uint32_t>(Int(j, "recalibration", 0, UINT32_MAX, 0, what));
  d.StandardRange = static_cast<uint8_t>(Int(j, "standard_range", 0, 255, 0, what));
  if (const TJsonValue* l = j.Find("linearisation")) {
    const auto& a = l->AsArray(what + ".linearisation");
    // The first entry is the count or number that precedes up to 7 values, so 1 to 8 entries are
    // accepted.
    if (a.empty() || a.size() > 8) throw EJsonError(what + ".linearisation holds a number and up to 7 values", l->Line());
    for (const TJsonValue& v : a) d.Linearisation.push_back(static_cast<uint16_t>(v.AsInt(what + ".linearisation", 0, 65535)));
  }
  if (const TJsonValue* rs = j.Find("ranges")) {
    const auto& a = rs->AsArray(what + ".ranges");
    if (a.size() > 32) throw EJsonError(what + " has more than 32 ranges", rs->Line());
    for (size_t i = 0; i < a.size(); ++i) d.Ranges.push_back(ReadRange(a[i], what + ".ranges[" + std::to_string(i) + "]"));
  }
}

void ReadConstellation(const TJsonValue& j, const std::string& what, TDeviceDescription& d) {
  CheckMembers(j, what, {"sensors", "digital_inputs"});
  d.DigitalInputs = static_cast<uint8_t>(Int(j, "digital_inputs", 0, 255, 0, what));
  if (const TJsonValue* ss = j.Find("sensors")) {
    const auto& a = ss->AsArray(what + ".sensors");
    // The count goes into one byte on the wire, hence the limit of 255.
    if (a.size() > 255) throw EJsonError(what + " has more than 255 sensors", ss->Line());
    for (size_t i = 0; i < a.size(); ++i)
      d.Constellation.push_back(ReadSensor(a[i], what + ".sensors[" + std::to_string(i) + "]"));
  }
}

// The header and the data are built from exactly one source. A missing name becomes "File N", and
// a missing value becomes the file number.
TStoredFile ReadFile(const TJsonValue& j, const TDeviceDescription& device, const std::string& what) {
  CheckMembers(j, what,
               {"number", "kind", "name", "value", "date", "records", "size", "fill", "data", "header", "timestamps",
                "states", "minmax"});
  TStoredFile f;
  f.Number = static_cast<uint16_t>(Int(j, "number", 0, 65535, 0, what));
  f.Kind = static_cast<uint16_t>(Int(j, "kind", 0, 65535, 1, what));
  f.Name = Text(j, "name", 32, what, "File " + std::to_string(f.Number));
  f.Value = static_cast<uint32_t>(Int(j, "value", 0, UINT32_MAX, f.Number, what));
  f.Date = static_cast<uint32_t>(Int(j, "date", 0, UINT32_MAX, 0, what));
  int sources = (j.Find("records") ? 1 : 0) + (j.Find("size") ? 1 : 0) + (j.Find("data") ? 1 : 0);
  if (sources != 1)
    throw EJsonError(what + " needs exactly one of \"records\", \"size\" or \"data\"", j.Line());
  if (const TJsonValue* r = j.Find("records")) {
    // MakeRecording writes the header itself, and it uses the device's channels. Those channels
    // must therefore already be read, which ReadDevice does before it reads the files.
    if (j.Find("header")) throw EJsonError(what + ": a recording makes its own header", r->Line());
    if (device.Channels.empty()) throw EJsonError(what + ": a recording needs channels", r->Line());
    TRecordingLayout layout;
    // A missing timestamps member means mode 1, with a u32 time stamp in every record.
    layout.TimeStamps = static_cast<int>(Int(j, "timestamps", 0, 2, 1, what));
    if (const TJsonValue* b = j.Find("states")) layout.States = b->AsBool(what + ".states");
    if (const TJsonValue* b = j.Find("minmax")) layout.MinMax = b->AsBool(what + ".minmax");
    MakeRecording(device, static_cast<uint32_t>(r->AsInt(what + ".records", 1, 1000000)), f, layout);
    return f;
  }
  if (const TJsonValue* s = j.Find("size")) {
    // Up to 256 MiB is accepted, and size 0 gives an empty file.
    size_t size = static_cast<size_t>(s->AsInt(what + ".size", 0, 256 * 1024 * 1024));
    std::string fill = Text(j, "fill", 16, what, "counter");
    if (fill == "counter") f.Data = CounterFill(size);
    else if (fill == "zero") f.Data.assign(size, 0);
    else throw EJsonError(what + ".fill must be \"counter\" or \"zero\"", j.Find("fill")->Line());
  } else {
    // "fill" only makes sense with "size", so pairing it with "data" is reported rather than
    // ignored.
    if (j.Find("fill")) throw EJsonError(what + ".fill belongs with \"size\"", j.Find("fill")->Line());
    f.Data = HexBytes(*j.Find("data"), what + ".data");
  }
  // Without "header", open mode 0 serves a copy of the data.
  f.Header = j.Find("header") ? HexBytes(*j.Find("header"), what + ".header") : f.Data;
  return f;
}

TDeviceDescription ReadDevice(const TJsonValue& j, const std::string& what) {
  CheckMembers(j, what,
               {"address", "identity", "class", "classification", "part", "serial", "prefix",
                "function", "features", "channels", "files", "feature_text", "state", "calibration",
                "calibrated", "recalibration", "standard_range", "linearisation", "ranges",
                "constellation"});
  TDeviceDescription d;
  // Text already rejects more than one character. The size check catches the empty string, and the
  // error points at the address member when there is one.
  std::string addr = Text(j, "address", 1, what, "+");
  if (addr.size() != 1 || !(addr[0] == '+' || (addr[0] >= 'a' && addr[0] <= 'z')))
    throw EJsonError(what + ".address must be \"+\" or a letter \"a\" to \"z\"",
                     j.Find("address") ? j.Find("address")->Line() : j.Line());
  d.Address = addr[0];
  d.Identity = Text(j, "identity", 14, what, "OVRA SIM");
  // Bytes from 0x80 upward pass this check, since the cast makes them unsigned. Only C0 controls
  // and DEL are refused.
  for (char c : d.Identity)
    if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) == 0x7F)
      throw EJsonError(what + ".identity holds a control character", j.Find("identity")->Line());
  // A missing class means 2, a smart device.
  d.DeviceClass = static_cast<uint8_t>(Int(j, "class", 0, 2, 2, what));
  if (const TJsonValue* c = j.Find("classification")) {
    const auto& a = c->AsArray(what + ".classification");
    if (a.size() != 3) throw EJsonError(what + ".classification needs three numbers T, V, E", c->Line());
    d.ClassT = static_cast<uint8_t>(a[0].AsInt(what + ".classification", 0, 255));
    d.ClassV = static_cast<uint8_t>(a[1].AsInt(what + ".classification", 0, 255));
    d.ClassE = static_cast<uint8_t>(a[2].AsInt(what + ".classification", 0, 255));
  }
  d.PartNumber = static_cast<int32_t>(Int(j, "part", INT32_MIN, INT32_MAX, 0, what));
  d.SerialNumber = static_cast<int32_t>(Int(j, "serial", INT32_MIN, INT32_MAX, 0, what));
  d.SerialPrefix = Text(j, "prefix", 4, what, "");
  d.FunctionCode = static_cast<uint8_t>(Int(j, "function", 0, 255, 0, what));
  if (const TJsonValue* f = j.Find("features")) {
    CheckMembers(*f, what + ".features", {"a", "b"});
    d.FeatureA = static_cast<uint8_t>(Int(*f, "a", 0, 255, 0, what + ".features"));
    d.FeatureB = static_cast<uint8_t>(Int(*f, "b", 0, 255, 0, what + ".features"));
  }
  // Channels are read before the files below, which need them for recordings.
  if (const TJsonValue* cs = j.Find("channels")) {
    const auto& a = cs->AsArray(what + ".channels");
    if (a.size() > 32) throw EJsonError(what + " has more than 32 channels", cs->Line());
    for (size_t i = 0; i < a.size(); ++i)
      d.Channels.push_back(ReadChannel(a[i], what + ".channels[" + std::to_string(i) + "]"));
  }
  if (const TJsonValue* ft = j.Find("feature_text")) {
    const auto& a = ft->AsArray(what + ".feature_text");
    if (a.size() > 100) throw EJsonError(what + ".feature_text has more than 100 lines", ft->Line());
    for (const TJsonValue& line : a) {
      d.FeatureLines.push_back(line.AsString(what + ".feature_text"));
      // The length is checked after the line has been stored, but the throw discards the whole
      // description anyway.
      if (d.FeatureLines.back().size() > 254)
        throw EJsonError(what + ".feature_text holds a line longer than 254 characters", line.Line());
    }
  }
  if (const TJsonValue* st = j.Find("state")) ReadState(*st, what + ".state", d);
  ReadRangeDevice(j, what, d);
  if (const TJsonValue* c = j.Find("constellation")) ReadConstellation(*c, what + ".constellation", d);
  // Duplicate file numbers are reported with the line of the second file that uses the number.
  if (const TJsonValue* fs = j.Find("files")) {
    const auto& a = fs->AsArray(what + ".files");
    if (a.size() > 32000) throw EJsonError(what + " has more than 32000 files", fs->Line());
    std::set<uint16_t> numbers;
    for (size_t i = 0; i < a.size(); ++i) {
      std::string w = what + ".files[" + std::to_string(i) + "]";
      d.Files.push_back(ReadFile(a[i], d, w));
      if (!numbers.insert(d.Files.back().Number).second)
        throw EJsonError(w + ".number is used twice", a[i].Line());
    }
  }
  return d;
}

} // namespace

// Byte k is k mod 251, so byte 250 is 250, byte 251 is 0 and byte 300 is 49. 251 divides no power
// of two, so chunks taken at power-of-two offsets show different bytes.
std::vector<uint8_t> CounterFill(size_t size) {
  std::vector<uint8_t> out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i % 251);
  return out;
}

// The header holds four flag bytes, the record count, sample-rate code 1 and two zero words. Then
// come a descriptor per channel (low, high, two zero words, name, unit, decimals, data size) and
// the text, without terminator. Each record holds an optional time stamp, an optional state, then
// each channel's value, with its minimum and maximum when MinMax is set.
void MakeRecording(const TDeviceDescription& device, uint32_t records, TStoredFile& file,
                   const TRecordingLayout& layout) {
  const auto& channels = device.Channels;
  std::vector<uint8_t>& h = file.Header;
  h.clear();
  h.push_back(static_cast<uint8_t>(channels.size()));
  h.push_back(static_cast<uint8_t>(layout.TimeStamps));
  h.push_back(layout.States ? 1 : 0);
  h.push_back(layout.MinMax ? 1 : 0);
  PutU32(h, records);
  PutU32(h, 1);  // sample-rate code
  PutU32(h, 0);  // state-code identifier
  PutU32(h, 0);
  for (const TChannelDescription& c : channels) {
    PutU32(h, static_cast<uint32_t>(c.Low));
    PutU32(h, static_cast<uint32_t>(c.High));
    PutU16(h, 0);
    PutU16(h, 0);
    PutText(h, c.Name, 10);
    PutText(h, c.Unit, 8);
    h.push_back(static_cast<uint8_t>(c.Decimals));
    h.push_back(static_cast<uint8_t>(c.DataSize));
  }
  std::string text = "Simulated recording " + std::to_string(file.Value);
  h.insert(h.end(), text.begin(), text.end());

  // A saw tooth per channel, kept inside the channel's range and data size,
  // so a misplaced packet shows up as a broken ramp.
  std::vector<uint8_t>& d = file.Data;
  d.clear();
  for (uint32_t r = 0; r < records; ++r) {
    // Time-stamp modes 1 and 2 both write the same u32, date plus record index.
    if (layout.TimeStamps != 0) PutU32(d, file.Date + r);
    if (layout.States) PutU16(d, static_cast<uint16_t>(r * 3 + 1));
    for (size_t ci = 0; ci < channels.size(); ++ci) {
      const TChannelDescription& c = channels[ci];
      int64_t lo = c.Low, hi = c.High;
      // Sizes 1 and 2 clip the range to what a signed value of that width holds, while size 4
      // keeps low and high as they are.
      if (c.DataSize == 1) lo = std::max<int64_t>(lo, -128), hi = std::min<int64_t>(hi, 127);
      if (c.DataSize == 2) lo = std::max<int64_t>(lo, -32768), hi = std::min<int64_t>(hi, 32767);
      // Clipping can invert the range. For example, low 200 and high 300 at size 1 give lo 200 and
      // hi 127, so hi becomes 200, span is 1 and every sample is 200.
      if (hi < lo) hi = lo;
      int64_t span = hi - lo + 1;
      auto item = [&](uint64_t shift) {
        // For example, Temp (channel 0, low -400, high 1250, span 1651) at record 2 gives -400 +
        // 14 = -386. Humidity (channel 1, low 0) gives 14 + 13 = 27. Bytes go out low byte first,
        // and negative values keep their two's-complement low bytes.
        auto v = static_cast<uint32_t>(lo + static_cast<int64_t>((r * 7 + ci * 13 + shift) % static_cast<uint64_t>(span)));
        for (int b = 0; b < c.DataSize; ++b) d.push_back(static_cast<uint8_t>(v >> (8 * b)));
      };
      item(0);
      // The minimum and maximum follow the same ramp shifted by 3 and by 5.
      if (layout.MinMax) {
        item(3);
        item(5);
      }
    }
  }
}

// A scenario needs at least one device, and addresses must be unique. A "+" device must also be
// the only device, so "+" together with "a" is refused.
TScenario ParseScenario(const std::string& text) {
  TJsonValue root = ParseJson(text);
  CheckMembers(root, "the scenario", {"devices"});
  const TJsonValue* devs = root.Find("devices");
  if (!devs) throw EJsonError("the scenario needs a \"devices\" array", root.Line());
  TScenario s;
  std::set<char> addresses;
  const auto& a = devs->AsArray("devices");
  if (a.empty()) throw EJsonError("the scenario has no device", devs->Line());
  for (size_t i = 0; i < a.size(); ++i) {
    std::string what = "devices[" + std::to_string(i) + "]";
    s.Devices.push_back(ReadDevice(a[i], what));
    if (!addresses.insert(s.Devices.back().Address).second)
      throw EJsonError(what + ".address is used twice", a[i].Line());
  }
  if (addresses.count('+') && addresses.size() > 1)
    throw EJsonError("a device on \"+\" is alone on its point-to-point line", devs->Line());
  return s;
}

// The whole file is read in binary mode. JSON errors are rethrown with the path in front, and
// other exceptions pass through unchanged.
TScenario LoadScenarioFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the scenario file " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return ParseScenario(ss.str());
  } catch (const EJsonError& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

// Builds the single point-to-point device that serves without a scenario file, with three
// recordings and a constellation for the input-values object.
TScenario DefaultScenario() {
  TDeviceDescription d;
  d.Address = '+';
  d.Identity = "OVRA-TH 000815";
  d.DeviceClass = 2;
  d.ClassT = 1;
  d.ClassV = 2;
  d.ClassE = 3;
  d.PartNumber = 4711;
  d.SerialNumber = 815;
  d.SerialPrefix = "SIM";
  d.FunctionCode = 240;  // packet size the device takes for writes
  d.FeatureA = 0x08;      // recordings
  d.FeatureB = 0x20;      // input values
  // "\xB0" and "C" are separate literals because a hex escape would otherwise swallow the
  // following C. Values are fixed-point, so with one decimal 215 reads as 21.5.
  d.Channels = {
      {"Temp", "\xB0" "C", 1, 2, -400, 1250, 215},
      {"Humidity", "%rH", 1, 2, 0, 1000, 453},
      {"Pressure", "hPa", 2, 4, 30000, 110000, 101325},
  };
  const uint32_t base = 800000000;  // a date in 2025
  int records[] = {10, 500, 5000};
  for (int i = 0; i < 3; ++i) {
    TStoredFile f;
    f.Number = static_cast<uint16_t>(i + 1);
    f.Kind = 1;
    f.Name = "Recording " + std::to_string(i + 1);
    f.Value = static_cast<uint32_t>(i + 1);
    // The recordings are dated one day (86400 s) apart, and they hold 10, 500 and 5000 records.
    f.Date = base + static_cast<uint32_t>(i) * 86400;
    MakeRecording(d, static_cast<uint32_t>(records[i]), f);
    d.Files.push_back(std::move(f));
  }
  // It also watches sensors at its inputs, as a monitoring unit does.
  TConstellationSensor probe;
  probe.Kind = 2;
  probe.Name = "Vibration";
  probe.Designation = "VS-3";
  probe.Channels = {
      {"v-RMS", "mm/s", 2, 4, 0, 5000, 120},
      {"a-Peak", "g", 1, 2, 0, 500, 31},
      {"Bearing", "\xB0" "C", 1, 2, -200, 1500, 412},
  };
  // An inactive channel sends no value in the live and input values.
  probe.Channels[2].Active = false;
  TConstellationSensor flow;
  flow.Kind = 1;
  flow.Name = "Flow";
  flow.Channels = {{"Flow", "l/min", 1, 2, 0, 2000, 850}};
  // The third entry is a default-constructed sensor, described to users as an empty input.
  d.Constellation = {probe, flow, TConstellationSensor{}};
  d.DigitalInputs = 10;
  TScenario s;
  s.Devices.push_back(std::move(d));
  return s;
}

// Lists the members, limits and defaults the readers above enforce, and the messages the device
// and the remote master answer. A change to a reader's limits or defaults has to be repeated here
// by hand.
const char* ScenarioHelpText() {
  return R"(ovra-sim scenario files

A scenario is one JSON object with a "devices" array. Unknown members are
errors, so a misspelt name is reported with its line.

{
  "devices": [
    {
      "address": "a",                 "+" (alone on a point-to-point line) or "a"..."z"
      "identity": "OVRA-TH 000815",   up to 14 printable characters (blank-padded)
      "class": 2,                     0 none, 1 range device, 2 smart device
      "classification": [1, 2, 3],    T, V, E
      "part": 4711, "serial": 815, "prefix": "SIM",
      "function": 240,                function code (info byte 16)
      "features": {"a": 8, "b": 0},   feature bytes A and B of the information
      "channels": [                   at most 32
        {"name": "Temp", "unit": "C", "decimals": 1, "size": 2,
         "low": -400, "high": 1250, "value": 215,
         "active": true, "min": -12, "max": 300, "digits": [0, 1000]}
      ],                              low, high, value, min, max: fixed values (value x
                                      10^decimals); "min"/"max" present: the live values
                                      carry them (value coding words 2 and 3); "active"
                                      false: the channel is off and sends no value;
                                      "digits": the digit codes of the descriptor
      "feature_text": ["fwu,cmp\\", "ctb=1000,time"],
                                      the lines of message 15 (feature byte B bit 4)
      "state": {"class": 0, "code": 0, "text": "Device ready", "mask": 0},
      "constellation": {"digital_inputs": 10, "sensors": [{"kind": 2, "name": "Probe",
                        "designation": "PT100", "channels": [ ...as above... ]}]},
      Range devices (class 1): "calibration": [n1, n2], "calibrated": date,
      "recalibration": date, "standard_range": n, "linearisation": [n, v1 ... v7],
      "ranges": [{"low": 0, "high": 1000, "unit": "bar", "decimals": 1}]
      "files": [
        {"number": 1, "kind": 1, "name": "Recording 1", "value": 1, "date": 800000000,
         "records": 100},             a recording made from the device's channels
        {"number": 9, "kind": 2, "name": "big", "size": 2000000, "fill": "counter"},
        {"number": 10, "kind": 2, "name": "small", "data": "01 02 0a ff", "header": "00"}
      ]
    }
  ]
}

File contents: exactly one of
  "records": N   a recording: header = channel count, time-stamp mode 1, no state,
                 no min/max, N records, sample-rate code 1, two zero words, the
                 channel descriptors and the text "Simulated recording <value>";
                 record r = u32 (date + r), then per channel i the value
                 low + ((7 r + 13 i) mod (high - low + 1)) in the channel's data
                 size (range clipped to what the size can hold)
                 "timestamps": 0, 1 (default) or 2 sets the time-stamp mode (0: no
                 u32 in the records); "states": true adds the state flag and the
                 u16 state 3 r + 1 after the time stamp; "minmax": true adds the
                 min/max flag, each value followed by its minimum and maximum made
                 by the same rule with 7 r + 13 i + 3 and 7 r + 13 i + 5
  "size": N      N bytes; "fill": "counter" (byte k = k mod 251, the default) or "zero"
  "data": "hex"  the bytes written as hexadecimal pairs (blanks allowed)
Open mode 0 serves the header ("header" as hexadecimal pairs, else the data
itself for plain files), open mode 1 the data.

Without --scenario one device on "+" serves: identity "OVRA-TH 000815", three
channels (Temp, Humidity, Pressure) and the recordings 1, 2, 3 with 10, 500 and
5000 records; it offers input values (feature byte B 0x20) of a constellation
of a kind-2 "Vibration" (designation "VS-3": v-RMS mm/s, a-Peak g, Bearing
off), a kind-1 "Flow" (l/min), an empty input and 10 digital inputs.

Messages answered: 0 identity (bus-address mode only), 1 state (class, i16
code, text and 0 byte, u32 mask), 2 information memory (u16 start, optional
u8 count, at most 16 bytes), 3 live values (per active channel value, then
minimum and maximum when flagged, each in the channel's data size; a
selector byte 1 resets minimum and maximum to the value after reporting),
9 constellation (u8 source 0/3 read, 1/2 write and create answered 0; u8 item
0 sensor count, 1 entry of 38 bytes, 2 channel descriptor, 3 digital input
count; u8 entry, u8 channel), 15 feature-list line (u8 line; the line and a 0
byte, empty past the end), 4 directory size (u32 file
kind), 5 directory entries (multi-packet, 44 bytes per file), 6 open file (u16
number, u16 mode; status 0, or 1 for an unknown file), 7 file data
(multi-packet), 8 delete file (u16 number; status 0, or 1 for an unknown
file), 29 delete every recording (status 0), 25 input values (multi-packet:
per constellation entry with channels its values, one per channel for kind 2,
else one of its first channel, as i32; then (digital inputs / 32 + 1) u32
words of input bits). Each read from offset 0 takes sample k = 0, 1, 2, ...:
a channel's value is low + ((value - low) + k * s) mod (high - low + 1) with
s = max(1, (high - low) / 50), so it climbs from "value" and wraps; digital
input i (from 0) is on when i + k is odd. Multi-packet requests carry the u32
offset; answers are at most 240 bytes and an empty answer ends the object. Also: 10 device text (u16
id, u8 language 0 en, 1 de, 7 es; the text and a 0 byte; text 1 is the
language string "0;1;7:es:espanol", 17 "Command executed", 200 "Device
ready", 201 "Temperature", 202 "Firmware 1.4"), 17 console (Logon/Logoff/NewPw/
Lock/Free with the password "sim", PwState, Version "#202", Status "#200"),
18 bus address, 19 pass-through mode, 23/24 text message and its status, 27
clock (u32 seconds, u16 extra), 28 progress (u16 done of 10, advancing with
each look; 1 byte 1 or 2 stops). Unknown messages stay unanswered.

The remote master unit (--tcp, --tp-pty, --modem) answers for the first
device: 0 identity + u16 status class + u16 status code + u16-counted status
text "#200" + u32 group mask + u16-counted language string; 2 the
information block (header, device block, the channel table, u16-counted
feature list); 4 u32 kind -> u16 count and the 44-byte entries; 6 u16
number, u16 mode -> the whole object; 8 u16 count, u16 numbers (deleted); 10
u16 count, u16 language, u16 ids -> u16 count, then u16 id, u16 length, text
per known text; 16 no groups; 19 mode and address; 21 status word 0; 29 deletes every recording, status word 0;
9 u16 source 0/3 -> u8 sensor count, per entry 38 bytes and its channels'
32 bytes, u8 digital input count (other sources status word 0); 25 the whole
input-values object; 256 a raw request frame -> its raw answer frame; 257 no answer; the other
direct messages as above, whole. Unknown messages come back with "a1".
)";
}

} // namespace plova::sim
