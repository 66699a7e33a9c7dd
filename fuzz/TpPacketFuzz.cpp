// The TP packet decoder takes whatever a modem line or a TCP peer sends.
// Any input must end in a decoded packet or a link error, never in a crash,
// a read past the input or an overflow; a decoded packet must survive a
// round trip through the encoder unchanged.
#include "base/Errors.h"
#include "ovra/link/TpPacket.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  // Whole packets as they travel are welcome too: drop "[" and "#\n".
  if (!body.empty() && body.front() == '[') body.remove_prefix(1);
  size_t hash = body.find('#');
  if (hash != std::string_view::npos) body = body.substr(0, hash);
  try {
    plova::TOvraTpPacket p = plova::DecodeTpPacket(body, 1 << 20);
    const plova::TOvraTpHeader& h = p.Header;
    if (h.Offset + h.Chunk > h.Total || static_cast<int64_t>(p.Data.size()) != h.Chunk) std::abort();
    std::string again = plova::EncodeTpPacket(
        h, std::string_view(reinterpret_cast<const char*>(p.Data.data()), p.Data.size()));
    plova::TOvraTpPacket q = plova::DecodeTpPacket(std::string_view(again).substr(1, again.size() - 3), 1 << 20);
    if (q.Data != p.Data || q.Header.Message != h.Message || q.Header.Offset != h.Offset) std::abort();
  } catch (const plova::EOvraLinkError&) {
  }
  try {
    plova::ParseTpHeader(body);
  } catch (const plova::EOvraLinkError&) {
  }
  return 0;
}
