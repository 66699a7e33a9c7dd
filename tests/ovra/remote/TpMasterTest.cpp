// Request/answer exchanges of the master connector against a scripted
// master on a socket pair: segmentation both ways, retries, the exchange
// checks, a link that closes, and the worker thread.
#include "FakeMaster.h"

#include "base/Errors.h"
#include "base/MainThread.h"
#include "ovra/link/TpMasterConnector.h"
#include "ovra/link/V24Log.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

namespace plova::test {
namespace {

// Each byte is i*7 mod 251, so neighbouring bytes differ and zero bytes occur, and a chunk copied
// from the wrong offset shows up as a mismatch unless the offsets differ by a multiple of 251.
std::string Filled(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 % 251);
  return s;
}

// A master that collects the request and then serves `answer` in chunks
// of at most 2000 bytes from the offset asked for; upload steps get an
// empty packet.
TFakeMaster::TScript Serving(std::string answer, std::string* request = nullptr) {
  // Held in a shared_ptr so every copy of the returned script appends to one request buffer across
  // packets.
  auto got = std::make_shared<std::string>();
  return [answer, request, got](const TSeenPacket& p, int) {
    long long t = p.Get('t'), o = p.Get('o'), r = p.Get('r'), m = p.Get('m');
    // Offset 0 together with requested offset 0 marks the first packet of a new request, so the
    // buffer restarts and one script can serve several requests on the same link.
    if (o == 0 && r == 0) got->clear();
    // Data is appended only when its offset equals what is already held, so a repeated packet is
    // not counted twice.
    if (static_cast<long long>(got->size()) == o) *got += p.Data;
    long long received = static_cast<long long>(got->size());
    if (request) *request = *got;
    // Until the whole request has arrived, the reply carries no answer data and only reports how
    // many request bytes were received.
    if (received < t) return PacketText(Header(m, 0, 0, r, received), "");
    // The chunk runs from the requested offset and is capped at 2000 bytes: a 4500-byte answer
    // gives 2000 at r=0, 2000 at r=2000 and 500 at r=4000.
    long long c = std::min<long long>(2000, static_cast<long long>(answer.size()) - r);
    return PacketText(Header(m, static_cast<long long>(answer.size()), c, r, received),
                      answer.substr(static_cast<size_t>(r), static_cast<size_t>(c)));
  };
}

// The connector is declared last, so it is destroyed first and can stop its worker while the
// master and the log still exist.
struct TLinked {
  // Passing nullptr gives a connector with no serial connector, and AdoptTcp then uses the
  // master's end of the socket pair.
  explicit TLinked(TFakeMaster::TScript script) : Master(std::move(script)), Connector(nullptr) {
    Connector.AdoptTcp(Master.ClientFd());
    // 500 ms timeouts keep the retry and failure cases short.
    Connector.SetPacketTimeouts(500, 500);
    Connector.AttachLog(&Log);
  }
  TFakeMaster Master;
  TOvraV24Log Log;
  TOvraTpMasterConnector Connector;
};

std::vector<uint8_t> V(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(TpMaster, UploadsInPeerSizedChunksAndDownloadsFromRequestedOffsets) {
  std::string request;
  const std::string answer = Filled(4500);
  TLinked l(Serving(answer, &request));
  std::vector<uint8_t> out;
  std::vector<int> progress;
  l.Connector.OnProgress = [&](int p) { progress.push_back(p); };
  // The 4500 returned is the answer size. The 1 << 20 limit is far above it, so no size check gets
  // in the way.
  ASSERT_EQ(l.Connector.Request(21, V(Filled(5000)), 1 << 20, out), 4500);
  EXPECT_EQ(out, V(answer));
  EXPECT_EQ(request, Filled(5000));

  std::vector<TSeenPacket> seen = l.Master.Seen();
  // The 5000-byte request goes out as 2000+2000+1000. The third packet completes it, so its reply
  // already carries answer bytes 0..1999, and bytes 2000 and 4000 are then asked for separately.
  ASSERT_EQ(seen.size(), 5u);  // three upload steps, two more answer chunks
  // Each row holds the expected c (chunk sent), o (upload offset) and r (requested answer offset).
  // After the upload, o stays at 5000 with c 0.
  const long long chunks[][3] = {{2000, 0, 0}, {2000, 2000, 0}, {1000, 4000, 0}, {0, 5000, 2000}, {0, 5000, 4000}};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].Get('m'), 21);
    EXPECT_EQ(seen[i].Get('t'), 5000);
    EXPECT_EQ(seen[i].Get('c'), chunks[i][0]) << i;
    EXPECT_EQ(seen[i].Get('o'), chunks[i][1]) << i;
    EXPECT_EQ(seen[i].Get('r'), chunks[i][2]) << i;
    EXPECT_EQ(seen[i].Get('e'), 2000);
    EXPECT_EQ(seen[i].Get('v'), 1);
  }
  EXPECT_EQ(progress.back(), 1000);
  EXPECT_EQ(l.Connector.State(), TOvraTpMasterConnector::kStateFinished);
}

TEST(TpMaster, LastTotalStartsAfreshWithEachRequest) {
  auto big = Serving(Filled(3000));
  // Message 6 gets the 3000-byte answer served in chunks, and every other message gets the 2-byte
  // "ok".
  TLinked l([big](const TSeenPacket& p, int n) {
    return p.Get('m') == 6 ? big(p, n) : PacketText(Header(p.Get('m'), 2, 2, 0, 0), "ok");
  });
  std::vector<uint8_t> out;
  EXPECT_EQ(l.Connector.Request(6, {}, 1 << 20, out), 3000);
  // A much shorter answer next on the same link: no "Totalsize decreased".
  EXPECT_EQ(l.Connector.Request(7, {}, 100, out), 2);
  // Two packets fetch the 3000-byte answer (2000 + 1000), and one packet serves message 7.
  EXPECT_EQ(l.Master.Packets(), 3);
}

// Damaged answers, each sent `bad` times before a good one.
struct TFaultCase {
  const char* Name;
  std::function<std::string(const TSeenPacket&)> Bad;
  const char* Error;
};

// A 2-byte answer numbered like the request, so any request with room for 2 bytes finishes in one
// packet.
std::string Good(const TSeenPacket& p) { return PacketText(Header(p.Get('m'), 2, 2, 0, 0), "ok"); }

// With three damaged replies the fourth packet succeeds. With four, every attempt fails, so each
// step allows one try plus three retries.
TEST(TpMaster, RetriesEachStepThreeTimesThenFailsWithTheLastReason) {
  // Each case damages a single aspect of the reply: the checksum, the offset, the message number,
  // the characters, a header value, the length or the error flag.
  const TFaultCase cases[] = {
      {"checksum",
       [](const TSeenPacket& p) {
         std::string s = Good(p);
         // A packet ends in eight checksum characters followed by "#\n", so size-3 is the last
         // checksum digit. Swapping '0' and '1' always changes it.
         s[s.size() - 3] = s[s.size() - 3] == '0' ? '1' : '0';
         return s;
       },
       "Checksum incorrect"},
      {"offset", [](const TSeenPacket& p) { return PacketText(Header(p.Get('m'), 4, 2, 2, 0), "ok"); },
       "Unexpected Offset"},
      {"number", [](const TSeenPacket&) { return PacketText(Header(99, 2, 2, 0, 0), "ok"); },
       "Unexpected MessageNumber"},
      {"illegal", [](const TSeenPacket&) { return std::string("[m5t2c2v1:b2s=]00000000 #\n"); },
       "Received illegal symbol:  "},
      {"huge_number", [](const TSeenPacket&) { return PacketText("m5t9999999999c2v1", "ok"); },
       "Illegal header value"},
      {"over_long", [](const TSeenPacket&) { return "[" + std::string(21100, 'A') + "#\n"; },
       "Buffer overflow on received string."},
      {"error_flag", [](const TSeenPacket& p) { return PacketText("a1m" + std::to_string(p.Get('m')) + "v1", ""); },
       "Acknowledged Error."},
  };
  for (const TFaultCase& c : cases) {
    for (int bad : {3, 4}) {
      // The lambda captures `bad` and `c` by reference. The packet index `n` starts at zero, as
      // the totals of 4 show, so the first `bad` replies are damaged.
      TLinked l([&](const TSeenPacket& p, int n) { return n < bad ? c.Bad(p) : Good(p); });
      std::vector<uint8_t> out;
      if (bad == 3) {
        EXPECT_EQ(l.Connector.Request(5, {}, 100, out), 2) << c.Name;
        EXPECT_EQ(l.Master.Packets(), 4) << c.Name;
        continue;
      }
      try {
        l.Connector.Request(5, {}, 100, out);
        ADD_FAILURE() << c.Name << ": no failure";
      } catch (const EOvraLinkError& e) {
        EXPECT_STREQ(e.what(), c.Error) << c.Name;
      }
      // Four packets: the first attempt and three retries, after which the error of the last
      // attempt is thrown.
      EXPECT_EQ(l.Master.Packets(), 4) << c.Name;
      EXPECT_EQ(l.Connector.State(), TOvraTpMasterConnector::kStateFailed);
    }
  }
}

TEST(TpMaster, ALinkClosedMidPacketEndsTheRequestWithoutRetries) {
  // The reply breaks off inside the data. Unlike a damaged packet, this is not retried: one packet
  // is sent and the connection is dropped.
  TLinked l([](const TSeenPacket&, int) { return std::string("[m5t2c2v1:b2<close>"); });
  std::vector<uint8_t> out;
  try {
    l.Connector.Request(5, {}, 100, out);
    ADD_FAILURE();
  } catch (const EOvraLinkError& e) {
    EXPECT_STREQ(e.what(), "Problem processing Byte: Lost Connection");
  }
  EXPECT_EQ(l.Master.Packets(), 1);
  EXPECT_FALSE(l.Connector.IsConnected());
  try {
    // Once the link is down, a further request is refused before anything is sent.
    l.Connector.Request(5, {}, 100, out);
    ADD_FAILURE();
  } catch (const EOvraLinkError& e) {
    EXPECT_STREQ(e.what(), "Not connected. Please reconnect.");
  }
}

TEST(TpMaster, SilentMasterTimesOutOnEveryAttempt) {
  // No '[' ever arrives, so each attempt runs into the 500 ms timeout, and timeouts are retried
  // like damaged packets (4 packets).
  TLinked l([](const TSeenPacket&, int) { return std::string("\n"); });
  std::vector<uint8_t> out;
  try {
    l.Connector.Request(5, {}, 100, out);
    ADD_FAILURE();
  } catch (const EOvraLinkError& e) {
    EXPECT_STREQ(e.what(), "Timeout Error. No start-symbol received.");
  }
  EXPECT_EQ(l.Master.Packets(), 4);
}

TEST(TpMaster, RefusedConnectionAndRetrigger) {
  // A port nobody listens on: the loopback answers at once with a refusal.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // Binding to port 0 makes the kernel pick a free port. Closing the socket without listening
  // leaves that port refused by connect.
  bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  close(probe);
  TOvraTpMasterConnector c(nullptr);
  std::vector<std::string> steps;
  // OnStep gets status texts, and the last one repeats the connection error.
  c.OnStep = [&](int, const std::string& text) { steps.push_back(text); };
  try {
    c.ConnectTcp("127.0.0.1", ntohs(addr.sin_port));
    ADD_FAILURE();
  } catch (const EOvraLinkError& e) {
    EXPECT_STREQ(e.what(), "Network connection error: Connection refused");
  }
  EXPECT_FALSE(c.IsConnected());
  EXPECT_EQ(steps.back(), "Error while setting up connection: Connection refused");

  // The reply echoes the request's total as the received count, so a single packet closes the
  // retrigger.
  TLinked l([](const TSeenPacket& p, int) { return PacketText(Header(p.Get('m'), 0, 0, 0, p.Get('t')), ""); });
  l.Connector.SendTpRetrigger();
  std::vector<TSeenPacket> seen = l.Master.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Get('m'), 257);
  // The retrigger is message 257 carrying a single 0x1b byte.
  EXPECT_EQ(seen[0].Data, "\x1b");
}

TEST(TpMaster, PasswordsStayOutOfTheLog) {
  TLinked l([](const TSeenPacket& p, int) { return PacketText(Header(p.Get('m'), 2, 2, 0, p.Get('t')), "OK"); });
  std::vector<uint8_t> out;
  // The log holds packet data in base64, so the checks search for the encoded forms.
  l.Connector.Request(17, V("Logon s3cret"), 64, out);
  l.Connector.Request(17, V("PwState"), 64, out);
  std::string all;
  for (const std::string& line : l.Log.Lines()) all += line + "\n";
  EXPECT_EQ(all.find(StrToBase64("Logon s3cret")), std::string::npos) << all;
  // The PwState text has to appear, which shows that data is logged at all and that the Logon
  // absence is not an empty log.
  EXPECT_NE(all.find(StrToBase64("PwState")), std::string::npos) << all;
}

TEST(TpMaster, WorkerCompletesOnTheMainThreadAndRefusesASecondStart) {
  TMainThreadQueue queue;
  // With the queue installed, completions posted by the worker run only inside WaitAndDrain on
  // this thread.
  queue.Install();
  const std::string answer = Filled(9000);
  {
    TLinked l(Serving(answer));
    int result = -100;
    l.Connector.OnRequestDone = [&](int r) { result = r; };
    l.Connector.StartRequest(6, {1, 0, 1, 0}, 1 << 20);
    // A second start while the first request runs is refused with an exception.
    EXPECT_THROW(l.Connector.StartRequest(6, {}, 10), EOvraLinkError);
    // Waits at most 200 × 50 ms = 10 s for the callback.
    for (int i = 0; i < 200 && result == -100; ++i) queue.WaitAndDrain(50);
    EXPECT_EQ(result, 9000);
    EXPECT_EQ(l.Connector.AsyncAnswer(), V(answer));
    EXPECT_FALSE(l.Connector.IsTransferActive());
  }
  {
    // Aborted while the master keeps quiet: −2.
    TLinked l([](const TSeenPacket&, int) { return std::string("\n"); });
    // 5 s timeouts make sure the worker is still waiting when RequestAbort arrives, so the result
    // comes from the abort and not from a timeout.
    l.Connector.SetPacketTimeouts(5000, 5000);
    int result = -100;
    l.Connector.OnRequestDone = [&](int r) { result = r; };
    l.Connector.StartRequest(6, {}, 10);
    l.Connector.RequestAbort();
    for (int i = 0; i < 200 && result == -100; ++i) queue.WaitAndDrain(50);
    EXPECT_EQ(result, -2);
  }
  {
    // Destroyed while running: the destructor aborts and joins.
    TLinked l([](const TSeenPacket&, int) { return std::string("\n"); });
    l.Connector.SetPacketTimeouts(5000, 5000);
    l.Connector.StartRequest(6, {}, 10);
  }
  // Runs callbacks still queued by the destroyed connector, then unsets the poster before the
  // queue goes out of scope.
  queue.Drain();
  SetMainThreadPoster(nullptr);
}

} // namespace
} // namespace plova::test
