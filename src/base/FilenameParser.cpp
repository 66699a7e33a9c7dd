/*
 * Turns a naming template into a file name. SetTemplate rewrites the macros %Date, %Time, %Nr and
 * %Name into the placeholders that Replace understands. The value setters store the name, the
 * number and the decoded date parts, and GetResult substitutes them into FResult in place. A
 * second GetResult without a new SetTemplate or SetPattern therefore finds no placeholders left.
 * The static helpers edit template text for the naming dialog, and PathInFolder joins a produced
 * name to its folder while refusing names that step outside it.
 */
#include "base/DataUtils.h"
#include "base/FilenameParser.h"

#include "base/Errors.h"

#include <algorithm>

namespace plova {

namespace {

const char* const kPresets[TFilenameParser::kPresetCount] = {
    "%Name_%Nr:1_%Date_%Time", "%Nr:1_%Name_%Date_%Time", "%Date_%Time_%Name_%Nr:1", "%Date_%Time_%Nr:1_%Name"};
const char* const kDateForm = "%YYYY-%MM:2-%DD:2";
const char* const kTimeForm = "%hh:2%mm:2%ss:2";

// Scanning resumes after the inserted text, so text that repl brings in is never searched again
// and the loop always ends.
void ReplaceAllIn(std::string& s, const std::string& find, const std::string& repl) {
  size_t pos = 0;
  while ((pos = s.find(find, pos)) != std::string::npos) {
    s.replace(pos, find.size(), repl);
    pos += repl.size();
  }
}

} // namespace

const char* TFilenameParser::PresetTemplate(int index) {
  if (index < 0 || index >= kPresetCount) throw EOvraError("Preset index out of range");
  return kPresets[index];
}

void TFilenameParser::SetTemplate(const std::string& templ) {
  FTemplate = templ;
  std::string p = templ;
  // Example: "%Name_%Nr:1_%Date" becomes "%n_%#:1_%YYYY-%MM:2-%DD:2", which is what both FPattern
  // and FResult hold afterwards.
  ReplaceAllIn(p, "%Date", kDateForm);
  ReplaceAllIn(p, "%Time", kTimeForm);
  ReplaceAllIn(p, "%Nr", "%#");
  ReplaceAllIn(p, "%Name", "%n");
  FPattern = p;
  FResult = p;
}

void TFilenameParser::SetTemplateType(int index) { SetTemplate(PresetTemplate(index)); }

void TFilenameParser::SetPattern(const std::string& pattern) {
  FPattern = pattern;
  FResult = pattern;
}

std::string TFilenameParser::SafeName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return "_";
  std::string s = name;
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
  }
  return s;
}

void TFilenameParser::SetName(const std::string& name) { FName = SafeName(name); }

void TFilenameParser::SetDateTime(TDateTime t) {
  TDateTimeParts p = DecodeDateTime(t);
  FYear = static_cast<uint16_t>(p.Year);
  FMonth = static_cast<uint16_t>(p.Month);
  FDay = static_cast<uint16_t>(p.Day);
  FHour = static_cast<uint16_t>(p.Hour);
  FMinute = static_cast<uint16_t>(p.Minute);
  FSecond = static_cast<uint16_t>(p.Second);
}

void TFilenameParser::Replace(const std::string& placeholder, const std::string& value) {
  size_t pos = 0;
  for (;;) {
    size_t at = FResult.find(placeholder, pos);
    if (at == std::string::npos) return;
    size_t end = at + placeholder.size();
    std::string v = value;
    // A ':' after the placeholder takes the next character as a minimum width. Example: "%#:3"
    // with FNumber 7 gives "007", and "%MM:2" with month 11 stays "11". A ':' at the very end of
    // FResult is dropped with width 0.
    if (end < FResult.size() && FResult[end] == ':') {
      size_t width = 0;
      size_t consumed = 1;
      if (end + 1 < FResult.size()) {
        char w = FResult[end + 1];
        if (w >= '0' && w <= '9') width = static_cast<size_t>(w - '0');
        consumed = 2;  // the width character goes, digit or not
      }
      if (v.size() < width) v.insert(0, width - v.size(), '0');
      end += consumed;
    }
    FResult.replace(at, end - at, v);
    // The search continues after the inserted value, so text from value is not treated as another
    // placeholder in this call.
    pos = at + v.size();
  }
}

std::string TFilenameParser::GetResult() {
  if (FPattern.empty()) return "";
  // The name is substituted last, so placeholder-like text inside a device name stays literal in
  // the result.
  Replace("%YYYY", std::to_string(FYear));
  Replace("%MM", std::to_string(FMonth));
  Replace("%DD", std::to_string(FDay));
  Replace("%hh", std::to_string(FHour));
  Replace("%mm", std::to_string(FMinute));
  Replace("%ss", std::to_string(FSecond));
  Replace("%#", std::to_string(FNumber));
  Replace("%n", FName);
  return FResult;
}

std::string TFilenameParser::ApplyDigits(const std::string& templ, char digit) {
  std::string t = templ;
  size_t colon = t.find(':');
  // Only the first ':' is touched, and a ':' in the last position is left alone.
  if (colon != std::string::npos && colon + 1 < t.size()) t[colon + 1] = digit;
  return t;
}

std::string TFilenameParser::InsertMacro(const std::string& templ, const std::string& macro) {
  std::string t = templ;
  // The "_"-prefixed form is removed first so its separator goes with it. Example: "%Date_%Name"
  // with macro "%Date" loses "%Date" to give "_%Name", becomes "_%Name_%Date", and then drops the
  // leading "_" to give "%Name_%Date".
  ReplaceAllIn(t, "_" + macro, "");
  ReplaceAllIn(t, macro, "");
  t = Trim(t) + "_" + macro;
  if (!t.empty() && t[0] == '_') t.erase(0, 1);
  return t;
}

std::string TFilenameParser::InsertNumberMacro(const std::string& templ, char digit) {
  std::string t = templ;
  for (const char* m : {"_%Nr:", "%Nr:"}) {
    size_t at = t.find(m);
    if (at != std::string::npos) {
      // The removed length covers the pattern plus the one width character after it, clipped at
      // the string's end, so "_%Nr:3" goes whole.
      size_t len = std::string(m).size() + 1;
      t.erase(at, std::min(len, t.size() - at));
      break;
    }
  }
  t = Trim(t) + "_%Nr:" + std::string(1, digit);
  if (!t.empty() && t[0] == '_') t.erase(0, 1);
  return t;
}

// Both paths are normalised lexically, without touching the disk. Example: with folder "/f",
// "a/../../x" normalises to "/x", whose path relative to "/f" starts with ".." and is refused,
// while "a/../x" passes as "/f/x"; "." gives the relative path "." and is refused.
std::filesystem::path PathInFolder(const std::filesystem::path& folder, const std::string& fileName) {
  std::filesystem::path name(fileName);
  auto fail = [&] { throw EFileError("The file name \"" + fileName + "\" leaves the folder \"" + folder.string() + "\""); };
  if (fileName.empty() || name.is_absolute()) fail();
  std::filesystem::path base = folder.lexically_normal();
  std::filesystem::path full = (base / name).lexically_normal();
  std::filesystem::path rel = full.lexically_relative(base);
  if (rel.empty() || rel == "." || *rel.begin() == "..") fail();
  return full;
}

} // namespace plova
