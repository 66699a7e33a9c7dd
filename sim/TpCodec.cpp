/*
 * Encodes answer packets and decodes request packets of the TP framing. The checksum is the CRC-32
 * of everything between "[" and "]", written as eight lowercase hex digits. TTpStream.Feed scans
 * byte by byte and keeps its state across calls, so a packet may arrive split. Each body between
 * "[" and "#" goes to Decode, which checks the structure, the checksum and the announced data
 * length.
 */
#include "TpCodec.h"

#include "base/Base64.h"
#include "base/Crc32.h"

#include <cstdio>

namespace plova::sim {

std::string TpCrc(const std::string& covered) {
  char crc[9];
  // %08x gives lowercase with zero padding; 0x1a2b becomes "00001a2b".
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(plova::Crc32(covered)));
  return crc;
}

std::string EncodeTp(const TTpItems& i, const std::string& data) {
  std::string covered = "v1t" + std::to_string(i.T) + "m" + std::to_string(i.M) + "o" + std::to_string(i.O) + "c" +
                        std::to_string(i.C) + "r" + std::to_string(i.R) + "e" + std::to_string(i.E);
  // The a item is written only when it is non-zero, while the others are written even when 0.
  if (i.A) covered += "a" + std::to_string(i.A);
  covered += ":" + plova::StrToBase64(data);
  return "[" + covered + "]" + TpCrc(covered) + "#\n";
}

std::vector<TTpRequest> TTpStream::Feed(const std::string& bytes) {
  std::vector<TTpRequest> out;
  for (char c : bytes) {
    if (!FIn) {
      if (c == '[') {
        FIn = true;
        FBuf.clear();
      }
      continue;
    }
    if (c == '[') {  // a new packet after a broken one
      FBuf.clear();
      continue;
    }
    if (c != '#') {
      // The body is capped at 30000 characters, and further characters are dropped instead of
      // growing the buffer.
      if (FBuf.size() < 30000) FBuf += c;
      continue;
    }
    FIn = false;
    // A packet that fails Decode is dropped silently, and the stream waits for the next "[".
    if (std::optional<TTpRequest> r = Decode(FBuf)) out.push_back(std::move(*r));
  }
  return out;
}

std::optional<TTpRequest> TTpStream::Decode(const std::string& body) const {
  // The body is header ":" data "]" crc, and the checksum is compared against everything before
  // "]".
  size_t colon = body.find(':'), close = body.find(']');
  if (colon == std::string::npos || close == std::string::npos || close < colon) return std::nullopt;
  std::string covered = body.substr(0, close);
  if (body.substr(close + 1) != TpCrc(covered)) return std::nullopt;
  TTpRequest r;
  std::string header = body.substr(0, colon);
  for (size_t i = 0; i < header.size();) {
    char letter = header[i++];
    long long v = 0;
    // Each header item is a letter followed by digits. Accumulation stops growing at 10^12, and
    // letters other than the listed items (such as v) are skipped.
    while (i < header.size() && header[i] >= '0' && header[i] <= '9') {
      if (v < 1000000000000LL) v = v * 10 + (header[i] - '0');
      ++i;
    }
    switch (letter) {
      case 'm': r.Items.M = v; break;
      case 't': r.Items.T = v; break;
      case 'c': r.Items.C = v; break;
      case 'o': r.Items.O = v; break;
      case 'r': r.Items.R = v; break;
      case 'e': r.Items.E = v; break;
      case 'a': r.Items.A = v; break;
      default: break;
    }
  }
  try {
    std::string data = plova::Base64ToStr(body.substr(colon + 1, close - colon - 1));
    // The decoded length must equal item c, so c3 with 4 data bytes drops the packet; a Base64
    // error drops it as well.
    if (static_cast<long long>(data.size()) != r.Items.C) return std::nullopt;
    r.Data.assign(data.begin(), data.end());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return r;
}

} // namespace plova::sim
