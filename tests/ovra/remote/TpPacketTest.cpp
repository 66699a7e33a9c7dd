// The TP packet codec on fixed vectors: what goes out byte for byte, and
// how damaged or hostile packets are refused.
#include "ovra/link/TpPacket.h"

#include "base/Crc32.h"
#include "base/Errors.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace plova {
namespace {

std::string Body(const std::string& packet) {
  // "[" … "#\n" → the characters in between
  return packet.substr(1, packet.size() - 3);
}

TEST(TpPacket, EncodesHeaderInFixedOrderAndChecksum) {
  TOvraTpHeader h;
  h.Message = 17;
  h.Total = 5;
  h.Chunk = 5;
  h.ChunkLimit = 2000;
  EXPECT_EQ(EncodeTpPacket(h, "hello"), "[m17t5c5e2000v1:aGVsbG8=]c0a33ceb#\n");
  // Zero items are left out; an empty chunk is the encoder's "A===".
  EXPECT_EQ(EncodeTpPacket(TOvraTpHeader{}, ""), "[v1:A===]0bf80374#\n");
}

TEST(TpPacket, DecodesKnownVectorAndItemsInAnyOrder) {
  TOvraTpPacket p = DecodeTpPacket("m10t4c4e2000v1:AQAAAA==]0a376be8", 100);
  EXPECT_EQ(p.Header.Message, 10);
  EXPECT_EQ(p.Header.Total, 4);
  EXPECT_EQ(p.Header.ChunkLimit, 2000);
  EXPECT_EQ(p.Header.Version, 1);
  EXPECT_EQ(p.Data, (std::vector<uint8_t>{1, 0, 0, 0}));

  TOvraTpHeader h = ParseTpHeader("v1-c3_Ao7=t10m256x9");
  EXPECT_EQ(h.Message, 256);
  EXPECT_EQ(h.Total, 10);
  EXPECT_EQ(h.Chunk, 3);
  EXPECT_EQ(h.Offset, 7);
  // Round trip through the encoder.
  TOvraTpHeader out;
  out.Message = 3, out.Total = 9, out.Chunk = 4, out.Offset = 5, out.RequestedOffset = 11;
  TOvraTpPacket back = DecodeTpPacket(Body(EncodeTpPacket(out, std::string("\x01\xff\x00z", 4))), 9);
  EXPECT_EQ(back.Header.RequestedOffset, 11);
  EXPECT_EQ(back.Data, (std::vector<uint8_t>{1, 0xff, 0, 'z'}));
}

// Builds a body with a correct checksum around any header and data text.
std::string Signed(const std::string& covered) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Crc32(covered)));
  return covered + "]" + crc;
}

struct TBadCase {
  const char* Name;
  std::string Body;
  int64_t MaxAnswer;
  const char* Error;
};

TEST(TpPacket, RefusesFaultyPackets) {
  const TBadCase cases[] = {
      {"no_data_field", "m1t1c1v1AQ==]00000000", 10, "Illegal received String, no data field"},
      {"second_colon", "m1:v1:AQ==]00000000", 10, "Illegal start-position."},
      {"second_bracket", "m1v1:AQ==]]0000000", 10, "Illegal end-position."},
      {"short_crc", "v1:A===]0bf8037", 10, "Illegal received ChecksumLength."},
      {"bad_crc", "v1:A===]0bf80375", 10, "Checksum incorrect"},
      {"illegal_symbol", Signed("v1:A+=="), 10, "Received illegal symbol: +"},
      {"error_flag", Signed("a1v1:A==="), 10, "Acknowledged Error."},
      {"above_int32", Signed("m2147483648v1:A==="), 10, "Illegal header value"},
      {"long_digit_run", Signed("t99999999999999999999999999v1:A==="), 10, "Illegal header value"},
      {"beyond_room", Signed("t20c4o8v1:AQAAAA=="), 10, "Received DataSize (12) bigger than MaxReceiveSize (10)."},
      {"beyond_total", Signed("t10c4o8v1:AQAAAA=="), 100, "Received DataSize (12) bigger than received TotalSize (10)."},
      // Both at the limit: the sum needs 64 bits and must not wrap into a fit.
      {"sum_wraps_32", Signed("t2147483647c2147483647o2147483647v1:A==="), 2147483647,
       "Received DataSize (4294967294) bigger than MaxReceiveSize (2147483647)."},
      {"size_mismatch", Signed("t5c5v1:AQAAAA=="), 10, "Unexpected Size of Datastring"},
      {"bad_base64", Signed("t3c3v1:AQA"), 10, "Unexpected Size of Datastring"},
      {"over_long_data", Signed("t3c3v1:" + std::string(15004, 'A')), 20000, "DataSize exeeds MaxReceivePacketSize"},
  };
  for (const TBadCase& c : cases) {
    try {
      DecodeTpPacket(c.Body, c.MaxAnswer);
      ADD_FAILURE() << c.Name << " was accepted";
    } catch (const EOvraLinkError& e) {
      EXPECT_STREQ(e.what(), c.Error) << c.Name;
    }
  }
}

} // namespace
} // namespace plova
