/*
 * Checks and maintains the CRC line of HTML documents held as a vector of lines. Markers are found
 * by comparing lines trimmed and upper-cased, so " <Body> " matches "<BODY>". The body CRC feeds
 * each line between the markers into the CRC-32 helpers without line ends. ReplaceDocumentRemark
 * joins the lines, edits the comment section and re-splits before any CRC rewrite, so the CRC
 * covers the final lines.
 */
#include "base/DocumentCrc.h"

#include "base/Crc32.h"
#include "base/HtmlPage.h"

#include <cctype>
#include <cstdio>

namespace plova {

namespace {

std::string TrimmedUpper(const std::string& s) {
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  std::string out = s.substr(first, last - first);
  // Each byte is upper-cased on its own through std::toupper.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool LineIs(const std::string& line, const char* upperTag) { return TrimmedUpper(line) == upperTag; }

// Index of the first "<crc32>" line, or lines.size().
size_t CrcMarker(const std::vector<std::string>& lines) {
  size_t i = 0;
  while (i < lines.size() && !LineIs(lines[i], "<CRC32>")) ++i;
  return i;
}

} // namespace

uint32_t DocumentBodyCrc(const std::vector<std::string>& lines) {
  size_t i = 0;
  while (i < lines.size() && !LineIs(lines[i], "<BODY>")) ++i;
  uint32_t crc = Crc32Init();
  // Scanning starts after "<body>"; with no "<body>", i passes the end and no line is fed.
  for (++i; i < lines.size() && !LineIs(lines[i], "</BODY>"); ++i) crc = Crc32UpdateBuffer(crc, lines[i]);
  return Crc32Final(crc);
}

std::string DocumentCrcText(uint32_t crc) {
  char text[12];
  // "%X" drops leading zeros, so 0x0000ABCD is written "ABCD"; 12 bytes hold eight digits and the
  // terminator.
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(crc));
  return text;
}

bool DocumentHasCrc(const std::vector<std::string>& lines) { return CrcMarker(lines) < lines.size(); }

bool DocumentCrcValid(const std::vector<std::string>& lines) {
  const size_t marker = CrcMarker(lines);
  if (marker == lines.size()) return true;
  if (marker + 1 == lines.size()) return false;
  return TrimmedUpper(lines[marker + 1]) == DocumentCrcText(DocumentBodyCrc(lines));
}

bool RewriteDocumentCrc(std::vector<std::string>& lines) {
  const size_t marker = CrcMarker(lines);
  if (marker == lines.size()) return false;
  const std::string crc = DocumentCrcText(DocumentBodyCrc(lines));
  if (marker + 1 == lines.size()) lines.push_back(crc);
  else lines[marker + 1] = crc;
  return true;
}

bool ReplaceDocumentRemark(std::vector<std::string>& lines, const std::string& remark) {
  // Validity must be judged before the edit: afterwards the body has changed and the old CRC line
  // could never match.
  const bool keepCrc = DocumentHasCrc(lines) && DocumentCrcValid(lines);
  std::string page = HtmlJoinLines(lines);
  if (!HtmlReplaceComment(page, remark)) return false;
  lines = HtmlSplitLines(page);
  if (keepCrc) RewriteDocumentCrc(lines);
  return true;
}

} // namespace plova
