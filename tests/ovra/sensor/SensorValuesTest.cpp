// Live values: decoding against the channel table, minimum and maximum,
// digit-code mapping, answers that do not fit the table, and the request
// over the direct link.
#include "SensorDevice.h"

#include "base/Errors.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorValues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace plova::test {
namespace {

class SensorValuesTest : public ::testing::Test {
protected:
  // Channels 0 and 1 active, channel 1 with its maximum, 2-byte values;
  // channel 2 inactive.
  void UseTwoActiveChannels(uint8_t featureA = 0) {
    TInfoImage img;
    img.Header(2)
        .Smart(0, featureA, 0, 0x3, 0, 0x2)
        .Channel({.Decimals = 1})
        .Channel({.Unit = "bar", .Decimals = 2})
        .Channel({.Name = "Off"});
    Info.DecodeInfoBlock(img.Block());
  }

  TSensorDevice Device;
  TOvraSensorInfo Info{'b', nullptr};
  TOvraSensorValues Values{'b', Info};
};

TEST_F(SensorValuesTest, ActiveChannelsWithTheirMaximaFillTheTable) {
  UseTwoActiveChannels();
  EXPECT_FALSE(Values.DecodeValues(TBytes{0x39, 0x30, 0x9C, 0xFF, 0x10, 0x27}));
  ASSERT_EQ(Values.ValidChannelCount(), 3);
  EXPECT_DOUBLE_EQ(Values.Value(0), 1234.5);
  EXPECT_DOUBLE_EQ(Values.Value(1), -1.0);
  EXPECT_DOUBLE_EQ(Values.MaxValue(1), 100.0);
  EXPECT_FALSE(Values.HasMax(0));
  EXPECT_TRUE(Values.HasMax(1));
  EXPECT_FALSE(Values.AnyMin());
  EXPECT_TRUE(Values.AnyMax());

  EXPECT_EQ(Values.ValueText(0), "1234.5");
  EXPECT_EQ(Values.MaxText(1), "100.00");
  EXPECT_EQ(Values.MinText(1), "---");
  EXPECT_EQ(Values.ValueText(2), "---");
  EXPECT_EQ(Values.ChannelNameRaw(2), "");
  EXPECT_EQ(Values.UnitText(1), "bar");
  Values.SetFormatSettings(TFormatSettings::ForLanguage("de"));
  EXPECT_EQ(Values.ValueText(1), "-1,00");

  EXPECT_THAT(ErrorOf([&] { Values.Value(3); }), ::testing::HasSubstr("Channel 3"));
}

TEST_F(SensorValuesTest, AnswersThatDoNotFitTheTableSetTheMismatchFlag) {
  UseTwoActiveChannels();
  const TBytes good{0x39, 0x30, 0x9C, 0xFF, 0x10, 0x27};
  // Every cut stops at the end of the answer, and so does one byte more.
  for (size_t n = 0; n <= good.size() + 1; ++n) {
    if (n == good.size()) continue;
    SCOPED_TRACE(n);
    TBytes answer = good;
    answer.resize(n, 0x55);
    EXPECT_TRUE(Values.DecodeValues(answer));
    EXPECT_EQ(Values.ValidChannelCount(), 0);
    EXPECT_TRUE(Values.LengthMismatch());
  }
  // The next good answer clears the flag again.
  EXPECT_FALSE(Values.DecodeValues(good));
  EXPECT_EQ(Values.ValidChannelCount(), 3);
}

TEST_F(SensorValuesTest, ItemDecodingSignsDigitCodesAndErrors) {
  struct Case {
    const char* Name;
    TChannelFields Channel;
    TBytes Answer;
    double Value;
    std::string Error;
  };
  const Case cases[] = {
      {"1-byte signed", {.Decimals = 0, .DataSize = 1}, {0xFF}, -1.0, ""},
      {"4-byte signed", {.Decimals = 3, .DataSize = 4}, {0x00, 0x00, 0x00, 0x80}, -2147483.648, ""},
      {"digit code", {.Low = 0, .High = 2500, .Digit1 = 0, .Digit2 = 1000, .Decimals = 1}, {0xF4, 0x01}, 125.0, ""},
      // Equal digit codes have no mapping: the raw value stands.
      {"d1 = d2", {.Low = 0, .High = 2500, .Digit1 = 7, .Digit2 = 7, .Decimals = 0}, {0xF4, 0x01}, 500.0, ""},
      // Raw × span does not fit 32 bits; mapped in floating point.
      {"wide mapping",
       {.Low = -2000000000, .High = 2000000000, .Digit1 = -32768, .Digit2 = 32767, .Decimals = 0, .DataSize = 4},
       {0xFF, 0x7F, 0x00, 0x00},
       2000000000.0,
       ""},
      {"size 3", {.DataSize = 3}, {1, 2, 3}, 0, "Unknown DataSize 3"},
      {"9 decimals", {.Decimals = 9}, {1, 2}, 0, "decimals 9 > 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TInfoImage img;
    img.Header(2).Smart(0, 0, 0, 0x1).Channel(c.Channel);
    Info.DecodeInfoBlock(img.Block());
    if (!c.Error.empty()) {
      EXPECT_EQ(ErrorOf([&] { Values.DecodeValues(c.Answer); }), c.Error);
      EXPECT_EQ(Values.ValidChannelCount(), 0);
      continue;
    }
    EXPECT_FALSE(Values.DecodeValues(c.Answer));
    EXPECT_NEAR(Values.Value(0), c.Value, 1e-9 * std::max(1.0, std::abs(c.Value)));
  }
}

TEST_F(SensorValuesTest, AnswersLongerThanAFrameAreRefused) {
  UseTwoActiveChannels();
  EXPECT_THAT(ErrorOf([&] { Values.DecodeValues(TBytes(256, 0)); }), ::testing::HasSubstr("256 bytes"));
  EXPECT_EQ(Values.ValidChannelCount(), 0);
}

TEST_F(SensorValuesTest, RequestCarriesTheResetByteOnlyWithAValueSelector) {
  Device.Handlers[3] = [](const TBytes&) { return TBytes{0x39, 0x30, 0x9C, 0xFF, 0x10, 0x27}; };
  UseTwoActiveChannels();
  EXPECT_FALSE(Values.ReadValues(Device.Conn, 1));
  UseTwoActiveChannels(0x04);
  EXPECT_FALSE(Values.ReadValues(Device.Conn, 1));
  EXPECT_FALSE(Values.ReadValues(Device.Conn, 0));
  EXPECT_EQ(Device.Requests(3), (std::vector<TBytes>{{}, {1}, {0}}));
  EXPECT_DOUBLE_EQ(Values.Value(0), 1234.5);

  // A link failure empties the values and passes on.
  Device.Handlers.erase(3);
  EXPECT_NE(ErrorOf([&] { Values.ReadValues(Device.Conn); }), "(no error)");
  EXPECT_EQ(Values.ValidChannelCount(), 0);
}

} // namespace
} // namespace plova::test
