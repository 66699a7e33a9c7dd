#pragma once
// One packet of the remote transport protocol (TP) spoken with a remote
// master unit over a modem, a plain serial line or TCP:
//
//   "[" header ":" data "]" crc "#" LF
//
// The header is a run of items, one lower-case letter and a decimal number
// each; the data is the chunk's bytes in Base64 (URL-safe alphabet, "="
// padding); crc is the CRC-32 of everything between "[" and "]" as eight
// lower-case hex digits.
//
// The decoder takes what the peer sent as untrusted: every number is read
// in 64-bit arithmetic and a value above 2^31 − 1 makes the packet faulty,
// so offsets and sizes can be added and compared without overflow before
// any of them touches a buffer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plova {

struct TOvraTpHeader {
  int64_t Message = 0;         // "m"
  int64_t Total = 0;           // "t": payload size of the whole message
  int64_t Chunk = 0;           // "c": bytes in this packet
  int64_t Offset = 0;          // "o": where this chunk sits in the payload
  int64_t RequestedOffset = 0; // "r": from where the sender wants the peer's payload
  int64_t ChunkLimit = 0;      // "e": largest chunk the sender takes, 0 when not given
  int64_t Error = 0;           // "a"
  int64_t Version = 0;         // "v"
};

struct TOvraTpPacket {
  TOvraTpHeader Header;
  std::vector<uint8_t> Data;
};

constexpr int kTpMaxDataChars = 15000;    // Base64 characters of one packet's data
constexpr int kTpReceiveBuffer = 21024;   // characters between "[" and "#"
constexpr int64_t kTpMaxNumber = 0x7FFFFFFF;

// Whether a character may appear in a packet after its "[".
bool IsTpSymbol(char c);

// The full packet with its terminator. The header carries m, t, c, o, r, e
// and a only when they are not zero, then always "v1".
std::string EncodeTpPacket(const TOvraTpHeader& header, std::string_view chunk);

// The header items of a received header text, in any order; characters
// other than lower-case letters and digits are skipped. Raises
// EOvraLinkError("Illegal header value") for a number above 2^31 − 1.
TOvraTpHeader ParseTpHeader(std::string_view header);

// Decodes the characters between "[" and "#" (both excluded) and checks
// the structure, the checksum, the error flag and the size relations
// against maxAnswer (the caller's answer room). Raises EOvraLinkError with
// the link's texts ("Checksum incorrect", "Received DataSize (…) bigger
// than MaxReceiveSize (…).", …).
TOvraTpPacket DecodeTpPacket(std::string_view body, int64_t maxAnswer);

} // namespace plova
