// Input values of a monitoring unit: sensor values first, digital-input
// words last, split by the constellation's layout.
#include "ConstellationBytes.h"
#include "SensorDevice.h"

#include "ovra/sensor/InputValues.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

TBytes Words(const std::vector<uint32_t>& words) {
  TBytes b(words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i) SetLongWord(words[i], b, 4 * i);
  return b;
}

TEST(InputValuesTest, FortyBytesForTenDigitalInputsHoldNineValuesAndOneWord) {
  TOvraInputValues in('a');
  // Entries: one 4-channel entry, an empty one, five single values (one of
  // them an entry of another kind with two channels: still one value).
  in.DecodeConstellation(ConstellationBuffer(
      {SensorOf(2, 4), SensorOf(2, 0), SensorOf(1, 1), SensorOf(1, 2), SensorOf(0, 1), SensorOf(1, 1), SensorOf(3, 1)},
      10));
  EXPECT_EQ(in.Layout().ValuesPerSensor, (std::vector<int>{4, 0, 1, 1, 1, 1, 1}));
  in.DecodeInputValues(Words({1, 2, 3, 0xFFFFFFFF, 5, 6, 7, 8, 9, 0b1000000101}));
  EXPECT_EQ(in.ValueCount(), 9);
  EXPECT_EQ(in.SensorCount(), 7);
  EXPECT_EQ(in.NextValue(true), 1);
  EXPECT_EQ(in.NextValue(), 2);
  EXPECT_EQ(in.NextValue(), 3);
  EXPECT_EQ(in.NextValue(), -1);
  for (int i = 5; i <= 9; ++i) EXPECT_EQ(in.NextValue(), i);
  EXPECT_EQ(in.NextValue(), TOvraInputValues::kNoValue);
  EXPECT_EQ(in.NextValue(true), 1);
  const int bits[] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(in.DigitalInput(k), bits[k]) << k;
  EXPECT_EQ(in.DigitalInput(10), 0);
  EXPECT_EQ(in.DigitalInput(-1), 0);
}

TEST(InputValuesTest, ShortAnswersLoseValuesNotDigitalInputs) {
  TOvraInputValues in('a');
  in.DecodeConstellation(ConstellationBuffer({SensorOf(1, 1), SensorOf(1, 1), SensorOf(1, 1)}, 40));  // two words
  const TBytes full = Words({10, 20, 30, 0x3, 0x100});
  struct Case {
    size_t Length;
    int Values;
    bool Error;
  };
  const Case cases[] = {{20, 3, false}, {16, 2, false}, {8, 0, false}, {4, 0, true},
                        {0, 0, true},   {19, 0, true},  {6, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    std::string error = ErrorOf([&] { in.DecodeInputValues(TPayloadView(full.data(), c.Length)); });
    EXPECT_EQ(error != "(no error)", c.Error) << error;
    EXPECT_EQ(in.ValueCount(), c.Values);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(in.NextValue(i == 0), i < c.Values ? full[4 * size_t(i)] : TOvraInputValues::kNoValue);
    if (!c.Error) {
      // The last two words are always the digital inputs.
      size_t last = c.Length / 4 - 2;
      EXPECT_EQ(in.DigitalInput(0), full[4 * last] & 1);
    } else {
      EXPECT_EQ(in.DigitalInput(0), 0);
    }
  }
}

TEST(InputValuesTest, ReadOverTheDirectLinkInPackets) {
  TSensorDevice device;
  const TBytes object = Words({7, 8, 1});
  device.Handlers[25] = [&object](const TBytes& d) {
    uint32_t offset = d.size() >= 4 ? uint32_t(d[0] | d[1] << 8) : 0;
    return offset < object.size() ? TBytes(object.begin() + offset, object.end()) : TBytes{};
  };
  device.Handlers[9] = ConstellationHandler({SensorOf(2, 2)}, 1);
  TOvraInputValues in('e');
  in.ReadInputValues(device.Conn);
  // The constellation the unit detects now (source 3), item by item.
  const std::vector<TBytes> reads = device.Requests(9);
  ASSERT_EQ(reads.size(), 5u);
  EXPECT_EQ(reads[0], (TBytes{3, 0, 0, 0}));
  EXPECT_EQ(reads[1], (TBytes{3, 1, 0, 0}));
  EXPECT_EQ(reads[3], (TBytes{3, 2, 0, 1}));
  EXPECT_EQ(reads[4], (TBytes{3, 3, 0, 0}));
  EXPECT_EQ(in.NextValue(true), 7);
  EXPECT_EQ(in.NextValue(), 8);
  EXPECT_EQ(in.DigitalInput(0), 1);
  device.Handlers.erase(25);
  EXPECT_NE(ErrorOf([&] { in.ReadInputValues(device.Conn); }), "(no error)");
  EXPECT_EQ(in.ValueCount(), 0);
  // A unit that cannot tell its constellation gets no message 25 at all.
  device.Handlers[25] = [](const TBytes&) { return TBytes{1, 0, 0, 0, 1, 0, 0, 0}; };
  device.Handlers[9] = [](const TBytes&) { return TBytes{}; };
  const size_t asked = device.Requests(25).size();
  EXPECT_EQ(ErrorOf([&] { in.ReadInputValues(device.Conn); }), "Could not receive Portcount: Received Length 0");
  EXPECT_EQ(device.Requests(25).size(), asked);
  EXPECT_EQ(in.ValueCount(), 0);
  EXPECT_EQ(in.SensorCount(), 0);
}

} // namespace
} // namespace plova::test
