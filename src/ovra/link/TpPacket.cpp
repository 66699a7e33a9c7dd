/*
 * Turns a protocol header and data chunk into a text packet and back. Encoding writes the non-zero
 * header items, a version item and the Base64 data, framed and protected by a CRC over the covered
 * text. Decoding checks the structure, characters, lengths and CRC first. Only then does it parse
 * the header and compare offsets, sizes and the error flag against each other and the caller's
 * limit. Every problem is raised through Faulty as EOvraLinkError.
 */
#include "ovra/link/TpPacket.h"

#include "base/Base64.h"
#include "base/Crc32.h"
#include "base/Errors.h"
#include "base/Format.h"

namespace plova {

namespace {

[[noreturn]] void Faulty(const std::string& text) { throw EOvraLinkError(text); }

// Zero items are left out; the parser defaults every item to 0, so they read back unchanged.
// Message 5 with Total 0 adds only "m5".
void PutItem(std::string& out, char letter, int64_t value) {
  if (value == 0) return;
  out += letter;
  out += std::to_string(value);
}

// Eight lower-case hex digits, zero-padded, which is the length DecodeTpPacket requires after "]".
std::string CrcText(std::string_view covered) {
  return Format("%8.8x", {static_cast<unsigned>(Crc32(covered))});
}

} // namespace

// Covers the Base64 URL-safe alphabet with its "=" padding, the ":" and "]" separators, and "#".
// The decoder rejects "#" inside a body on its own.
bool IsTpSymbol(char c) {
  return c == '#' || c == '-' || (c >= '0' && c <= '9') || c == ':' || c == '=' || (c >= 'A' && c <= 'Z') ||
         c == ']' || c == '_' || (c >= 'a' && c <= 'z');
}

// The "v1" item ends the header, and its ":" starts the data. An empty chunk with Message 3 gives
// "[m3v1:]", then the CRC of "m3v1:", "#" and a newline.
std::string EncodeTpPacket(const TOvraTpHeader& h, std::string_view chunk) {
  std::string covered;
  PutItem(covered, 'm', h.Message);
  PutItem(covered, 't', h.Total);
  PutItem(covered, 'c', h.Chunk);
  PutItem(covered, 'o', h.Offset);
  PutItem(covered, 'r', h.RequestedOffset);
  PutItem(covered, 'e', h.ChunkLimit);
  PutItem(covered, 'a', h.Error);
  covered += "v1:";
  covered += StrToBase64(chunk);
  return "[" + covered + "]" + CrcText(covered) + "#\n";
}

TOvraTpHeader ParseTpHeader(std::string_view text) {
  TOvraTpHeader h;
  size_t i = 0;
  while (i < text.size()) {
    char letter = text[i++];
    // Anything that is not a lower-case letter, such as ":" or a stray digit, is skipped, and a
    // letter with no digits sets its item to 0.
    if (letter < 'a' || letter > 'z') continue;
    // Digits are summed in 64 bits and stop counting once past the limit,
    // so no run of digits can overflow.
    int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // Multiplying stops once the value is above the limit. The largest value ever multiplied is
      // 2^31 − 1, so the result stays far inside 64 bits however long the digit run is.
      if (value <= kTpMaxNumber) value = value * 10 + (text[i] - '0');
      ++i;
    }
    if (value > kTpMaxNumber) Faulty("Illegal header value");
    switch (letter) {
      case 'm': h.Message = value; break;
      case 't': h.Total = value; break;
      case 'c': h.Chunk = value; break;
      case 'o': h.Offset = value; break;
      case 'r': h.RequestedOffset = value; break;
      case 'e': h.ChunkLimit = value; break;
      case 'a': h.Error = value; break;
      case 'v': h.Version = value; break;
      default: break;  // letters of a later protocol version
    }
  }
  return h;
}

TOvraTpPacket DecodeTpPacket(std::string_view body, int64_t maxAnswer) {
  // The first ":" and first "]" are taken here; the next two checks reject a second occurrence of
  // either.
  size_t colon = body.find(':');
  size_t close = body.find(']');
  if (colon == std::string_view::npos || close == std::string_view::npos || close < colon)
    Faulty("Illegal received String, no data field");
  if (body.find(':', colon + 1) != std::string_view::npos) Faulty("Illegal start-position.");
  if (body.find(']', close + 1) != std::string_view::npos) Faulty("Illegal end-position.");
  // "#" terminates a packet, so it is refused inside the body even though IsTpSymbol accepts it.
  for (char c : body)
    if (!IsTpSymbol(c) || c == '#') Faulty(std::string("Received illegal symbol: ") + c);
  if (body.size() - close - 1 != 8) Faulty("Illegal received ChecksumLength.");
  std::string_view data = body.substr(colon + 1, close - colon - 1);
  // The data length is limited before any Base64 decoding is done.
  if (data.size() > static_cast<size_t>(kTpMaxDataChars)) Faulty("DataSize exeeds MaxReceivePacketSize");
  std::string_view covered = body.substr(0, close);
  // The body starts after "[", so the text up to "]" is exactly what the encoder covered.
  if (CrcText(covered) != body.substr(close + 1)) Faulty("Checksum incorrect");

  TOvraTpPacket p;
  // Only the part before ":" is parsed, so letters in the Base64 data are never read as header
  // items.
  p.Header = ParseTpHeader(body.substr(0, colon));
  const TOvraTpHeader& h = p.Header;
  if (h.Error != 0) Faulty("Acknowledged Error.");
  // Both values passed ParseTpHeader's limit, so their sum fits easily.
  const int64_t end = h.Offset + h.Chunk;  // both at most 2^31 − 1: no overflow
  if (end > maxAnswer)
    Faulty(Format("Received DataSize (%d) bigger than MaxReceiveSize (%d).", {end, static_cast<long long>(maxAnswer)}));
  if (end > h.Total)
    Faulty(Format("Received DataSize (%d) bigger than received TotalSize (%d).", {end, h.Total}));
  std::string bytes;
  // Empty data yields zero bytes without calling the decoder; it then matches only a Chunk of 0.
  if (!data.empty()) {
    try {
      bytes = Base64ToStr(data);
    } catch (const EOvraError&) {
      Faulty("Unexpected Size of Datastring");
    }
  }
  // For example, three bytes arrive as four Base64 characters and must come with "c3".
  if (static_cast<int64_t>(bytes.size()) != h.Chunk) Faulty("Unexpected Size of Datastring");
  p.Data.assign(bytes.begin(), bytes.end());
  return p;
}

} // namespace plova
