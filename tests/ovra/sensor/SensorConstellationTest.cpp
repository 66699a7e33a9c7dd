// The sensor constellation of a monitoring unit: read item by item over the
// direct link, and in the distributor's one-buffer form.
#include "ConstellationBytes.h"
#include "SensorDevice.h"

#include "base/Texts.h"
#include "ovra/sensor/InputValues.h"
#include "ovra/sensor/SensorConstellation.h"

#include <gtest/gtest.h>

#include <functional>

namespace plova::test {
namespace {

// A probe with two channels (the second off), a single-channel gauge and an
// empty input, ten digital inputs.
std::vector<TConstellationSensorBytes> Unit() {
  // Kind 2 with two channels. Mask 0x1 marks only channel 0 as active.
  TConstellationSensorBytes probe = SensorOf(2, 2, "Probe");
  probe.Designation = "PT100";
  probe.Mask = 0x1;
  probe.Word2 = 0x11223344;
  // The channel fields are low, high, name, unit, decimals and one more value. -100..2000 with one
  // decimal shows as -10 to 200.
  probe.Channels[0] = {-100, 2000, "T1", "\xB0" "C", 1, 2};
  probe.Channels[1] = {0, 100, "T2", "mV", 0, 2};
  TConstellationSensorBytes gauge = SensorOf(1, 1, "Gauge");
  // 0..16000 with three decimals shows as 0 to 16 bar.
  gauge.Channels[0] = {0, 16000, "P", "bar", 3, 4};
  // A kind-0 entry with no channels and no name.
  return {probe, gauge, SensorOf(0, 0, "")};
}

// Takes a by value, so the caller's bytes stay unchanged.
TBytes Cat(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SensorConstellationTest, BufferRoundTripKeepsEveryByteAndDecodesTheFields) {
  const TBytes buffer = ConstellationBuffer(Unit(), 10);
  // One sensor-count byte, 38 bytes for each of the 3 entries, 32 for each channel (2 for the
  // probe, 1 for the gauge) and one digital-input count byte: 1 + 114 + 96 + 1 = 212.
  ASSERT_EQ(buffer.size(), 1 + 3 * 38 + 3 * 32 + 1u);
  TOvraSensorConstellation c('a');
  c.FromBuffer(buffer);
  // Reading the buffer in and writing it out gives it back byte for byte.
  EXPECT_EQ(c.ToBuffer(), buffer);
  ASSERT_EQ(c.SensorCount(), 3);
  EXPECT_EQ(c.DigitalInputCount(), 10);
  EXPECT_EQ(c.SensorKind(0), 2);
  EXPECT_EQ(c.ChannelCount(0), 2);
  EXPECT_EQ(c.SensorName(0), "Probe");
  EXPECT_EQ(c.Designation(0), "PT100");
  EXPECT_EQ(c.ChannelMask(0), 1u);
  EXPECT_EQ(c.Entry(0).Word2(), 0x11223344u);
  EXPECT_TRUE(c.IsChannelActive(0, 0));
  EXPECT_FALSE(c.IsChannelActive(0, 1));
  EXPECT_EQ(c.Channel(0, 0).Low, -100);
  EXPECT_EQ(c.Channel(0, 0).Unit, "\xB0" "C");
  EXPECT_EQ(c.Channel(1, 0).Decimals, 3);
  // The empty entry has no channels.
  EXPECT_EQ(c.ChannelCount(2), 0);

  const std::string outside = "Sensornumber out of range", sub = "SubChannelnumber out of range";
  // An entry index outside 0..2 gives the first message and a bad channel index gives the second.
  // The second also comes for any channel of the entry that has none.
  EXPECT_EQ(ErrorOf([&] { c.SensorKind(3); }), outside);
  EXPECT_EQ(ErrorOf([&] { c.Channel(-1, 0); }), outside);
  EXPECT_EQ(ErrorOf([&] { c.Channel(0, 2); }), sub);
  EXPECT_EQ(ErrorOf([&] { c.Channel(2, 0); }), sub);
  EXPECT_EQ(ErrorOf([&] { c.IsChannelActive(1, -1); }), sub);

  c.Clear();
  EXPECT_EQ(c.SensorCount(), 0);
  // Clear leaves zero sensors and zero digital inputs, written as two zero bytes.
  EXPECT_EQ(c.ToBuffer(), (TBytes{0, 0}));
}

TEST(SensorConstellationTest, MalformedBuffersAreRefusedAndLeaveNothing) {
  const TBytes good = ConstellationBuffer(Unit(), 10);
  // Byte 0 is the sensor count and byte 1 is the entry's channel count.
  TBytes manyChannels = ConstellationBuffer({SensorOf(2, 32)}, 0);
  manyChannels[1] = 33;  // the count only; the bytes of 33 channels follow
  // 32 zero bytes go in before the final digital-input count. The bytes then fit 33 channels, so
  // only the count itself is refused.
  manyChannels.insert(manyChannels.end() - 1, 32, 0);
  struct Case {
    const char* Name;
    TBytes Bytes;
    bool Good;
  };
  // {0, 7} is a valid unit with no sensors and seven inputs. "last channel cut short" stops one
  // byte before the probe's second channel ends. {255, 0} announces far more entries than there
  // are bytes.
  const Case cases[] = {
      {"empty", {}, false},
      {"count only", {0}, false},
      {"no sensors", {0, 7}, true},
      {"whole unit", good, true},
      {"digital input count missing", TBytes(good.begin(), good.end() - 1), false},
      {"a byte too many", Cat(good, {0}), false},
      {"entry cut short", TBytes(good.begin(), good.begin() + 20), false},
      {"last channel cut short", TBytes(good.begin(), good.begin() + 1 + 38 + 32 + 31), false},
      {"more sensors than bytes", {255, 0}, false},
      {"33 channels", manyChannels, false},
      {"channels without bytes", Cat(EntryBytes(SensorOf(2, 3)), {0}), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TOvraSensorConstellation c('a');
    // A one-sensor constellation is loaded first, so a refused buffer has to clear it.
    c.FromBuffer(ConstellationBuffer({SensorOf(1, 1)}, 4));
    const std::string error = ErrorOf([&] { c.FromBuffer(k.Bytes); });
    if (k.Good) {
      EXPECT_EQ(error, "(no error)");
      EXPECT_EQ(c.ToBuffer(), k.Bytes);
    } else {
      // Every refusal carries " (buffer of " in its text.
      EXPECT_NE(error.find(" (buffer of "), std::string::npos) << error;
      EXPECT_EQ(c.SensorCount(), 0);
      EXPECT_EQ(c.DigitalInputCount(), 0);
    }
  }
}

TEST(SensorConstellationTest, ReadAsksEveryItemOfTheChosenSource) {
  TSensorDevice device;
  device.Handlers[9] = ConstellationHandler(Unit(), 10);
  TOvraSensorConstellation c('e');
  c.ReadConstellation(device.Conn);
  EXPECT_EQ(c.ToBuffer(), ConstellationBuffer(Unit(), 10));
  // Each request is source, item, entry, channel.
  const std::vector<TBytes> stored = device.Requests(9);
  // Count, probe and its two channels, gauge and its channel, empty entry, inputs.
  const std::vector<TBytes> expected = {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 0, 0}, {0, 2, 0, 1}, {0, 1, 1, 0},
                                        {0, 2, 1, 0}, {0, 1, 2, 0}, {0, 3, 0, 0}};
  // Item 0 is the count, 1 an entry, 2 a channel and 3 the digital-input count. Source 0 is the
  // stored constellation, and the empty entry asks for no channel.
  EXPECT_EQ(stored, expected);
  // The same items are asked again, this time from source 3.
  c.ReadCurrentConstellation(device.Conn);
  const std::vector<TBytes> all = device.Requests(9);
  ASSERT_EQ(all.size(), 2 * expected.size());
  // Byte 0 of each of the later requests is the source.
  for (size_t i = expected.size(); i < all.size(); ++i) EXPECT_EQ(all[i][0], 3) << i;
  EXPECT_EQ(c.SensorCount(), 3);
}

TEST(SensorConstellationTest, ReadFailuresNameTheItemAndLeaveNothing) {
  struct Case {
    const char* Name;
    uint8_t Item;   // the item answered wrongly
    size_t Length;  // with this many bytes
    const char* Error;
  };
  const Case cases[] = {
      {"count of two bytes", 0, 2, "Could not receive Portcount: Received Length 2"},
      {"no count", 0, 0, "Could not receive Portcount: Received Length 0"},
      {"entry of 17 bytes", 1, 17, "Could not receive SensorData from Sensor 0: 17"},
      {"entry of 18 bytes", 1, 18, nullptr},
      {"channel of 31 bytes", 2, 31, "Could not receive SensorData from Sensor 0: 31"},
      {"no digital input count", 3, 0, "Could not receive DigitalInputCount: Received Length 0"},
      {"digital input count of 2 bytes", 3, 2, "Could not receive DigitalInputCount: Received Length 2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TSensorDevice device;
    auto serve = ConstellationHandler(Unit(), 10);
    // Wraps the normal answers and cuts or pads, with 0x01 bytes, every answer to the chosen item.
    // r[1] is the item byte of the request.
    device.Handlers[9] = [&](const TBytes& r) {
      TBytes answer = serve(r);
      if (r[1] == k.Item) answer.resize(k.Length, 0x01);
      return answer;
    };
    TOvraSensorConstellation c('e');
    // The preload has to be gone after any failed read.
    c.FromBuffer(ConstellationBuffer({SensorOf(1, 1)}, 4));
    const std::string error = ErrorOf([&] { c.ReadCurrentConstellation(device.Conn); });
    // An 18-byte entry is accepted while 17 is refused. A channel needs all 32 bytes, since 31 is
    // refused.
    if (!k.Error) {
      // The part left out (designation, words) reads 0.
      EXPECT_EQ(error, "(no error)");
      EXPECT_EQ(c.Designation(0), "");
      EXPECT_EQ(c.ChannelMask(0), 0u);
      EXPECT_EQ(c.Entry(1).Word3(), 0u);
      continue;
    }
    // A failed read throws the listed text and clears the preload.
    EXPECT_EQ(error, k.Error);
    EXPECT_EQ(c.SensorCount(), 0);
    EXPECT_EQ(c.DigitalInputCount(), 0);
  }
}

TEST(SensorConstellationTest, HasConstellationAsksTheStoredCountAndForgetsIt) {
  TSensorDevice device;
  device.Handlers[9] = ConstellationHandler(Unit(), 10);
  TOvraSensorConstellation c('e');
  // Only item 0 of the stored source is asked, and nothing read is kept.
  EXPECT_TRUE(c.HasConstellation(device.Conn));
  EXPECT_EQ(device.Requests(9).back(), (TBytes{0, 0, 0, 0}));
  EXPECT_EQ(c.SensorCount(), 0);
  // A stored count of zero answers false.
  device.Handlers[9] = ConstellationHandler({}, 10);
  EXPECT_FALSE(c.HasConstellation(device.Conn));
  device.Handlers.erase(9);  // no answer at all
  // No answer at all also gives false rather than an error.
  EXPECT_FALSE(c.HasConstellation(device.Conn));
}

TEST(SensorConstellationTest, InputValueLinesNameRangesDesignationsAndInactiveParts) {
  SelectLanguage("de");
  TOvraInputValues in('a');
  in.DecodeConstellation(ConstellationBuffer(Unit(), 10));
  EXPECT_EQ(in.SensorLineText(0), "Probe (PT100)");
  EXPECT_EQ(in.ChannelLineText(0, 0), "T1 (-10 bis 200 \xB0" "C)");
  // Inactive, because the mask has only bit 0 set.
  EXPECT_EQ(in.ChannelLineText(0, 1), "T2 (inaktiv) (0 bis 100 mV)");
  // The single-channel gauge shows its range on the entry line.
  EXPECT_EQ(in.SensorLineText(1), "Gauge (0 bis 16 bar)");
  // The kind-0 entry with no channels reads as inactive.
  EXPECT_EQ(in.SensorLineText(2), "(inaktiv)");
  // Decimals place the point: 12345 with 3 gives 12.345, and -5 with 1 gives -0.5. kNoValue prints
  // "---".
  EXPECT_EQ(in.ValueText(1, 0, 12345), "12.345");
  EXPECT_EQ(in.ValueText(0, 0, -5), "-0.5");
  EXPECT_EQ(in.ValueText(0, 0, TOvraInputValues::kNoValue), "---");
  EXPECT_EQ(in.UnitText(1, 0), "bar");
  // A multi-channel entry with one channel shows both its designation and the range.
  TConstellationSensorBytes one = SensorOf(2, 1, "Solo");
  one.Designation = "X";
  in.DecodeConstellation(ConstellationBuffer({one}, 0));
  // The channel given by SensorOf here reads 0 to 1000 mV.
  EXPECT_EQ(in.SensorLineText(0), "Solo (X) (0 bis 1000 mV)");
  SelectLanguage("en");
  // The text follows the language at call time, so no fresh decode is needed.
  EXPECT_EQ(in.SensorLineText(0), "Solo (X) (0 to 1000 mV)");
}

} // namespace
} // namespace plova::test

namespace plova::test {
namespace {

// The block of a constellation among other lines, as a document holds it.
std::vector<std::string> Document(std::vector<TConstellationSensorBytes> sensors, uint8_t inputs) {
  // Puts the block lines inside an HTML comment after a blank line, so the block starts at index
  // 3.
  TOvraSensorConstellation c('a');
  c.FromBuffer(ConstellationBuffer(sensors, inputs));
  std::vector<std::string> lines{"<html>", "<!-- data", "  "};
  for (const std::string& l : c.BlockLines()) lines.push_back(l);
  lines.push_back("-->");
  return lines;
}

// Adds delta to the hex byte at column `at` of a line.
void AddToHexByte(std::string& line, size_t at, int delta) {
  // The sum wraps at 256 and is written back as two lowercase hex digits at the same columns.
  const int v = (GetHexByte(line, at) + delta) & 0xFF;
  static const char kDigits[] = "0123456789abcdef";
  line[at] = kDigits[v >> 4];
  line[at + 1] = kDigits[v & 0xF];
}

TEST(SensorConstellationBlockTest, LinesCarryCountsAndChecksumsAndReadBackToTheSameBytes) {
  const std::vector<TConstellationSensorBytes> unit = {Unit()[0], Unit()[1]};
  const std::vector<std::string> doc = Document(unit, 10);
  // Start, counts, probe + 2 channels, gauge + 1 channel, end.
  ASSERT_EQ(doc.size(), 3 + 8 + 1u);
  EXPECT_EQ(doc[3], "<CvSensorConstellationData>");
  // Two entries, 0x0a = 10 inputs, and the checksum 0x0c, which here equals 2 + 10.
  EXPECT_EQ(doc[4], "02:0a:0c");
  EXPECT_EQ(doc[10], "</CvSensorConstellationData>");
  // Entry line: index 00, kind 02 and two channels, 83 characters in all.
  EXPECT_EQ(doc[5].substr(0, 8), "00:02:02");
  EXPECT_EQ(doc[5].size(), 83u);
  // Channel line: entry 00, channel 00, 73 characters in all.
  EXPECT_EQ(doc[6].substr(0, 6), "00:00:");
  EXPECT_EQ(doc[6].size(), 73u);
  // The gauge's range end 16000 = 0x3e80, most significant digit first.
  EXPECT_EQ(doc[8].substr(0, 8), "01:01:01");
  // Entry 01, channel 00, low 0 as 8 hex digits, then 00003e80.
  EXPECT_EQ(doc[9].substr(0, 22), "01:00:0000000000003e80");
  TOvraSensorConstellation c('a');
  // Parsing gives back the exact buffer the lines came from.
  c.ParseBlockLines(doc);
  EXPECT_EQ(c.ToBuffer(), ConstellationBuffer(unit, 10));
  // Line ends and blanks around a line do not matter.
  std::vector<std::string> spaced = doc;
  // Leading blanks and a trailing carriage return are added to every line.
  for (std::string& l : spaced) l = "  " + l + "\r";
  c.ParseBlockLines(spaced);
  EXPECT_EQ(c.ToBuffer(), ConstellationBuffer(unit, 10));
  TOvraSensorConstellation none('a');
  // An empty constellation still writes the start tag, a zero count line and the end tag.
  EXPECT_EQ(none.BlockLines(), (std::vector<std::string>{"<CvSensorConstellationData>", "00:00:00",
                                                         "</CvSensorConstellationData>"}));
}

TEST(SensorConstellationBlockTest, DamagedLinesNameTheirFaultAndLeaveNothing) {
  const std::vector<std::string> good = Document({Unit()[0], Unit()[1]}, 10);
  using TEdit = std::function<void(std::vector<std::string>&)>;
  struct Case {
    const char* Name;
    TEdit Edit;
    const char* Error;  // nullptr: loads
  };
  const Case cases[] = {
      {"no block", [](auto& d) { d[3] = "<CvConfigData>"; }, "No configdata found"},
      {"count line without colon", [](auto& d) { d[4][5] = '-'; }, "no colon on position 5 in String"},
      {"count checksum", [](auto& d) { d[4] = "02:0a:0d"; }, "Error in Line 4: Incorrect Checksum"},
      {"entry checksum colon", [](auto& d) { d[5][80] = '0'; }, "no colon on position 80 in String"},
      {"unit digit of a channel", [](auto& d) { d[6][51] = d[6][51] == '0' ? '1' : '0'; },
       "Error in Line 6: Incorrect Checksum"},
      {"kind and checksum both up by one",
       [](auto& d) {
         // The kind sits at columns 6–7 and the checksum at 81–82. Raising both by one keeps them
         // matched, so the block loads.
         AddToHexByte(d[5], 6, 1);
         AddToHexByte(d[5], 81, 1);
       },
       nullptr},
      {"middle bytes of the entry words",
       [](auto& d) {
         // The test expects edits to these digits to load, while a change to a word's lowest byte
         // is refused by the checksum.
         d[5][58] = 'f';  // word 1, second byte
         d[5][75] = '7';  // word 3, third byte
       },
       nullptr},
      {"lowest byte of a word", [](auto& d) { AddToHexByte(d[5], 62, 1); }, "Error in Line 5: Incorrect Checksum"},
      {"entry index", [](auto& d) { d[5][1] = '1'; }, "Illegal SensorNumber in Line 5"},
      {"channel's entry index", [](auto& d) { d[6][1] = '1'; }, "Illegal SensorNumber in Line 6"},
      {"channel index", [](auto& d) { d[7][4] = '0'; }, "Illegal SubChannelNumber in Line 7"},
      {"entry line cut", [](auto& d) { d[5].resize(60); }, "Error in Line 5: Line too short"},
      {"block ends early", [](auto& d) { d.resize(8); }, "Error in Line 8: Line too short"},
      {"not a hex digit", [](auto& d) { d[6][40] = 'g'; }, "HexCharToInt: g ist no valid Hexchar"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    // Each case edits its own copy of the good document.
    std::vector<std::string> doc = good;
    k.Edit(doc);
    TOvraSensorConstellation c('a');
    // The preload has to be cleared by any refused block.
    c.FromBuffer(ConstellationBuffer({SensorOf(1, 1)}, 4));
    const std::string error = ErrorOf([&] { c.ParseBlockLines(doc); });
    if (!k.Error) {
      EXPECT_EQ(error, "(no error)");
      EXPECT_EQ(c.SensorCount(), 2);
      continue;
    }
    EXPECT_EQ(error, k.Error);
    // Every failure leaves no sensors and no digital inputs.
    EXPECT_EQ(c.SensorCount(), 0);
    EXPECT_EQ(c.DigitalInputCount(), 0);
  }
}

} // namespace
} // namespace plova::test
