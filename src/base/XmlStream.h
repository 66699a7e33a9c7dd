#pragma once
// The XML dialect of every file the system writes itself: attributes carry
// the data, elements nest at most 15 deep, six character references exist.
// TXmlWriter produces it line by line (CR LF); TXmlReader is a forward-only
// tag scanner that stops exactly after the tag it returns, so that a file may
// continue with binary bytes right after its XML block.

#include "base/DateTime.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plova {

// Ordered name=value pairs; values kept in escaped form.
using TXmlAttributes = std::vector<std::pair<std::string, std::string>>;

// "&" "<" ">" '"' "'" and CR LF to their references ("&#10;" for CR LF).
std::string XmlEscape(std::string_view s);
// The reverse: only the six references are decoded.
std::string XmlUnescape(std::string_view s);

// Value encodings shared by writer, reader and the settings store.
std::string XmlBoolToStr(bool b);
std::string XmlIntToStr(int64_t i);
// v / 10^decimals with exactly `decimals` digits, '.' separator.
std::string XmlFixedToStr(int64_t v, int decimals);
// Fixed notation with `decimals` digits, '.' separator (never the locale's).
std::string XmlFloatToStr(double x, int decimals);
// "yyyy-mm-ddThh:mm:ss.zzz"; milliseconds rounded to the nearest one.
std::string XmlDateTimeToStr(TDateTime t);
bool XmlStrToBool(std::string_view s, bool def);
int64_t XmlStrToInt(std::string_view s, int64_t def);
double XmlStrToFloat(std::string_view s, double def);
// Milliseconds are not read; any deviation from the form or an invalid date
// gives def.
TDateTime XmlStrToDateTime(std::string_view s, TDateTime def);

constexpr int kXmlMaxDepth = 15;

class TXmlWriter {
public:
  TXmlWriter() = default;
  TXmlWriter(const TXmlWriter&) = delete;
  TXmlWriter& operator=(const TXmlWriter&) = delete;

  void WriteHeader();
  void WriteText(std::string_view s);

  void AddAttrBool(std::string_view name, bool b);
  void AddAttrBoolIfNot(std::string_view name, bool b, bool def);
  void AddAttrInt(std::string_view name, int64_t i);
  void AddAttrIntIfNot(std::string_view name, int64_t i, int64_t def);
  void AddAttrDateTime(std::string_view name, TDateTime t);
  void AddAttrString(std::string_view name, std::string_view s);
  void AddAttrStringIfNot(std::string_view name, std::string_view s, std::string_view def);
  void AddAttrRaw(std::string_view name, std::string_view s);
  void AddAttrFixed(std::string_view name, int64_t v, int decimals);
  void AddAttrFloat(std::string_view name, double x, int decimals);
  // Every pair in order, values written as they stand (already escaped).
  void AddAttrList(const TXmlAttributes& list);

  void OpenElement(std::string_view name);
  void CloseElement(std::string_view name);
  void EmptyElement(std::string_view name);
  void TextElement(std::string_view name, std::string_view text);
  void TextElementString(std::string_view name, std::string_view text);
  void TextElementInt(std::string_view name, int64_t i);
  void TextElementFixed(std::string_view name, int64_t v, int decimals);
  void TextElementFloat(std::string_view name, double x, int decimals);

  int Depth() const { return FDepth; }
  // The memory buffer (empty once output is redirected).
  const std::string& Buffer() const { return FBuffer; }
  // Writes the buffer safely (temporary file and rename). Raises EFileError.
  void SaveToFile(const std::filesystem::path& path, unsigned mode = 0644) const;
  void SaveToStream(std::ostream& out) const;
  // All further output goes to out (the caller keeps it alive).
  void RedirectOutput(std::ostream& out);

private:
  void Put(std::string_view s);
  void Attr(std::string_view name, std::string_view value);
  std::string FBuffer;
  std::ostream* FOut = nullptr;
  int FDepth = 0;
  std::string FOpenNames[kXmlMaxDepth + 1];
  std::string FIndent;
  std::string FPending;
};

enum class TXmlTagKind { None = 0, Open = 1, Close = 2, Empty = 3, Text = 4 };

// The three words of the running key of scrambled files: multiplier A,
// increment B and initial state K.
struct TXmlScrambleKey {
  uint16_t A, B, K;
};
constexpr TXmlScrambleKey kXmlScrambleKey{51, 77, 19};

// Decodes a scrambled file ("CvCrypt:" line with an MD5 checksum, then one
// line of hex text) to its plain text. Raises "Checksum not valid!" or the
// hex conversion error.
std::string XmlDescramble(std::string_view fileText, const TXmlScrambleKey& key = kXmlScrambleKey);
// The inverse, for tests and tools: builds a scrambled file from plain text.
std::string XmlScramble(std::string_view plain, const TXmlScrambleKey& key = kXmlScrambleKey);

class TXmlReader {
public:
  TXmlReader() = default;
  TXmlReader(const TXmlReader&) = delete;
  TXmlReader& operator=(const TXmlReader&) = delete;

  // Reads the whole file; a scrambled file (first line holding "CvCrypt:")
  // is decoded first. Raises EFileError when the file cannot be read.
  void LoadFromFile(const std::filesystem::path& path);
  // Takes the text as it is (no scrambling check).
  void LoadFromString(std::string text);
  void LoadFromStream(std::istream& in);
  // Reads directly from the caller's stream from its current position; the
  // stream stands right after the last tag returned.
  void RedirectInput(std::istream& in);
  void Reset();

  void NextTag();
  // Reads on until a start, empty or text element of that name; raises the
  // read error at the end of input.
  bool FindTag(std::string_view name);
  void MarkLevel() { FMarkDepth = FDepth; }
  bool NextInLevel();

  const std::string& TagName() const { return FTagName; }
  TXmlTagKind TagKind() const { return FTagKind; }
  const TXmlAttributes& Attributes() const { return FAttributes; }
  int Depth() const { return FDepth; }

  // Attribute getters: names compared case-insensitively, first one wins.
  // Malformed values give the default; they never raise.
  bool HasAttr(std::string_view name) const;
  std::string GetRaw(std::string_view name) const;
  bool GetBool(std::string_view name, bool def) const;
  int64_t GetInt(std::string_view name, int64_t def) const;
  double GetFloat(std::string_view name, double def) const;
  TDateTime GetDateTime(std::string_view name, TDateTime def) const;
  std::string GetString(std::string_view name, std::string_view def) const;
  std::string GetText(std::string_view def) const;
  void CopyAttributes(TXmlAttributes& list) const { list = FAttributes; }

  // Offset in the memory buffer just after the last byte consumed (memory
  // input only).
  size_t Position() const { return FPos - FPushback.size(); }

private:
  char ReadChar();
  std::string ReadUntil(char c);
  void ParseAttributes(std::string rest);
  const std::string* FindAttr(std::string_view name) const;

  std::string FBuffer;
  size_t FPos = 0;
  std::istream* FIn = nullptr;
  std::string FPushback;
  std::string FTagName;
  TXmlTagKind FTagKind = TXmlTagKind::None;
  TXmlAttributes FAttributes;
  std::string FText;
  int FDepth = 0;
  int FMarkDepth = 0;
  std::string FOpenNames[kXmlMaxDepth + 1];
};

} // namespace plova
