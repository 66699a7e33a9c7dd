#pragma once
// The CRC line of the program's HTML documents. A configuration document
// protects its visible body with a CRC-32 kept in its head: the line after
// "<crc32>" holds, as upper-case hexadecimal without leading zeros, the CRC
// over the characters of every line strictly between the line "<body>" and
// the line "</body>" (both found case-insensitively), without line ends. A
// body changed by hand then no longer matches its CRC line.

#include <cstdint>
#include <string>
#include <vector>

namespace plova {

// The CRC over the body lines (0xFFFFFFFF-seeded CRC-32 of nothing, i.e. 0,
// when the document has no "<body>" line; up to the end when "</body>" is
// missing).
uint32_t DocumentBodyCrc(const std::vector<std::string>& lines);
// The CRC as the CRC line writes it: "%X".
std::string DocumentCrcText(uint32_t crc);
// True when a line reads "<crc32>" (trimmed, case-insensitive).
bool DocumentHasCrc(const std::vector<std::string>& lines);
// True when the line after the first "<crc32>" line, trimmed and upper-cased,
// is the body's CRC. A document without "<crc32>" line counts as valid; a
// "<crc32>" line without a line after it does not.
bool DocumentCrcValid(const std::vector<std::string>& lines);
// Writes the body's CRC on the line after the first "<crc32>" line (adds
// that line when "<crc32>" is the last). Answers false, changing nothing,
// when the document has no "<crc32>" line.
bool RewriteDocumentCrc(std::vector<std::string>& lines);

// Writes a new remark (paragraph signs as line breaks) into the document's
// comment section; the lines are re-split at their line ends. The remark
// lies inside the body, so a document whose CRC was valid before gets its
// CRC line rewritten; a document without CRC line or with one that no
// longer matched is left as it was, so an edit never hides an earlier
// change by hand. Answers false, changing nothing, when the document has
// no comment section.
bool ReplaceDocumentRemark(std::vector<std::string>& lines, const std::string& remark);

} // namespace plova
