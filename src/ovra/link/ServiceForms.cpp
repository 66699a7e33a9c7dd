/*
 * Builds request payloads and decodes answer payloads for the device message services. Requests
 * are little-endian byte sequences assembled with PutU16 and PutU32. Answers are read through
 * TOvraPayloadReader, which checks every field against the bytes left, or are checked by exact
 * size and content. Text answers are trimmed, and those starting with "#" are resolved through the
 * text handler. Malformed answers raise EOvraError, except in the time-setting and progress
 * decoders, which return false or zero counts instead.
 */
#include "ovra/link/ServiceForms.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "ovra/link/PayloadReader.h"
#include "ovra/link/TextHandler.h"

#include <cctype>

namespace plova {

namespace {

// Low byte first: 0x1234 is written as 34 12.
void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  // Byte i holds bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

std::string ConsoleAnswerText(const std::vector<uint8_t>& answer, TOvraTextHandler* texts) {
  // The answer bytes are taken as characters unchanged; only text that starts with "#" after
  // trimming goes to the handler.
  std::string text = Trim(std::string(answer.begin(), answer.end()));
  if (text.empty() || text[0] != '#') return text;
  // Without a handler a reference cannot be looked up, so the caller gets the error text instead
  // of the raw reference.
  if (!texts) return Format("Text-Error: %s could not be processed", {text});
  return texts->ResolveText(text);
}

bool CommandResult(const std::string& answer, const std::string& failure) {
  // Trimming and upper-casing make " ok\r" count as "OK".
  std::string u = UpperAscii(Trim(answer));
  if (u == "OK") return true;
  if (u == "ERROR") return false;
  throw EOvraError(failure);
}

bool PasswordStateResult(const std::string& answer, const std::string& failure) {
  std::string u = UpperAscii(Trim(answer));
  if (u == "FREE") return true;
  if (u == "LOCK") return false;
  throw EOvraError(failure);
}

void CheckNewBusAddress(char address) {
  if (address < 'a' || address > 'z') throw EOvraError(Format("Illegal NewBusAddress %s", {std::string(1, address)}));
}

char BusAddressResult(const std::vector<uint8_t>& answer) {
  // The answer must be exactly one byte and a lower-case letter; an empty or longer answer is
  // rejected in the same way as a wrong letter.
  if (answer.size() != 1 || answer[0] < 'a' || answer[0] > 'z') throw EOvraError("Illegal BusAddress received");
  return static_cast<char>(answer[0]);
}

std::vector<uint8_t> TextMessageRequest(char kind, const std::string& destination, const std::string& text) {
  // Kind 'S', destination "12" and text "hi" give "S:12:hi"; colons inside the destination or the
  // text are not escaped.
  std::string s = std::string(1, kind) + ":" + destination + ":" + text;
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> DateTimeRequest(uint32_t time, uint16_t extra) {
  std::vector<uint8_t> b;
  PutU32(b, time);
  PutU16(b, extra);
  return b;
}

TOvraDeviceTime DateTimeResult(const std::vector<uint8_t>& answer) {
  TOvraPayloadReader r(answer);
  TOvraDeviceTime t;
  t.Time = r.U32("time");
  // Extra is read only when at least six bytes came, so a 4- or 5-byte answer leaves it absent;
  // fewer than four bytes raise from U32.
  if (answer.size() >= 6) t.Extra = r.U16("extra");
  return t;
}

bool DateTimeSetResult(const std::vector<uint8_t>& answer, uint32_t sent) {
  // Any other size counts as a failed set instead of raising; the extra field of a six-byte answer
  // is not compared.
  if (answer.size() != 4 && answer.size() != 6) return false;
  TOvraPayloadReader r(answer);
  return r.U32("time") == sent;
}

TOvraDeviceProgress ProgressResult(const std::vector<uint8_t>& answer) {
  TOvraDeviceProgress p;
  // An answer of any size other than four leaves both counts at zero.
  if (answer.size() != 4) return p;
  TOvraPayloadReader r(answer);
  p.Done = r.U16("done");
  p.Total = r.U16("total");
  return p;
}

std::string FileName32(const std::string& name) {
  // substr cuts longer names and resize pads shorter ones, so "ab" becomes "ab" followed by 30
  // blanks.
  std::string s = name.substr(0, 32);
  s.resize(32, ' ');
  return s;
}

std::vector<uint8_t> CreateFileRequest(uint16_t kind, const std::string& name, uint32_t value, uint32_t dateTime,
                                       uint32_t size) {
  std::vector<uint8_t> b;
  // A leading u16 zero, then the kind, giving 2+2+32+4+4+4 = 48 bytes in all.
  PutU16(b, 0);
  PutU16(b, kind);
  std::string n = FileName32(name);
  b.insert(b.end(), n.begin(), n.end());
  PutU32(b, value);
  PutU32(b, dateTime);
  PutU32(b, size);
  return b;
}

std::vector<TOvraDirectoryEntry> DirectoryResult(const std::vector<uint8_t>& answer) {
  TOvraPayloadReader r(answer);
  uint16_t count = r.U16("file count");
  // Each entry then needs 2+2+32+4+4 = 44 bytes, so a count too large for the answer raises at the
  // first field that does not fit.
  if (count > 32000) r.Fail(Format("Illegal file count %d", {static_cast<int>(count)}));
  std::vector<TOvraDirectoryEntry> entries;
  for (uint16_t i = 0; i < count; ++i) {
    TOvraDirectoryEntry e;
    e.Number = r.U16("file number");
    e.Kind = r.U16("file kind");
    std::string name = r.Text(32, "file name");
    size_t end = name.find_last_not_of(' ');
    // An all-blank name makes find_last_not_of return npos and becomes "".
    e.Name = end == std::string::npos ? "" : name.substr(0, end + 1);
    e.Value = r.U32("file value");
    e.Date = r.U32("file date");
    entries.push_back(std::move(e));
  }
  return entries;
}

} // namespace plova
