// Multi-packet transfers, retries, the transfer worker and the masking of
// secrets in the traffic log.
#include "ScriptedPort.h"

#include "base/Errors.h"
#include "base/MainThread.h"
#include "ovra/link/V24Connector.h"
#include "ovra/link/V24Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace plova::test {
namespace {

// Reads the first four request data bytes as a little-endian offset. A shorter request yields
// 0xFFFFFFFF, which is past any Object, so ServeObject answers it with no data.
uint32_t OffsetOf(const TBytes& frame) {
  TBytes d = FrameData(frame);
  return d.size() < 4 ? 0xFFFFFFFFu : static_cast<uint32_t>(d[0] | d[1] << 8 | d[2] << 16 | d[3] << 24);
}

// Conn is held on the heap so a test can destroy it during a transfer. Object starts as 1000 bytes
// of i × 7 cut to eight bits.
class MultipacketTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto port = std::make_unique<TScriptedPort>();
    Port = port.get();
    Conn = std::make_unique<TOvraV24Connector>();
    Conn->SetPort(std::move(port));
    Conn->OpenPort("/dev/ttyScripted", 115200);
    Conn->SetByteTimeout(40);
    for (int i = 0; i < 1000; ++i) Object.push_back(static_cast<uint8_t>(i * 7));
  }
  // Clears the main-thread poster so nothing is posted to a queue that was local to a finished
  // test.
  void TearDown() override { SetMainThreadPoster(nullptr); }

  // A device that serves Object in packets of up to chunk bytes.
  void ServeObject(int chunk, int delayMs = 0) {
    // Each request gets up to chunk bytes of Object from the requested offset, with the request's
    // number echoed. An offset at or past the end gets empty data. delayMs slows every answer so
    // worker transfers run long enough to interrupt.
    Port->Responder = [this, chunk, delayMs](const TBytes& w) {
      if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      uint32_t off = OffsetOf(w);
      TBytes data;
      for (uint32_t i = off; i < Object.size() && i < off + static_cast<uint32_t>(chunk); ++i)
        data.push_back(Object[i]);
      return MakeFrame('*', w[3], data);
    };
  }

  std::vector<uint32_t> RequestedOffsets() const {
    std::vector<uint32_t> offsets;
    for (auto& f : Port->Frames()) offsets.push_back(OffsetOf(f));
    return offsets;
  }

  std::unique_ptr<TOvraV24Connector> Conn;
  TScriptedPort* Port = nullptr;
  TBytes Object;
};

// With 240-byte packets the offsets 0 to 960 bring 240, 240, 240, 240 and 40 bytes. Offset 1000
// then gets the empty answer that ends the transfer. Progress reports the running total after each
// answer, so 1000 appears twice.
TEST_F(MultipacketTest, ReceiveReadsUntilTheEmptyAnswer) {
  ServeObject(240);
  std::vector<int> progress;
  Conn->OnProgress = [&](int p) { progress.push_back(p); };
  TBytes buf(1000);
  EXPECT_EQ(Conn->ReceiveMultipacket('+', 7, 0, 1000, buf.data()), 1000);
  EXPECT_EQ(buf, Object);
  EXPECT_EQ(RequestedOffsets(), (std::vector<uint32_t>{0, 240, 480, 720, 960, 1000}));
  EXPECT_EQ(progress, (std::vector<int>{240, 480, 720, 960, 1000, 1000}));
  EXPECT_EQ(Conn->TransferState(), TOvraV24Connector::kStateIdle);
  EXPECT_EQ(Conn->TransferDone(), 1000);
}

// With start offset 600 the first request still asks for offset 0, and its answer is dropped.
// Requests then go on from 600, and bytes before 600 keep their fill value.
TEST_F(MultipacketTest, ResumingDiscardsTheFirstAnswerAndGoesOnFromTheStartOffset) {
  ServeObject(100);
  TBytes buf(1000, 0xEE);
  EXPECT_EQ(Conn->ReceiveMultipacket('+', 7, 600, 1000, buf.data()), 1000);
  auto offsets = RequestedOffsets();
  ASSERT_GE(offsets.size(), 2u);
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[1], 600u);
  EXPECT_EQ(buf[0], 0xEE) << "the first answer is thrown away";
  EXPECT_TRUE(std::equal(buf.begin() + 600, buf.end(), Object.begin() + 600));
}

// The limit is 450 and packets are 200 bytes. After 400 bytes the next packet would bring the
// total to 600, so the transfer stops and keeps 400 bytes plus the message. The plain call returns
// the part; the Checked call throws the same text.
TEST_F(MultipacketTest, ReceiveFailureKeepsThePartAndTheReason) {
  ServeObject(200);
  TBytes buf(450);
  EXPECT_EQ(Conn->ReceiveMultipacket('+', 7, 0, 450, buf.data()), 400);
  EXPECT_EQ(Conn->TransferState(), TOvraV24Connector::kStateFailed);
  const std::string text = "Multipacket Error: Received len 600, exceeds the maxlen 450. (Number: 7 Address: 43)";
  EXPECT_EQ(Conn->LastTransferError(), text);
  try {
    Conn->ReceiveMultipacketChecked('+', 7, 0, 450, buf.data());
    FAIL();
  } catch (const EOvraLinkError& e) {
    EXPECT_EQ(e.what(), text);
  }

  // A device that stops answering mid-way: the same contract.
  int answered = 0;
  // Two 100-byte answers and then silence: 200 bytes are kept and the timeout text is recorded.
  Port->Responder = [&](const TBytes& w) { return ++answered <= 2 ? MakeFrame('*', w[3], TBytes(100, 1)) : TBytes{}; };
  EXPECT_EQ(Conn->ReceiveMultipacket('+', 7, 0, 1000, buf.data()), 200);
  EXPECT_EQ(Conn->LastTransferError(), "Timeout Error. No byte received.");

  // A complete but short object is an error only for a caller that knows the size.
  ServeObject(240);
  TBytes all(2000);
  // Without an expected size the Checked call accepts the 1000-byte object; with 1200 expected it
  // throws.
  EXPECT_EQ(Conn->ReceiveMultipacketChecked('+', 7, 0, 2000, all.data()), 1000);
  EXPECT_THROW(Conn->ReceiveMultipacketChecked('+', 7, 0, 2000, all.data(), 1200), EOvraLinkError);
}

// Each packet carries a 4-byte offset plus up to 249 bytes, so 253 data bytes (LEN 255). 500 = 249
// + 249 + 2, so the third packet holds offset 498 and two bytes.
TEST_F(MultipacketTest, SendSplitsIntoPacketsWithOffsets) {
  std::vector<TBytes> packets;
  Port->Responder = [&](const TBytes& w) {
    packets.push_back(FrameData(w));
    return MakeFrame('*', w[3], {0});
  };
  TBytes data(Object.begin(), Object.begin() + 500);
  EXPECT_EQ(Conn->SendMultipacket('+', 8, 249, 500, data.data()), 0);
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[0].size(), 253u);
  EXPECT_EQ(OffsetOf(MakeFrame('*', 8, packets[1])), 249u);
  EXPECT_EQ(packets[2].size(), 4u + 2u);
  EXPECT_TRUE(std::equal(packets[2].begin() + 4, packets[2].end(), data.begin() + 498));
}

// A non-zero status byte or an empty answer throws, marks the transfer failed, and keeps the same
// text as LastTransferError.
TEST_F(MultipacketTest, SendFailuresRaiseAndMarkTheTransfer) {
  struct {
    TBytes Answer;
    const char* Message;
  } cases[] = {
      {{5}, "Multipacket Error:A transmit packet gets ErrorResult 5"},
      {{}, "No Answer - Byte received"},
  };
  TBytes data(100, 1);
  for (auto& c : cases) {
    TBytes answer = c.Answer;
    Port->Responder = [answer](const TBytes& w) { return MakeFrame('*', w[3], answer); };
    try {
      Conn->SendMultipacket('+', 8, 50, 100, data.data());
      ADD_FAILURE() << c.Message;
    } catch (const EOvraLinkError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_EQ(Conn->TransferState(), TOvraV24Connector::kStateFailed);
    EXPECT_EQ(Conn->LastTransferError(), c.Message);
  }
}

// 249 works above. 250 would need 254 data bytes per frame, and zero or negative sizes are refused
// too. In every case nothing is written and no transfer starts.
TEST_F(MultipacketTest, PacketSizesThatCannotBeFramedAreRefusedBeforeTheFirstPacket) {
  TBytes data(100, 1);
  for (int size : {0, -1, 250, 1000}) {
    EXPECT_THROW(Conn->SendMultipacket('+', 8, size, 100, data.data()), EOvraLinkError) << size;
    EXPECT_THROW(Conn->StartSendMultipacket('+', 8, size, 100, data.data()), EOvraLinkError) << size;
  }
  EXPECT_TRUE(Port->Written().empty());
  EXPECT_FALSE(Conn->IsTransferActive());
}

TEST_F(MultipacketTest, RetriesOnlyAfterAnAsynchronousStart) {
  // The device misses every other request.
  std::atomic<int> requests{0};
  // Only writes starting with STX count as requests; each odd-numbered request gets no answer.
  Port->Responder = [&](const TBytes& w) {
    if (w.empty() || w[0] != 0x02) return TBytes{};
    return ++requests % 2 == 1 ? TBytes{} : MakeFrame('*', w[3]);
  };
  uint8_t answer[4];
  EXPECT_THROW(Conn->ExchangeWithRetry('+', 1, 4, answer, 0, nullptr), EOvraLinkError);
  // Without retry settings the missed request is not repeated: one request, then the exception.
  EXPECT_EQ(requests, 1);

  TMainThreadQueue queue;
  queue.Install();
  int result = -100;
  Conn->OnTransferDone = [&](int r) { result = r; };
  TBytes buf(100);
  Conn->StartReceiveMultipacket('+', 7, 0, 100, buf.data());
  // Starting an asynchronous receive sets 5 retries and 2000 as the retry time.
  EXPECT_EQ(Conn->RetryCount(), 5);
  EXPECT_EQ(Conn->RetryTime(), 2000);
  while (Conn->IsTransferActive()) queue.WaitAndDrain(50);
  EXPECT_EQ(result, 0) << Conn->LastTransferError();
  EXPECT_EQ(Conn->TransferState(), TOvraV24Connector::kStateIdle);
  EXPECT_EQ(requests, 2) << "the missed request was repeated";

  // The settings stay: a later plain exchange retries too.
  requests = 0;
  EXPECT_NO_THROW(Conn->ExchangeWithRetry('+', 1, 4, answer, 0, nullptr));
  EXPECT_EQ(requests, 2);
}

// The callbacks must run on the thread that drains the queue, which is the test's thread, not the
// worker.
TEST_F(MultipacketTest, WorkerReportsOnTheMainThread) {
  TMainThreadQueue queue;
  queue.Install();
  ServeObject(240);
  const auto mainId = std::this_thread::get_id();
  std::vector<int> progress;
  bool progressOnMain = true;
  int result = -100;
  Conn->OnProgress = [&](int p) {
    progress.push_back(p);
    progressOnMain = progressOnMain && std::this_thread::get_id() == mainId;
  };
  Conn->OnTransferDone = [&](int r) {
    EXPECT_EQ(std::this_thread::get_id(), mainId);
    result = r;
  };
  TBytes buf(1000);
  Conn->StartReceiveMultipacket('+', 7, 0, 1000, buf.data());
  EXPECT_TRUE(Conn->IsTransferActive());
  try {
    // A second start while the first is still running throws and leaves the first transfer going.
    Conn->StartReceiveMultipacket('+', 7, 0, 1000, buf.data());
    ADD_FAILURE();
  } catch (const EOvraLinkError& e) {
    EXPECT_STREQ(e.what(), "Asynchron Transfer still active!");
  }
  while (Conn->IsTransferActive()) queue.WaitAndDrain(50);
  EXPECT_EQ(result, 1000);
  EXPECT_EQ(buf, Object);
  EXPECT_TRUE(progressOnMain);
  EXPECT_EQ(progress.back(), 1000);

  // A send reports its last status byte.
  Port->Responder = [](const TBytes& w) { return MakeFrame('*', w[3], {0}); };
  result = -100;
  Conn->StartSendMultipacket('+', 8, 100, 1000, Object.data());
  // A send started asynchronously gets 30 retries.
  EXPECT_EQ(Conn->RetryCount(), 30);
  while (Conn->IsTransferActive()) queue.WaitAndDrain(50);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Conn->TransferDone(), 1000);
}

// A failed asynchronous receive hands its 400-byte part to OnTransferDone while the state reads
// failed.
TEST_F(MultipacketTest, FailedAsynchronousReceiveHandsOverThePart) {
  TMainThreadQueue queue;
  queue.Install();
  ServeObject(200);
  int result = -100;
  Conn->OnTransferDone = [&](int r) { result = r; };
  TBytes buf(450);
  Conn->StartReceiveMultipacket('+', 7, 0, 450, buf.data());
  while (Conn->IsTransferActive()) queue.WaitAndDrain(50);
  EXPECT_EQ(result, 400);
  EXPECT_EQ(Conn->TransferState(), TOvraV24Connector::kStateFailed);
}

// Every progress report asks to abort, so the 20000-byte receive ends early with -2.
TEST_F(MultipacketTest, AbortEndsTheTransferWithMinusTwo) {
  TMainThreadQueue queue;
  queue.Install();
  Object.assign(20000, 0x5A);
  ServeObject(100, 1);
  int result = -100;
  Conn->OnProgress = [&](int) { Conn->RequestAbort(); };
  Conn->OnTransferDone = [&](int r) { result = r; };
  TBytes buf(20000);
  Conn->StartReceiveMultipacket('+', 7, 0, 20000, buf.data());
  while (Conn->IsTransferActive()) queue.WaitAndDrain(50);
  EXPECT_EQ(result, -2);
  EXPECT_LT(Conn->TransferDone(), 20000);

  // A synchronous send that was aborted raises for its caller.
  Port->Responder = [this](const TBytes& w) {
    Conn->RequestAbort();
    return MakeFrame('*', w[3], {0});
  };
  EXPECT_THROW(Conn->SendMultipacketChecked('+', 8, 100, 1000, Object.data()), EOvraLinkError);
  EXPECT_EQ(Conn->LastTransferError(), "Multipacket Error: Transfer aborted");
}

// The connector is destroyed while the worker is still going. Draining afterwards must not call
// OnTransferDone, so done stays false.
TEST_F(MultipacketTest, DestroyingTheConnectorStopsItsWorker) {
  TMainThreadQueue queue;
  queue.Install();
  Object.assign(100000, 1);
  ServeObject(240, 1);
  bool done = false;
  Conn->OnTransferDone = [&](int) { done = true; };
  TBytes buf(100000);
  Conn->StartReceiveMultipacket('+', 7, 0, 100000, buf.data());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Conn.reset();
  // The completion posted by the worker finds no connector and does nothing.
  queue.Drain();
  EXPECT_FALSE(done);
}

// An owner that goes away with the buffer: once AbortAndWait returns the
// worker is gone and writes nothing more; the end still arrives later as an
// abort, and the next transfer runs normally.
TEST_F(MultipacketTest, AbortAndWaitLeavesTheBufferAlone) {
  TMainThreadQueue queue;
  queue.Install();
  Object.assign(100000, 1);
  ServeObject(240, 1);
  int result = -100;
  Conn->OnTransferDone = [&](int r) { result = r; };
  auto buf = std::make_unique<TBytes>(100000, 0);
  Conn->StartReceiveMultipacket('+', 7, 0, 100000, buf->data());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // After AbortAndWait the worker no longer writes, so freeing buf right after is allowed. The -2
  // result arrives only when the queue is drained.
  Conn->AbortAndWait();
  const int done = Conn->TransferDone();
  buf.reset();
  EXPECT_LT(done, 100000);
  queue.Drain();
  EXPECT_EQ(result, -2);
  EXPECT_FALSE(Conn->IsTransferActive());
  Conn->AbortAndWait();  // nothing running: nothing happens

  // A new transfer after the abort runs to the end normally.
  Object.assign(1000, 2);
  TBytes again(1000);
  Conn->StartReceiveMultipacket('+', 7, 0, 1000, again.data());
  while (Conn->IsTransferActive()) queue.WaitAndDrain(50);
  EXPECT_EQ(result, 1000);
  EXPECT_EQ(again, Object);
}

// The echo and the transmit line would both show the command. The first six bytes, "NewPw ", stay
// readable, and the nine bytes of "old1 new2" become nine stars.
TEST_F(MultipacketTest, PasswordsNeverReachTheTrafficLog) {
  TOvraV24Log log;
  Conn->AttachLog(&log);
  // A shared line: the echo repeats the secret.
  Port->Responder = [](const TBytes& w) {
    return Concat(MakeFrame('a', w[3], FrameData(w)), MakeFrame('*', w[3], {'O', 'K'}));
  };
  const std::string command = "NewPw old1 new2";
  uint8_t answer[8];
  Conn->Exchange('a', 17, 8, answer, static_cast<int>(command.size()),
                 reinterpret_cast<const uint8_t*>(command.data()));
  // The wire carries the bytes unchanged.
  EXPECT_EQ(FrameData(Port->Frames().at(0)), TBytes(command.begin(), command.end()));
  std::string joined;
  for (auto& l : log.Lines()) joined += l + "\n";
  EXPECT_EQ(joined.find("6F 6C 64"), std::string::npos) << joined;  // "old"
  EXPECT_EQ(joined.find("6E 65 77 32"), std::string::npos) << joined;  // "new2"
  EXPECT_NE(joined.find("4E 65 77 50 77 20 ** ** ** ** ** ** ** ** **"), std::string::npos) << joined;

  auto lines = log.Lines();
  auto transmit = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.find("Transmit") != std::string::npos; });
  ASSERT_NE(transmit, lines.end());
  // DetailLines expands a logged line into its byte table. Byte 0 is shown, and byte 6, the first
  // byte of the secret, is masked.
  auto detail = TOvraV24Log::DetailLines(*transmit);
  ASSERT_GT(detail.size(), 10u);
  std::string all;
  for (auto& d : detail) all += d + "\n";
  EXPECT_NE(all.find("  6:  **  *"), std::string::npos) << all;
  EXPECT_NE(all.find("  0:  4e  N   78"), std::string::npos) << all;

  // Other messages are logged in full.
  Port->Responder = [](const TBytes& w) { return MakeFrame('*', w[3], {'O', 'K'}); };
  Conn->Exchange('a', 16, 8, answer, static_cast<int>(command.size()),
                 reinterpret_cast<const uint8_t*>(command.data()));
  EXPECT_NE(log.Lines().back().find("4F 4B"), std::string::npos);
  Conn->AttachLog(nullptr);
}

} // namespace
} // namespace plova::test

namespace plova::test {
namespace {

// A log window may close while a download runs: once detaching returns, the
// worker never touches that log again, so it can be freed at once (AddressSanitizer
// reports a write into a freed log).
TEST_F(MultipacketTest, LogFreedRightAfterDetachDuringAWorkerTransfer) {
  TMainThreadQueue queue;
  queue.Install();
  // 20000 more bytes are added, so Object now holds 21000 bytes.
  for (int i = 0; i < 20000; ++i) Object.push_back(static_cast<uint8_t>(i));
  // A millisecond per packet keeps the worker logging for a while.
  ServeObject(240, 1);
  TBytes buffer(Object.size());
  Conn->StartReceiveMultipacket('+', 7, 0, static_cast<int>(buffer.size()), buffer.data());
  int attached = 0;
  // Each pass attaches a fresh log, detaches it, and frees it at once while the worker keeps
  // logging. Draining lets the completion run so the loop can end.
  while (Conn->IsTransferActive()) {
    auto log = std::make_unique<TOvraV24Log>();
    Conn->AttachLog(log.get());
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    Conn->AttachLog(nullptr);
    // Counts the passes where the worker really logged into the attached log, so the test shows an
    // overlap did happen.
    if (log->Count() > 0) ++attached;
    log.reset();
    queue.Drain();
  }
  queue.Drain();
  EXPECT_EQ(Conn->TransferState(), TOvraV24Connector::kStateIdle) << Conn->LastTransferError();
  EXPECT_GT(attached, 0) << "no log was ever written while attached";
}

} // namespace
} // namespace plova::test
