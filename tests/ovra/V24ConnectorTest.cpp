// The frame protocol of the direct link against a scripted device.
#include "ScriptedPort.h"

#include "base/Errors.h"
#include "base/Tick.h"
#include "ovra/link/V24Connector.h"
#include "ovra/link/V24Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace plova::test {
namespace {

// Each test gets a connector that owns a TScriptedPort. Port is a raw pointer into it, so a test
// can set the Responder that decides the reply bytes for every write.
class ConnectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto port = std::make_unique<TScriptedPort>();
    // The raw pointer must be taken before the move, because afterwards the unique_ptr is empty.
    Port = port.get();
    Conn.SetPort(std::move(port));
    Conn.AttachLog(&Log);
    Conn.OpenPort("/dev/ttyScripted", 115200);
    // Time-outs are part of the cases; keep them short.
    Conn.SetByteTimeout(40);
  }
  // The connector holds a pointer to Log, so the pointer is cleared before the fixture goes away.
  void TearDown() override { Conn.AttachLog(nullptr); }

  // The device answers every frame with the given bytes.
  void AnswerWith(const TBytes& bytes) {
    // The captured copy is returned for every write, so each exchange in a test gets the same
    // answer until AnswerWith or Responder is set again.
    Port->Responder = [bytes](const TBytes&) { return bytes; };
  }

  // Runs one exchange without request data and returns the EOvraLinkError text, or "(no error)"
  // when the exchange succeeds. Exceptions of other types are not caught and fail the test.
  std::string ErrorOf(char adr, uint8_t nr, int maxLen) {
    uint8_t answer[256];
    try {
      Conn.Exchange(adr, nr, maxLen, answer, 0, nullptr);
    } catch (const EOvraLinkError& e) {
      return e.what();
    }
    return "(no error)";
  }

  ::testing::AssertionResult LogHas(const std::string& part) const {
    // Matches substrings, so a line only has to contain part. On failure the message lists the
    // whole log.
    auto lines = Log.Lines();
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    auto r = ::testing::AssertionFailure() << "log lacks \"" << part << "\":";
    for (auto& l : lines) r << "\n  " << l;
    return r;
  }

  // Log is declared before Conn, so it is built first and outlives the connector.
  TOvraV24Log Log;
  TOvraV24Connector Conn;
  TScriptedPort* Port = nullptr;
};

TEST_F(ConnectorTest, RequestFramesCarryLengthAddressNumberAndComplementChecksum) {
  // The reply echoes the request's number byte w[3] with no data.
  Port->Responder = [](const TBytes& w) { return MakeFrame('*', w[3]); };
  uint8_t answer[16];
  EXPECT_EQ(Conn.Exchange('+', 0, 16, answer, 0, nullptr), 0);
  ASSERT_EQ(Port->Frames().size(), 1u);
  // The checksum covers LEN, ADR and NR but not STX: 0x02 + 0x2B ('+') + 0x00 = 0x2D, whose
  // complement is 0xD2.
  EXPECT_EQ(Port->Frames()[0], (TBytes{0x02, 0x02, 0x2B, 0x00, 0xD2, 0x03}));

  const uint8_t data[] = {0x10, 0x20, 0xF0};
  Conn.Exchange('a', 7, 16, answer, 3, data);
  // 5 + 'a' + 7 + 0x10 + 0x20 + 0xF0 = 0x18D → low byte 0x8D, complement 0x72.
  EXPECT_EQ(Port->Frames()[1], (TBytes{0x02, 0x05, 'a', 0x07, 0x10, 0x20, 0xF0, 0x72, 0x03}));
}

TEST_F(ConnectorTest, AnswerDataIsCopiedAndLogged) {
  AnswerWith(MakeFrame('*', 5, {'O', 'K'}));
  uint8_t answer[8] = {};
  // The return value is the number of data bytes copied into answer, here the two of "OK".
  ASSERT_EQ(Conn.Exchange('+', 5, 8, answer, 0, nullptr), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(answer), 2), "OK");
  EXPECT_TRUE(LogHas("Transmit Adr \"+\" Nr 005 :  02 02 2B 05 CD 03"));
  EXPECT_TRUE(LogHas("Receive  Adr \"*\" Nr 005 :  02 04 2A 05 4F 4B"));
  EXPECT_TRUE(LogHas("Open Port ttyScripted: 115200"));
  // Count holds the successful exchanges; a failed one goes to ErrorCount instead, as a later test
  // shows.
  EXPECT_EQ(Conn.Monitor().Stats().Count, 1);
}

// LEN counts ADR and NR, so LEN 2 means no data, and an answer limit of 0 is still met.
TEST_F(ConnectorTest, LengthTwoIsAValidEmptyAnswer) {
  AnswerWith(MakeFrame('*', 3));
  uint8_t answer[1];
  EXPECT_EQ(Conn.Exchange('+', 3, 0, answer, 0, nullptr), 0);
}

// One bad reply: the address used in the request, the raw bytes the device sends, the answer
// limit, and the exact text expected from the exception and the log.
struct TErrorCase {
  const char* Name;
  char Address;
  TBytes Answer;
  int MaxLen;
  const char* Message;
};

// Shifts the checksum byte, which sits just before ETX.
TBytes WithChecksum(TBytes f, int delta) {
  f[f.size() - 2] = static_cast<uint8_t>(f[f.size() - 2] + delta);
  return f;
}

// Replaces the ETX byte, which is always the last byte of a MakeFrame result.
TBytes WithEtx(TBytes f, uint8_t etx) {
  f.back() = etx;
  return f;
}

// Truncates the reply, as if the device stopped sending after keep bytes.
TBytes Cut(TBytes f, size_t keep) {
  f.resize(keep);
  return f;
}

// gtest calls PrintTo to show a parameter, so failures show the case name instead of raw bytes.
void PrintTo(const TErrorCase& c, std::ostream* os) { *os << c.Name; }

class ConnectorErrorTest : public ConnectorTest, public ::testing::WithParamInterface<TErrorCase> {};

TEST_P(ConnectorErrorTest, FailsWithItsText) {
  const TErrorCase& c = GetParam();
  AnswerWith(c.Answer);
  // Number 5 matches the frames built for these cases, so every case passes the number check
  // except OtherNumber.
  EXPECT_EQ(ErrorOf(c.Address, 5, c.MaxLen), c.Message);
  // The failure is in the traffic log before it is raised.
  EXPECT_TRUE(LogHas(std::string("TOvraV24Connector: ") + c.Message));
}

// A single ACK (0x06), which the 'S' and 'R' addresses expect before the answer frame.
const TBytes kAck{0x06};

// The lambda turns each Name into the test-name suffix. Some numbers in the cases: LengthOne and
// LengthZero carry LEN below 2; DataBeyondMaximum has LEN 12, so 10 data bytes against a limit of
// 4; ShortBlock keeps 7 of 16 bytes, so the wait fails inside the data; MissingChecksum keeps 5
// bytes, so the wait for the checksum fails with the plain timeout text; NoAck sends 0x15, printed
// as 21.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectorErrorTest,
    ::testing::Values(
        TErrorCase{"NoAnswer", '+', {}, 8, "Timeout Error. No byte received."},
        TErrorCase{"NoStx", '+', {0x05}, 8, "Error: No STX Received 5, expected 2."},
        TErrorCase{"LengthOne", '+', {0x02, 0x01, '*', 5}, 8, "Error. Received len 1, less than 2."},
        TErrorCase{"LengthZero", '+', {0x02, 0x00}, 8, "Error. Received len 0, less than 2."},
        TErrorCase{"ForeignAddress", '+', MakeFrame('x', 5), 8, "Error. Received Adr x, not allowed."},
        TErrorCase{"OtherNumber", '+', MakeFrame('*', 9), 8,
                   "Error: Different command number in answer Received 9, expected 5."},
        TErrorCase{"DataBeyondMaximum", '+', MakeFrame('*', 5, TBytes(10, 1)), 4,
                   "Error. Received len 10, exceeds the maxlen 4."},
        TErrorCase{"BadChecksum", '+', WithChecksum(MakeFrame('*', 5, {1, 2}), 1), 8, "Illegal checksum received"},
        TErrorCase{"NoEtx", '+', WithEtx(MakeFrame('*', 5), 0x04), 8, "Error: No ETX Received 4, expected 3."},
        TErrorCase{"ShortBlock", '+', Cut(MakeFrame('*', 5, TBytes(10, 1)), 7), 16,
                   "Timeout Error in Block. No byte received."},
        TErrorCase{"MissingChecksum", '+', Cut(MakeFrame('*', 5, {1}), 5), 16, "Timeout Error. No byte received."},
        TErrorCase{"DoubleEcho", 'a', Concat(MakeFrame('a', 5), MakeFrame('a', 5)), 8, "Received Double Echo"},
        TErrorCase{"NoAck", 'S', Concat({0x15}, MakeFrame('C', 5)), 8, "Error: No ACK Received 21, expected 6."},
        TErrorCase{"SWithoutC", 'S', Concat(kAck, MakeFrame('*', 5)), 8, "Error: No C command type received"},
        TErrorCase{"RWithoutS", 'R', Concat(kAck, MakeFrame('C', 5)), 8, "Error: No S command type received"}),
    [](const ::testing::TestParamInfo<TErrorCase>& info) { return std::string(info.param.Name); });

// On a shared line the first frame is the request itself: address 'a' with the same data. Only the
// second frame, from '*', is the answer; its one byte is returned.
TEST_F(ConnectorTest, EchoOnASharedLineIsSkippedAndLogged) {
  AnswerWith(Concat(MakeFrame('a', 5, {9, 9}), MakeFrame('*', 5, {7})));
  uint8_t answer[4];
  ASSERT_EQ(Conn.Exchange('a', 5, 4, answer, 2, TBytes{9, 9}.data()), 1);
  EXPECT_EQ(answer[0], 7);
  EXPECT_TRUE(LogHas("Echo     Adr \"a\" Nr 005 :  02 04 61 05 09 09"));
}

// After the ACK, address 'S' expects the answer from 'C', and 'R' expects it from 'S'. This
// matches the SWithoutC and RWithoutS cases.
TEST_F(ConnectorTest, AcknowledgedModesAnswerWithTheirOwnAddress) {
  uint8_t answer[4];
  AnswerWith(Concat(kAck, MakeFrame('C', 5, {1})));
  EXPECT_EQ(Conn.Exchange('S', 5, 4, answer, 0, nullptr), 1);
  AnswerWith(Concat(kAck, MakeFrame('S', 5, {2})));
  EXPECT_EQ(Conn.Exchange('R', 5, 4, answer, 0, nullptr), 1);
  EXPECT_EQ(answer[0], 2);
}

// LEN is one byte and also counts ADR and NR. 253 data bytes give LEN 255; 254 would need 256, so
// that request throws and nothing is written.
TEST_F(ConnectorTest, RequestsLongerThanAFrameAreRefusedBeforeSending) {
  TBytes data(254, 0);
  uint8_t answer[4];
  EXPECT_THROW(Conn.Exchange('+', 1, 4, answer, 254, data.data()), EOvraLinkError);
  EXPECT_TRUE(Port->Written().empty());
  AnswerWith(MakeFrame('*', 1));
  EXPECT_EQ(Conn.Exchange('+', 1, 4, answer, 253, data.data()), 0);
  EXPECT_EQ(Port->Frames().at(0)[1], 255);
}

// ExchangeExact requires exactly the given number of answer bytes: three pass and two throw.
TEST_F(ConnectorTest, ExactAndStatusExchangesCheckTheAnswer) {
  uint8_t answer[4];
  AnswerWith(MakeFrame('*', 2, {1, 2, 3}));
  EXPECT_NO_THROW(Conn.ExchangeExact('+', 2, 3, answer));
  AnswerWith(MakeFrame('*', 2, {1, 2}));
  try {
    Conn.ExchangeExact('+', 2, 3, answer);
    FAIL();
  } catch (const EOvraLinkError& e) {
    EXPECT_STREQ(e.what(), "Unexpected Messagelen received");
  }

  // ExchangeStatus expects a single status byte: 0 passes, a missing byte throws, and code 3
  // throws with its own text.
  struct {
    TBytes Answer;
    const char* Message;
  } cases[] = {
      {MakeFrame('*', 4, {0}), nullptr},
      {MakeFrame('*', 4), "No Answer - Byte received"},
      {MakeFrame('*', 4, {3}), "Error-Code responsed: Data could not be transferred"},
  };
  // ADD_FAILURE is used rather than FAIL so the loop goes on to the remaining cases.
  for (auto& c : cases) {
    AnswerWith(c.Answer);
    if (!c.Message) {
      EXPECT_NO_THROW(Conn.ExchangeStatus('+', 4, 0, nullptr));
      continue;
    }
    try {
      Conn.ExchangeStatus('+', 4, 0, nullptr);
      ADD_FAILURE() << c.Message;
    } catch (const EOvraLinkError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

// A reply with a bad checksum raises the error count and leaves the success count at zero.
TEST_F(ConnectorTest, FailedExchangesCountInTheMonitor) {
  AnswerWith(WithChecksum(MakeFrame('*', 5), 1));
  ErrorOf('+', 5, 4);
  auto s = Conn.Monitor().Stats();
  EXPECT_EQ(s.ErrorCount, 1);
  EXPECT_EQ(s.Count, 0);
}

// Switching to HART sets the byte timeout to 5000 ms, replacing the 40 ms from SetUp. The port is
// replaced and reopened after the type is set. The reply starts with three noise bytes before STX,
// and these must be skipped.
TEST_F(ConnectorTest, HartLinePrefixesThePreambleAndSkipsNoiseBeforeStx) {
  Conn.SetPortType(TOvraV24Connector::kPortHart);
  EXPECT_EQ(Conn.ByteTimeout(), 5000);
  auto port = std::make_unique<TScriptedPort>();
  Port = port.get();
  Conn.SetPort(std::move(port));
  Conn.Open();
  AnswerWith(Concat({0xFF, 0x00, 0x7E}, MakeFrame('*', 1, {4})));
  uint8_t answer[4];
  EXPECT_EQ(Conn.Exchange('+', 1, 4, answer, 0, nullptr), 1);
  // The request gets five 0xFF preamble bytes before the usual frame; FrameData skips those five
  // when reading back the data.
  EXPECT_EQ(Port->Frames().at(0), (TBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x02, 0x2B, 0x01, 0xD1, 0x03}));
  EXPECT_TRUE(LogHas("Pr\xE4" "ambel: 0xFF 0xFF 0xFF 0xFF 0xFF"));
}

// The identity is only taken when the data is the text followed by CR LF. The reversed terminator
// and a 0x7F byte inside the text both give an empty string.
TEST_F(ConnectorTest, SensorIdentityIsTakenOnlyWhenWellFormed) {
  const std::string id = "ABC DEF  01*02";
  auto idAnswer = [&](std::string text, std::string tail) {
    TBytes data(text.begin(), text.end());
    data.insert(data.end(), tail.begin(), tail.end());
    return MakeFrame('*', 0, data);
  };
  AnswerWith(idAnswer(id, "\r\n"));
  EXPECT_EQ(Conn.ReceiveSensorId('a', false), id);
  AnswerWith(idAnswer(id, "\n\r"));
  EXPECT_EQ(Conn.ReceiveSensorId('a', false), "");
  AnswerWith(idAnswer("ABC\x7F" "DEF  01*02", "\r\n"));
  EXPECT_EQ(Conn.ReceiveSensorId('a', false), "");
  // With the request byte a shorter answer is allowed, and is no identity.
  AnswerWith(idAnswer("ABC", ""));
  // With the request flag set, the frame sent carries 'i' as its data byte. The three-byte answer
  // is accepted but gives no identity.
  EXPECT_EQ(Conn.ReceiveSensorId('a', true), "");
  EXPECT_EQ(FrameData(Port->Frames().back()), TBytes{'i'});
  // No reply at all gives an empty identity, not an exception.
  AnswerWith({});
  EXPECT_EQ(Conn.ReceiveSensorId('a', false), "");

  // Both acknowledged addresses refuse the identity request with the same text.
  for (char adr : {'S', 'R'}) {
    try {
      Conn.ReceiveSensorId(adr, false);
      ADD_FAILURE();
    } catch (const EOvraLinkError& e) {
      EXPECT_STREQ(e.what(), "Error: Id only available in OVRA-Mode");
    }
  }
  // After Close the call throws instead of sending.
  Conn.Close();
  try {
    Conn.ReceiveSensorId('a', false);
    FAIL();
  } catch (const EOvraLinkError& e) {
    EXPECT_STREQ(e.what(), "FConnector.ReceiveSensorId: Port is not open.");
  }
}

// 2048 characters plus the terminator make 2049 bytes on the wire. 2049 characters would need 2050
// and throw the overflow error.
TEST_F(ConnectorTest, TransmitBufferOverflowsAtByte2050) {
  EXPECT_NO_THROW(Conn.TransmitText(std::string(2048, 'x'), '\r'));
  EXPECT_EQ(Port->Written().back().size(), 2049u);
  try {
    Conn.TransmitText(std::string(2049, 'x'), '\r');
    FAIL();
  } catch (const EOvraLinkError& e) {
    EXPECT_STREQ(e.what(), "Transmitbuffer Overflow");
  }
  // The buffer starts empty again after the failure.
  AnswerWith(MakeFrame('*', 1));
  uint8_t answer[1];
  EXPECT_EQ(Conn.Exchange('+', 1, 0, answer, 0, nullptr), 0);
}

// The terminator is appended only when the text does not already end with it, so both calls write
// the same four bytes.
TEST_F(ConnectorTest, TextIsTerminatedOnce) {
  Conn.TransmitText("ATZ", '\r');
  Conn.TransmitText("ATZ\r", '\r');
  auto w = Port->Written();
  EXPECT_EQ(w[0], (TBytes{'A', 'T', 'Z', '\r'}));
  EXPECT_EQ(w[1], (TBytes{'A', 'T', 'Z', '\r'}));
  EXPECT_TRUE(LogHas("Transmit Text: 41 54 5A 0D"));
}

// The cases with more than one byte equal bytes × 10 × 1000 / baud, truncated. For example, 300
// bytes at 19200 baud is 3000000 / 19200 = 156.25, giving 156; 10 bytes at 115200 baud gives 0. A
// single byte at 9600 baud gives 0.
TEST_F(ConnectorTest, PacingIsTheLineTimeOfTheCharacters) {
  struct {
    int Baud, Bytes, Ms;
  } cases[] = {{9600, 10, 10}, {115200, 10, 0}, {9600, 1, 0}, {9600, 2, 2}, {300, 300, 10000}, {19200, 300, 156}};
  for (auto& c : cases) {
    Conn.SetBaudrate(c.Baud);
    EXPECT_EQ(Conn.PacingMs(c.Bytes), c.Ms) << c.Baud << " baud, " << c.Bytes << " bytes";
  }
}

// Every case agrees with reading tick − deadline as a signed 32-bit value that must be above zero.
// For example, 0x10 − 0xFFFFFFF0 = +0x20, which has passed, and 0xFFFFFFF0 − 0x10 is negative,
// which has not. An equal tick has not passed.
TEST(TickDeadline, WrapAwareComparison) {
  struct {
    uint32_t Deadline, Tick;
    bool Passed;
  } cases[] = {
      {100, 99, false},
      {100, 100, false},
      {100, 101, true},
      // The deadline wrapped past zero, the tick has not yet.
      {0x00000010u, 0xFFFFFFF0u, false},
      {0x0FFFFFFFu, 0xF0000001u, false},
      // The tick wrapped past zero while the deadline is still just below.
      {0xFFFFFFF0u, 0x00000010u, true},
      {0xF0000000u, 0x0FFFFFFFu, true},
  };
  for (auto& c : cases)
    EXPECT_EQ(DeadlinePassedAt(c.Deadline, c.Tick), c.Passed) << std::hex << c.Deadline << " at " << c.Tick;
}

} // namespace
} // namespace plova::test
