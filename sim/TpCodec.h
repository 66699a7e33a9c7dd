#pragma once
// The device side's own TP codec (remote transport protocol of a master
// unit): "[" header ":" Base64 data "]" crc32 "#" LF. Written apart from the
// workstation's, with the header items in another order and zero items
// kept, so that neither side's habits hide the other's mistakes.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plova::sim {

struct TTpItems {
  long long M = 0, T = 0, C = 0, O = 0, R = 0, E = 0, A = 0;
};

struct TTpRequest {
  TTpItems Items;
  std::vector<uint8_t> Data;
};

// "v1t…m…o…c…r…e…" (and "a1" for an error), data, checksum, "#\n".
std::string EncodeTp(const TTpItems& items, const std::string& data);
// The checksum text of the covered characters.
std::string TpCrc(const std::string& covered);

// Collects packets from a byte stream. A packet whose checksum, header or
// data is wrong is dropped, as a master unit ignores a garbled request.
class TTpStream {
public:
  // Takes bytes; answers the packets they completed.
  std::vector<TTpRequest> Feed(const std::string& bytes);
  void Reset() { FBuf.clear(); FIn = false; }

private:
  std::optional<TTpRequest> Decode(const std::string& body) const;
  std::string FBuf;
  bool FIn = false;
};

} // namespace plova::sim
