// The one rule for continuing an interrupted download, case by case: the
// recovery file of a cut transfer against what the connected device has
// now. Each test runs with its own XDG state folder, so the recovery file
// is this test's.

#include "connection/ResumeVerdict.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "ovra/sensor/SensorLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace plova {
namespace {

// A recording header of one 16-bit channel with the given record count.
std::vector<uint8_t> Header(int32_t records) {
  std::vector<uint8_t> h(20 + 32, 0);
  TPayloadBuffer b(h);
  SetByte(1, b, 0);
  SetInteger(records, b, 4);
  SetInteger(1000, b, 20 + 4);
  SetText("Temp", b, 20 + 12, 10);
  SetByte(1, b, 20 + 30);
  SetByte(2, b, 20 + 31);
  return h;
}

constexpr const char* kDevice = "OVRA-TH 000815";

TEST(ResumeVerdict, AnswersEachCaseOnce) {
  // Entry 2 ("Rec", number 12) of 20 records was cut after 10 bytes.
  TOvraSensorLog cut;
  cut.DecodeHeader(Header(20), 2, "Rec", 12, 0);
  cut.DecodeData(std::vector<uint8_t>(10, 7));
  cut.WriteRecovery(kDevice, "Rec-00012", "/tmp/x.cvrf", false);

  auto header = [](int32_t records, const char* name) {
    return [records, name](TOvraSensorLog& log, int index) { log.DecodeHeader(Header(records), index, name, 12, 0); };
  };
  auto gone = [](TOvraSensorLog&, int) { throw EOvraError("Error     1: file doesn't exist in directory"); };
  struct {
    const char* Case;
    std::string Device;
    int Entries;
    std::function<void(TOvraSensorLog&, int)> Read;
    TResumeVerdict Verdict;
  } cases[] = {
      {"another device", "OVRA-XX 999999", 3, header(20, "Rec"), TResumeVerdict::OtherDevice},
      {"entry past the list", kDevice, 2, header(20, "Rec"), TResumeVerdict::NoLongerThere},
      {"device refuses the entry", kDevice, 3, gone, TResumeVerdict::NoLongerThere},
      {"fewer records", kDevice, 3, header(19, "Rec"), TResumeVerdict::Differs},
      {"another name at the index", kDevice, 3, header(20, "Other"), TResumeVerdict::Differs},
      {"the same recording", kDevice, 3, header(20, "Rec"), TResumeVerdict::Resumable},
      {"the same, grown since", kDevice, 3, header(25, "Rec"), TResumeVerdict::Resumable},
  };
  for (auto& c : cases) {
    TOvraSensorLog log;
    const TOvraRecoveryInfo kept = log.LoadRecovery();
    int reads = 0;
    auto read = [&](int index) {
      ++reads;
      EXPECT_EQ(index, 2) << c.Case;
      c.Read(log, index);
    };
    EXPECT_EQ(JudgeResume(kept, c.Device, c.Entries, log, read), c.Verdict) << c.Case;
    // A device or an index that cannot match asks nothing of the device.
    const bool asks = c.Verdict != TResumeVerdict::OtherDevice && c.Entries > 2;
    EXPECT_EQ(reads, asks ? 1 : 0) << c.Case;
  }
}

TEST(ResumeVerdict, ALostLinkIsNoVerdict) {
  TOvraSensorLog cut;
  cut.DecodeHeader(Header(20), 0, "Rec", 12, 0);
  cut.DecodeData(std::vector<uint8_t>(10, 7));
  cut.WriteRecovery(kDevice, "Rec-00012", "/tmp/x.cvrf", false);
  TOvraSensorLog log;
  const TOvraRecoveryInfo kept = log.LoadRecovery();
  auto lost = [](int) { throw EOvraLinkError("Timeout"); };
  EXPECT_THROW(JudgeResume(kept, kDevice, 1, log, lost), EOvraLinkError);
}

} // namespace
} // namespace plova
