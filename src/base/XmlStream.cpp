/*
 * Reads and writes the program's XML dialect without building a document tree. TXmlWriter emits
 * indented element lines, collecting attributes in FPending until the next element call, and
 * either buffers the text for SaveToFile and SaveToStream or writes straight to a redirected
 * stream. TXmlReader steps through tags with NextTag, keeping a stack of open names for depth and
 * end-tag checks, and the Get… functions read attributes of the current tag. Shared helpers escape
 * text and encode values, and a scrambled form made of a checksum line and a hex line is undone on
 * loading.
 */
#include "base/XmlStream.h"

#include "base/Errors.h"
#include "base/Md5.h"
#include "base/DataUtils.h"
#include "base/SafeFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

namespace plova {

namespace {

const char* const kUnexpectedEndTag = "XML Error: Unexpected End Tag";
const char* const kTooDeep = "XMLStreamError: More then 16 Levels";
const char* const kReadError = "Stream-Lesefehler";

// Every byte up to and including the space counts as blank, so tabs, line ends and other control
// bytes are trimmed too.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Folds only ASCII letters; Latin-1 letters above 127 compare as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool ParseDigits(std::string_view s, int& v) {
  v = 0;
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Escaping and value encodings

std::string XmlEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    // Only the pair CR LF becomes &#10;, which XmlUnescape turns back into CR LF; a lone CR or LF
    // is written unchanged.
    case '\r':
      if (i + 1 < s.size() && s[i + 1] == '\n') {
        out += "&#10;";
        ++i;
      } else {
        out += c;
      }
      break;
    default: out += c;
    }
  }
  return out;
}

std::string XmlUnescape(std::string_view s) {
  // One left-to-right pass gives the same result as replacing "&#10;",
  // "&apos;", "&quot;", "&gt;", "&lt;" and finally "&amp;" one after the other.
  static const struct {
    std::string_view ref;
    std::string_view text;
  } kRefs[] = {{"&#10;", "\r\n"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}};
  if (s.find('&') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '&') {
      bool done = false;
      for (const auto& r : kRefs) {
        if (s.compare(i, r.ref.size(), r.ref) == 0) {
          out += r.text;
          // Output is never rescanned, so "&amp;lt;" gives "&lt;" rather than "<"; an ampersand
          // that starts no known reference is copied as it is.
          i += r.ref.size();
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    out += s[i++];
  }
  return out;
}

std::string XmlBoolToStr(bool b) { return b ? "1" : "0"; }
std::string XmlIntToStr(int64_t i) { return std::to_string(i); }

std::string XmlFixedToStr(int64_t v, int decimals) {
  if (decimals <= 0) return std::to_string(v);
  // Negating in unsigned arithmetic gives the magnitude even for the most negative int64_t.
  uint64_t mag = v < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  uint64_t pow = 1;
  for (int i = 0; i < decimals && i < 19; ++i) pow *= 10;
  std::string frac = std::to_string(mag % pow);
  if (static_cast<int>(frac.size()) < decimals) frac.insert(0, static_cast<size_t>(decimals) - frac.size(), '0');
  // Worked example: v = -1234 with 2 decimals gives mag 1234, pow 100, frac "34" and "-12.34"; v =
  // 5 with 3 decimals pads frac to "005" for "0.005".
  return (v < 0 ? "-" : "") + std::to_string(mag / pow) + "." + frac;
}

std::string XmlFloatToStr(double x, int decimals) {
  char buf[400];
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  // NaN and infinities are written as zero with the asked number of decimals, so the output is
  // always a plain number.
  if (!std::isfinite(x)) x = 0.0;
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr);
}

std::string XmlDateTimeToStr(TDateTime t) {
  TDateTimeParts p = DecodeDateTime(t);
  char buf[40];
  // The layout is YYYY-MM-DDThh:mm:ss.mmm, with milliseconds always present.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                p.Second, p.MilliSecond);
  return buf;
}

bool XmlStrToBool(std::string_view s, bool def) {
  // The words match regardless of case; anything else, the empty string included, gives def.
  if (SameNoCase(s, "0") || SameNoCase(s, "false") || SameNoCase(s, "no")) return false;
  if (SameNoCase(s, "1") || SameNoCase(s, "true") || SameNoCase(s, "yes")) return true;
  return def;
}

int64_t XmlStrToInt(std::string_view s, int64_t def) {
  int64_t v = 0;
  if (s.empty()) return def;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // The whole text must be the number: from_chars accepts no leading blank or plus sign, and
  // trailing bytes or an out-of-range value give def.
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return def;
  return v;
}

double XmlStrToFloat(std::string_view s, double def) {
  double v = 0;
  if (s.empty()) return def;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // As for integers, a partial parse or an overflow to infinity gives def.
  if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v)) return def;
  return v;
}

TDateTime XmlStrToDateTime(std::string_view s, TDateTime def) {
  // Only the first 19 characters are read, so a fraction of seconds after them is ignored; the
  // separators must sit at fixed places.
  if (s.size() < 19) return def;
  if (s[4] != '-' || s[7] != '-' || s[13] != ':' || s[16] != ':' || (s[10] != 'T' && s[10] != 't')) return def;
  TDateTimeParts p;
  if (!ParseDigits(s.substr(0, 4), p.Year) || !ParseDigits(s.substr(5, 2), p.Month) ||
      !ParseDigits(s.substr(8, 2), p.Day) || !ParseDigits(s.substr(11, 2), p.Hour) ||
      !ParseDigits(s.substr(14, 2), p.Minute) || !ParseDigits(s.substr(17, 2), p.Second))
    return def;
  TDateTime t;
  if (!TryEncodeDateTime(p, t)) return def;
  return t;
}

// ---------------------------------------------------------------------------
// Writer

void TXmlWriter::Put(std::string_view s) {
  // After RedirectOutput each piece goes straight to the stream, and FBuffer, which SaveToFile and
  // SaveToStream write, gets nothing more.
  if (FOut)
    FOut->write(s.data(), static_cast<std::streamsize>(s.size()));
  else
    FBuffer.append(s);
}

void TXmlWriter::WriteHeader() { Put("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"); }
void TXmlWriter::WriteText(std::string_view s) { Put(s); }

// The value is appended as given; callers that need escaping go through AddAttrString. The
// attribute belongs to whichever element call comes next.
void TXmlWriter::Attr(std::string_view name, std::string_view value) {
  FPending += ' ';
  FPending += name;
  FPending += "=\"";
  FPending += value;
  FPending += '"';
}

void TXmlWriter::AddAttrBool(std::string_view name, bool b) { Attr(name, XmlBoolToStr(b)); }
void TXmlWriter::AddAttrBoolIfNot(std::string_view name, bool b, bool def) {
  if (b != def) AddAttrBool(name, b);
}
void TXmlWriter::AddAttrInt(std::string_view name, int64_t i) { Attr(name, XmlIntToStr(i)); }
void TXmlWriter::AddAttrIntIfNot(std::string_view name, int64_t i, int64_t def) {
  if (i != def) AddAttrInt(name, i);
}
void TXmlWriter::AddAttrDateTime(std::string_view name, TDateTime t) { Attr(name, XmlDateTimeToStr(t)); }
void TXmlWriter::AddAttrString(std::string_view name, std::string_view s) { Attr(name, XmlEscape(s)); }
void TXmlWriter::AddAttrStringIfNot(std::string_view name, std::string_view s, std::string_view def) {
  if (s != def) AddAttrString(name, s);
}
void TXmlWriter::AddAttrRaw(std::string_view name, std::string_view s) { Attr(name, s); }
void TXmlWriter::AddAttrFixed(std::string_view name, int64_t v, int decimals) { Attr(name, XmlFixedToStr(v, decimals)); }
void TXmlWriter::AddAttrFloat(std::string_view name, double x, int decimals) { Attr(name, XmlFloatToStr(x, decimals)); }
void TXmlWriter::AddAttrList(const TXmlAttributes& list) {
  for (const auto& [n, v] : list) Attr(n, v);
}

void TXmlWriter::OpenElement(std::string_view name) {
  // Each element takes its own line, indented two spaces per open level and ended by CR LF.
  std::string line = FIndent + "<" + std::string(name) + FPending + ">\r\n";
  FPending.clear();
  Put(line);
  // FOpenNames records each open name for CloseElement to check, and both checks hold FDepth
  // within kXmlMaxDepth.
  if (FDepth > kXmlMaxDepth) throw EXmlError(kTooDeep);
  FOpenNames[FDepth] = name;
  ++FDepth;
  if (FDepth > kXmlMaxDepth) throw EXmlError(kTooDeep);
  FIndent += "  ";
}

void TXmlWriter::CloseElement(std::string_view name) {
  --FDepth;
  // Closing must name the innermost open element; a stray close leaves FDepth at zero rather than
  // negative before throwing.
  if (FDepth < 0 || FOpenNames[FDepth] != name) {
    if (FDepth < 0) FDepth = 0;
    throw EXmlError(kUnexpectedEndTag);
  }
  FIndent.assign(static_cast<size_t>(2 * FDepth), ' ');
  Put(FIndent + "</" + std::string(name) + ">\r\n");
}

void TXmlWriter::EmptyElement(std::string_view name) {
  std::string line = FIndent + "<" + std::string(name) + FPending + " />\r\n";
  FPending.clear();
  Put(line);
}

void TXmlWriter::TextElement(std::string_view name, std::string_view text) {
  std::string n(name);
  std::string line = FIndent + "<" + n + FPending + ">" + std::string(text) + "</" + n + ">\r\n";
  FPending.clear();
  Put(line);
}

void TXmlWriter::TextElementString(std::string_view name, std::string_view text) { TextElement(name, XmlEscape(text)); }
void TXmlWriter::TextElementInt(std::string_view name, int64_t i) { TextElement(name, XmlIntToStr(i)); }
void TXmlWriter::TextElementFixed(std::string_view name, int64_t v, int decimals) {
  TextElement(name, XmlFixedToStr(v, decimals));
}
void TXmlWriter::TextElementFloat(std::string_view name, double x, int decimals) {
  TextElement(name, XmlFloatToStr(x, decimals));
}

// Writes only FBuffer, which holds the whole document only when output was never redirected.
void TXmlWriter::SaveToFile(const std::filesystem::path& path, unsigned mode) const {
  SafeWriteFile(path, FBuffer, mode);
}

void TXmlWriter::SaveToStream(std::ostream& out) const {
  out.write(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
}

void TXmlWriter::RedirectOutput(std::ostream& out) { FOut = &out; }

// ---------------------------------------------------------------------------
// Scrambled files

namespace {

std::vector<std::string_view> SplitLines(std::string_view text, size_t maxLines) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // A CR LF pair counts as one line break and a lone CR or LF as one each; text that ends in a
  // break yields a last, empty line.
  while (start <= text.size() && lines.size() < maxLines) {
    size_t e = text.find_first_of("\r\n", start);
    if (e == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, e - start));
    start = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

bool HasCryptMark(std::string_view line) {
  static const std::string_view kMark = "cvcrypt:";
  if (line.size() < kMark.size()) return false;
  // The mark may stand anywhere in the line; only the line is case-folded, since kMark is lower
  // case.
  for (size_t i = 0; i + kMark.size() <= line.size(); ++i) {
    size_t k = 0;
    while (k < kMark.size() && Lower(line[i + k]) == kMark[k]) ++k;
    if (k == kMark.size()) return true;
  }
  return false;
}

} // namespace

std::string XmlDescramble(std::string_view fileText, const TXmlScrambleKey& key) {
  auto lines = SplitLines(fileText, 2);
  std::string_view line1 = lines.size() > 0 ? lines[0] : std::string_view();
  std::string_view line2 = lines.size() > 1 ? lines[1] : std::string_view();
  // The first line carries an eight-character mark followed by the 32-digit MD5 of the hex line,
  // as XmlScramble writes it; a shorter line or a different digest throws.
  std::string_view sum = line1.size() >= 40 ? line1.substr(8, 32) : std::string_view();
  if (sum.empty() || sum != Md5Hex(line2)) throw EXmlError("Checksum not valid!");
  std::string plain;
  plain.reserve(line2.size() / 2);
  uint16_t k = key.K;
  // Each pair of hex digits is one byte; an odd last digit is dropped.
  for (size_t i = 0; i + 1 < line2.size(); i += 2) {
    unsigned c = static_cast<unsigned>(HexCharToInt(line2[i]) * 16 + HexCharToInt(line2[i + 1]));
    unsigned p = (c ^ (k >> 8)) & 0xFF;
    plain += static_cast<char>(p);
    // The key state advances from the plain byte, as in XmlScramble, so both sides walk the same
    // sequence: with K = 0x1234 the first byte is XORed with 0x12, so cipher 0x41 gives plain
    // 0x53.
    k = static_cast<uint16_t>((((p + k) % 256) * key.A + key.B) % 65536);
  }
  return plain;
}

std::string XmlScramble(std::string_view plain, const TXmlScrambleKey& key) {
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  hex.reserve(plain.size() * 2);
  uint16_t k = key.K;
  for (char ch : plain) {
    unsigned p = static_cast<unsigned char>(ch);
    unsigned c = (p ^ (k >> 8)) & 0xFF;
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
    k = static_cast<uint16_t>((((p + k) % 256) * key.A + key.B) % 65536);
  }
  return "CvCrypt:" + Md5Hex(hex) + "\r\n" + hex + "\r\n";
}

// ---------------------------------------------------------------------------
// Reader

void TXmlReader::LoadFromFile(const std::filesystem::path& path) {
  std::string text = ReadWholeFile(path);
  size_t eol = text.find_first_of("\r\n");
  // Only the first line is tested for the mark; a scrambled file is turned back into plain text
  // before parsing.
  if (HasCryptMark(std::string_view(text).substr(0, eol))) text = XmlDescramble(text);
  LoadFromString(std::move(text));
}

void TXmlReader::LoadFromString(std::string text) {
  FBuffer = std::move(text);
  FIn = nullptr;
  Reset();
}

void TXmlReader::LoadFromStream(std::istream& in) {
  // The stream is read to its end up front; RedirectInput instead reads it character by character
  // while parsing.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LoadFromString(std::move(text));
}

void TXmlReader::RedirectInput(std::istream& in) {
  FIn = &in;
  FBuffer.clear();
  Reset();
}

void TXmlReader::Reset() {
  FPos = 0;
  FAttributes.clear();
  FText.clear();
  FTagName.clear();
  FTagKind = TXmlTagKind::None;
  FDepth = 0;
  FMarkDepth = 0;
  FPushback.clear();
}

char TXmlReader::ReadChar() {
  if (!FPushback.empty()) {
    char c = FPushback.front();
    FPushback.erase(0, 1);
    return c;
  }
  if (FIn) {
    int c = FIn->get();
    // Running out of input always throws kReadError; there is no end-of-data result.
    if (c == std::char_traits<char>::eof()) throw EXmlError(kReadError);
    return static_cast<char>(c);
  }
  if (FPos >= FBuffer.size()) throw EXmlError(kReadError);
  return FBuffer[FPos++];
}

std::string TXmlReader::ReadUntil(char c) {
  std::string s;
  while (!FPushback.empty()) {
    char ch = ReadChar();
    if (ch == c) return std::string(TrimView(s));
    s += ch;
  }
  if (!FIn) {
    // For a buffer, memchr finds c in one step; the text before it is appended and c itself is
    // consumed.
    const void* hit = std::memchr(FBuffer.data() + FPos, c, FBuffer.size() - FPos);
    if (!hit) {
      FPos = FBuffer.size();
      throw EXmlError(kReadError);
    }
    size_t end = static_cast<size_t>(static_cast<const char*>(hit) - FBuffer.data());
    s.append(FBuffer, FPos, end - FPos);
    FPos = end + 1;
    return std::string(TrimView(s));
  }
  for (;;) {
    char ch = ReadChar();
    if (ch == c) return std::string(TrimView(s));
    s += ch;
  }
}

void TXmlReader::NextTag() {
  FTagName.clear();
  FAttributes.clear();
  FTagKind = TXmlTagKind::None;
  char c;
  for (;;) {
    ReadUntil('<');
    c = ReadChar();
    if (c != '?' && c != '!') break;
    // Declarations, comments and DOCTYPE: skip the nested construct.
    int count = 1;
    // Counting angle brackets skips a nested construct whole: "<!DOCTYPE x [<!ENTITY y>]>" ends
    // only at its last bracket.
    while (count > 0) {
      char d = ReadChar();
      if (d == '<') ++count;
      else if (d == '>') --count;
    }
  }
  FPushback.insert(FPushback.begin(), c);
  std::string body = ReadUntil('>');
  if (body.empty()) throw EXmlError("XML Unknown-Tag-Error");

  TXmlTagKind kind = TXmlTagKind::Open;
  if (body[0] == '/') {
    kind = TXmlTagKind::Close;
    body.erase(0, 1);
  }
  if (!body.empty() && body.back() == '/') {
    kind = TXmlTagKind::Empty;
    FText.clear();
    body.pop_back();
  }
  if (kind == TXmlTagKind::Close) {
    --FDepth;
    // An end tag must match the innermost open name exactly, case included.
    if (FDepth < 0 || body != FOpenNames[FDepth]) {
      if (FDepth < 0) FDepth = 0;
      throw EXmlError(kUnexpectedEndTag);
    }
    FTagName = body;
    FTagKind = kind;
    return;
  }

  size_t blank = 0;
  while (blank < body.size() && !IsBlank(body[blank])) ++blank;
  if (blank < body.size()) {
    FTagName = body.substr(0, blank);
    ParseAttributes(body.substr(blank + 1));
  } else {
    FTagName = body;
  }
  if (FTagName.empty()) throw EXmlError("XML Unknown-Tag-Error");

  if (kind == TXmlTagKind::Open) {
    // The trimmed text up to the next tag is kept in FText; if that tag closes this element, the
    // pair counts as one Text tag and opens no level.
    FText = ReadUntil('<');
    char next = ReadChar();
    if (next == '/') {
      if (ReadUntil('>') != FTagName) throw EXmlError(FTagName + " is not right closed.");
      kind = TXmlTagKind::Text;
    } else {
      // Otherwise "<" and the peeked character are put back in that order, so the next NextTag
      // starts at the child tag.
      FPushback.insert(0, 1, next);
      FPushback.insert(0, 1, '<');
    }
    if (kind == TXmlTagKind::Open) {
      // Only Open tags are pushed on the name stack, which is checked against kXmlMaxDepth before
      // and after the push.
      if (FDepth > kXmlMaxDepth) throw EXmlError(kTooDeep);
      FOpenNames[FDepth] = FTagName;
      ++FDepth;
      if (FDepth > kXmlMaxDepth) throw EXmlError(kTooDeep);
    }
  }
  FTagKind = kind;
}

void TXmlReader::ParseAttributes(std::string rest) {
  std::string_view r = rest;
  for (;;) {
    r = TrimView(r);
    if (r.empty()) return;
    size_t eq = r.find('=');
    if (eq == std::string_view::npos) return;
    std::string_view name = r.substr(0, eq);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    r.remove_prefix(eq + 1);
    while (!r.empty() && IsBlank(r.front())) r.remove_prefix(1);
    // Values must be quoted with single or double quotes; the closing quote is the next one of the
    // same kind.
    if (r.empty() || (r[0] != '"' && r[0] != '\'')) throw EXmlError("XML Error: Attribute not quoted");
    char q = r[0];
    size_t close = r.find(q, 1);
    if (close == std::string_view::npos) throw EXmlError("XML Error: Attribute not quoted");
    // Values are stored as written, still escaped; GetString unescapes them, GetRaw does not.
    FAttributes.emplace_back(std::string(name), std::string(r.substr(1, close - 1)));
    r.remove_prefix(close + 1);
  }
}

bool TXmlReader::FindTag(std::string_view name) {
  for (;;) {
    // Skips every tag until one named name opens, is empty or carries text; at the end of input
    // NextTag throws instead of this returning false.
    NextTag();
    if (FTagName == name && (FTagKind == TXmlTagKind::Open || FTagKind == TXmlTagKind::Empty ||
                             FTagKind == TXmlTagKind::Text))
      return true;
  }
}

bool TXmlReader::NextInLevel() {
  NextTag();
  // True while the tag just read lies at or below the marked level; a close tag that takes FDepth
  // under FMarkDepth ends the level.
  return FDepth >= FMarkDepth;
}

const std::string* TXmlReader::FindAttr(std::string_view name) const {
  // Names compare case-insensitively, and the first match wins when a name repeats.
  for (const auto& [n, v] : FAttributes)
    if (SameNoCase(n, name)) return &v;
  return nullptr;
}

bool TXmlReader::HasAttr(std::string_view name) const { return FindAttr(name) != nullptr; }

std::string TXmlReader::GetRaw(std::string_view name) const {
  const std::string* v = FindAttr(name);
  return v ? *v : std::string();
}

bool TXmlReader::GetBool(std::string_view name, bool def) const {
  const std::string* v = FindAttr(name);
  return v ? XmlStrToBool(*v, def) : def;
}

int64_t TXmlReader::GetInt(std::string_view name, int64_t def) const {
  const std::string* v = FindAttr(name);
  return v ? XmlStrToInt(*v, def) : def;
}

double TXmlReader::GetFloat(std::string_view name, double def) const {
  const std::string* v = FindAttr(name);
  return v ? XmlStrToFloat(*v, def) : def;
}

TDateTime TXmlReader::GetDateTime(std::string_view name, TDateTime def) const {
  const std::string* v = FindAttr(name);
  return v ? XmlStrToDateTime(*v, def) : def;
}

std::string TXmlReader::GetString(std::string_view name, std::string_view def) const {
  const std::string* v = FindAttr(name);
  if (!v || v->empty()) return std::string(def);
  return XmlUnescape(*v);
}

std::string TXmlReader::GetText(std::string_view def) const {
  if (FText.empty()) return std::string(def);
  return XmlUnescape(FText);
}

} // namespace plova
