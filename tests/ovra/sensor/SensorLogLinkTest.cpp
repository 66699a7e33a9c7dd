// Directory and download over the direct link, against a scripted device:
// the long byte timeout and its reset, the status texts, the synchronous and
// the asynchronous data read, a cut transfer and a resumed one.
#include "ovra/sensor/SensorDevice.h"

#include "base/MainThread.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace plova::test {
namespace {

// Two recordings; file 7 has one 2-byte channel with time stamps, 30
// records of 6 bytes.
class TRecordingDevice : public TSensorDevice {
public:
  TBytes Header = TBytes(20 + 32, 0);
  TBytes Data;
  uint16_t Mode = 0;
  int Served = 0;
  int CutAfter = -1;  // data packets answered before the device falls silent
  int TimeoutSeen = 0;
  uint8_t OpenStatus = 0;

  TRecordingDevice() {
    Header[0] = 1;
    Header[1] = 1;
    SetInteger(30, Header, 4);
    SetInteger(1000, Header, 20 + 4);
    Header[20 + 31] = 2;
    for (int r = 0; r < 30; ++r) {
      TBytes rec(6);
      SetLongWord(uint32_t(5000 + r), rec, 0);
      SetSmallInt(int16_t(r * 3 - 20), rec, 4);
      Data.insert(Data.end(), rec.begin(), rec.end());
    }
    // A device that falls silent in the middle of the data, as a pulled
    // cable would.
    Port->Responder = [this, answer = Port->Responder](const TBytes& w) -> TBytes {
      if (w.size() > 3 && w[3] == 7 && Mode == 1 && CutAfter >= 0 && Served++ >= CutAfter) return {};
      return answer(w);
    };
    Handlers[4] = [this](const TBytes&) {
      TimeoutSeen = Conn.ByteTimeout();
      return TBytes{2, 0};
    };
    Handlers[5] = [this](const TBytes& d) {
      TBytes all(88, 0);
      SetWord(3, all, 0);
      SetText("First", all, 4, 32);
      SetWord(7, all, 44);
      SetText("Second", all, 48, 32);
      SetLongWord(12, all, 80);
      size_t at = GetLongWord(d, 0);
      return TBytes(all.begin() + long(std::min(at, all.size())), all.begin() + long(std::min(at + 40, all.size())));
    };
    Handlers[6] = [this](const TBytes& d) {
      TimeoutSeen = Conn.ByteTimeout();
      Mode = GetWord(d, 2);
      return TBytes{OpenStatus};
    };
    Handlers[7] = [this](const TBytes& d) {
      const TBytes& src = Mode == 0 ? Header : Data;
      size_t at = GetLongWord(d, 0);
      at = std::min(at, src.size());
      return TBytes(src.begin() + long(at), src.begin() + long(std::min(at + 16, src.size())));
    };
  }
};

TEST(SensorLogLink, DirectoryUsesTheLongTimeoutAndResetsIt) {
  TRecordingDevice dev;
  TOvraSensorDirectory dir('+', nullptr);
  dir.ReadDirectory(dev.Conn, 1);
  EXPECT_EQ(dev.TimeoutSeen, 10000);
  EXPECT_EQ(dev.Conn.ByteTimeout(), 2000);
  ASSERT_EQ(dir.EntryCount(), 2);
  EXPECT_EQ(dir.EntryName(1), "Second");
  EXPECT_EQ(dir.FileValue(1), 12u);
  EXPECT_EQ(GetLongWord(dev.Requests(4)[0], 0), 1u);

  dev.Handlers[4] = [&](const TBytes&) { return TBytes{2}; };
  EXPECT_EQ(ErrorOf([&] { dir.ReadDirectory(dev.Conn, 1); }), "Illegal Buffer Size 1");
  EXPECT_EQ(dev.Conn.ByteTimeout(), 2000);
  EXPECT_EQ(dir.EntryCount(), 2);
}

TEST(SensorLogLink, OpenStatusTexts) {
  TRecordingDevice dev;
  TOvraSensorDirectory dir('+', nullptr);
  dir.ReadDirectory(dev.Conn, 1);
  dev.OpenStatus = 1;
  TOvraSensorLog log;
  EXPECT_EQ(ErrorOf([&] { log.ReadHeader(dev.Conn, 1, dir); }), "Error     1: file doesn't exist in directory");
  EXPECT_EQ(dev.Conn.ByteTimeout(), 2000);
  dev.OpenStatus = 0;
  log.ReadHeader(dev.Conn, 1, dir);
  dev.OpenStatus = 2;
  EXPECT_EQ(ErrorOf([&] { log.ReadData(dev.Conn, 1, dir, 0, false); }), "Error     2: LoadRecordingData");
  EXPECT_EQ(GetWord(dev.Requests(6)[0], 0), 7);  // the file number, not the index
}

TEST(SensorLogLink, SynchronousDownloadDecodes) {
  TRecordingDevice dev;
  TOvraSensorDirectory dir('+', nullptr);
  dir.ReadDirectory(dev.Conn, 1);
  TOvraSensorLog log;
  bool finished = false;
  int lastProgress = -1;
  log.OnFinished = [&] { finished = true; };
  log.OnProgress = [&](int p) { lastProgress = p; };
  log.Download(dev.Conn, 1, dir, 0, false);
  ASSERT_TRUE(finished);
  EXPECT_EQ(lastProgress, 1000);
  EXPECT_EQ(log.FileName(), "Second");
  EXPECT_EQ(log.Values(0)[29], 29 * 3 - 20);
  EXPECT_EQ(log.TimeStamps()[0], 5000);
}

TEST(SensorLogLink, CutTransferIsInterruptedAndResumesFromItsBytes) {
  TRecordingDevice dev;
  TOvraSensorDirectory dir('+', nullptr);
  dir.ReadDirectory(dev.Conn, 1);
  dev.CutAfter = 5;
  TOvraSensorLog log;
  bool finished = false;
  int received = -1;
  log.OnFinished = [&] { finished = true; };
  log.OnInterrupted = [&](int r, int) { received = r; };
  log.Download(dev.Conn, 1, dir, 0, false);
  EXPECT_FALSE(finished);
  EXPECT_EQ(received, 80);
  EXPECT_FALSE(dev.Conn.LastTransferError().empty());

  // The kept bytes continue on the connector's worker; the device is asked
  // once from 0 (which opens the object) and then from 80 on.
  std::filesystem::path state = std::filesystem::temp_directory_path() / "plova-sensorlog-link";
  std::filesystem::remove_all(state);
  const char* oldState = std::getenv("XDG_STATE_HOME");
  std::string keptState = oldState ? oldState : "";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  log.WriteRecovery("dev", "Second-00012", "out.cvrf", false);
  dev.CutAfter = -1;
  TOvraSensorLog again;
  TOvraRecoveryInfo info = again.LoadRecovery();
  again.ReadHeader(dev.Conn, info.Index, dir);
  ASSERT_TRUE(again.SameRecording());
  TMainThreadQueue queue;
  queue.Install();
  bool done = false;
  again.OnFinished = [&] { done = true; };
  again.ReadData(dev.Conn, info.Index, dir, info.ReceivedRecordingSize, true);
  for (int i = 0; i < 200 && !done; ++i) queue.WaitAndDrain(50);
  SetMainThreadPoster(nullptr);
  ASSERT_TRUE(done);
  EXPECT_EQ(again.Data(), dev.Data);
  std::vector<TBytes> reads = dev.Requests(7);
  std::vector<uint32_t> offsets;
  for (const TBytes& r : reads) offsets.push_back(GetLongWord(r, 0));
  // The resumed read: the opening request at 0, then 80 … 176 and the
  // empty end at 180.
  std::vector<uint32_t> tail{0, 80, 96, 112, 128, 144, 160, 176, 180};
  ASSERT_GE(offsets.size(), tail.size());
  EXPECT_EQ(std::vector<uint32_t>(offsets.end() - long(tail.size()), offsets.end()), tail);
  std::filesystem::remove_all(state);
  if (oldState) setenv("XDG_STATE_HOME", keptState.c_str(), 1);
  else unsetenv("XDG_STATE_HOME");
}

} // namespace
} // namespace plova::test
