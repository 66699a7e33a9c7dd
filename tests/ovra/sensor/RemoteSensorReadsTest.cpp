// The sensor objects fed by the remote master: the same decoders as on the
// direct link, with the channel-name texts fetched in one batch.
#include "ConstellationBytes.h"
#include "SensorDevice.h"
#include "ovra/remote/FakeMaster.h"

#include "ovra/link/TextHandler.h"
#include "ovra/link/TpDistributor.h"
#include "ovra/link/TpMasterConnector.h"
#include "ovra/sensor/InputValues.h"
#include "ovra/sensor/RemoteSensorReads.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorValues.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

// Copies the bytes one to one so that a block can serve as a stored answer.
std::string AsText(const TBytes& b) { return std::string(b.begin(), b.end()); }

// A master that answers by message number, recording the text identifiers
// asked for with message 10.
struct TMasterRig {
  // Answers is keyed by message number and Texts by text identifier. Asked keeps one entry per
  // message-10 request.
  std::map<long long, std::string> Answers;
  std::map<int, std::string> Texts;
  std::vector<std::vector<int>> Asked;

  // Members start in declaration order. The maps therefore exist before the master can call Reply,
  // and Connector and Handler are built before the Distributor and DeviceTexts that take them.
  TMasterRig()
      : Master(Answering([this](long long m, const std::string& request) { return Reply(m, request); })),
        Connector(nullptr), Distributor(Connector), Handler('+'), DeviceTexts(DeviceTextsOf(Handler, "en")) {
    Connector.AdoptTcp(Master.ClientFd());
    Connector.SetPacketTimeouts(500, 500);
    Handler.LoadLanguages("en", "0", false);
  }

  // Any message other than 10 gets its stored answer, which is empty if none was set.
  std::string Reply(long long m, const std::string& request) {
    if (m != 10) return Answers[m];
    std::vector<int> ids;
    std::string body;
    // From byte 4 on, the request holds 16-bit identifiers, low byte first. A trailing odd byte is
    // skipped.
    for (size_t i = 4; i + 1 < request.size(); i += 2) {
      int id = uint8_t(request[i]) | uint8_t(request[i + 1]) << 8;
      ids.push_back(id);
      const std::string& t = Texts[id];
      // Each text goes out as id low byte, id high byte, length, a zero byte, then the text. For
      // example, id 12 "Feuchte" gives {12, 0, 7, 0} followed by seven characters. An unknown id
      // answers an empty text.
      body += std::string{char(id), char(id >> 8), char(t.size()), 0} + t;
    }
    Asked.push_back(ids);
    // The reply starts with the number of texts as two bytes.
    return std::string{char(ids.size()), 0} + body;
  }

  TFakeMaster Master;
  TOvraTpMasterConnector Connector;
  TOvraTpDistributor Distributor;
  TOvraTextHandler Handler;
  TOvraDeviceTexts DeviceTexts;
};

TEST(RemoteSensorReads, InfoBlockThenTheReferencedChannelTextsInOneBatch) {
  TMasterRig rig;
  TInfoImage img;
  // "#12" and "#0x20" name texts 12 and 32 (0x20), while "Raw" stays as written.
  img.Header(2, 9, 10).Smart(0, 0, 0, 0x7).Channel({.Name = "#12"}).Channel({.Name = "Raw"}).Channel({.Name = "#0x20"});
  rig.Answers[2] = AsText(img.Block());
  rig.Texts = {{12, "Feuchte"}, {32, "Druck"}};
  TOvraSensorInfo info('+', &rig.DeviceTexts);
  ReadSensorInfoRemote(rig.Distributor, info, &rig.Handler);
  // Both identifiers are asked for in a single message 10.
  EXPECT_EQ(rig.Asked, (std::vector<std::vector<int>>{{12, 32}}));
  EXPECT_EQ(info.ChannelName(0), "Feuchte");
  EXPECT_EQ(info.ChannelName(1), "Raw");
  EXPECT_EQ(info.ChannelName(2), "Druck");
  // The info line shows the fetched name in the English wording.
  EXPECT_EQ(info.InfoLines()[8], "Channel 0=Feuchte: 0.0 .. 100.0 degC (16 bit)");
}

TEST(RemoteSensorReads, ChannelTextBaseNamesEveryChannel) {
  TMasterRig rig;
  TInfoImage img;
  img.Header(2).Smart(0, 0, 0x10, 0x3).Channel({}).Channel({});
  // With "ctb=100" in the block, the unnamed channels take 100 and 101 in order.
  rig.Answers[2] = AsText(img.Block("ctb=100"));
  rig.Texts = {{100, "Eins"}, {101, "Zwei"}};
  TOvraSensorInfo info('+', &rig.DeviceTexts);
  ReadSensorInfoRemote(rig.Distributor, info, &rig.Handler);
  EXPECT_EQ(rig.Asked, (std::vector<std::vector<int>>{{100, 101}}));
  EXPECT_EQ(info.ChannelName(1), "Zwei");
}

TEST(RemoteSensorReads, BadBlocksFetchNoTexts) {
  TMasterRig rig;
  TInfoImage img;
  img.Header(2).Smart(0, 0, 0, 0x1).Channel({.Name = "#12"});
  TBytes block = img.Block();
  // Dropping the last byte makes the block size wrong.
  block.pop_back();
  rig.Answers[2] = AsText(block);
  TOvraSensorInfo info('+', &rig.DeviceTexts);
  EXPECT_EQ(ErrorOf([&] { ReadSensorInfoRemote(rig.Distributor, info, &rig.Handler); }),
            "Invalid DataSize");
  // A refused block sends no text request and leaves the device class at 0.
  EXPECT_TRUE(rig.Asked.empty());
  EXPECT_EQ(info.DeviceClass(), 0);
}

TEST(RemoteSensorReads, ValuesAndInputValuesUseTheSameDecoders) {
  TMasterRig rig;
  TInfoImage img;
  img.Header(2).Smart(0, 0, 0, 0x1).Channel({.Decimals = 1});
  TOvraSensorInfo info('+', nullptr);
  info.DecodeInfoBlock(img.Block());
  TOvraSensorValues values('+', info);
  // 0x39, 0x30 read low byte first is 0x3039 = 12345, and one decimal makes it 1234.5.
  rig.Answers[3] = std::string{'\x39', '\x30'};
  EXPECT_FALSE(ReadSensorValuesRemote(rig.Distributor, values));
  EXPECT_DOUBLE_EQ(values.Value(0), 1234.5);
  // A three-byte answer makes the read return true.
  rig.Answers[3] = std::string(3, '\x01');
  EXPECT_TRUE(ReadSensorValuesRemote(rig.Distributor, values));
  // The master may send more than a frame could: refused, not copied.
  rig.Answers[3] = std::string(300, '\x01');
  EXPECT_NE(ErrorOf([&] { ReadSensorValuesRemote(rig.Distributor, values); }), "(no error)");
  EXPECT_EQ(values.ValidChannelCount(), 0);

  TOvraInputValues inputs('+');
  const auto constellation = ConstellationBuffer({SensorOf(1, 1)}, 3);
  rig.Answers[9] = std::string(constellation.begin(), constellation.end());
  // First the value 7, then the digital-input word 5 = 0b101: inputs 0 and 2 are set and input 1
  // is clear.
  rig.Answers[25] = std::string{7, 0, 0, 0, 5, 0, 0, 0};
  ReadInputValuesRemote(rig.Distributor, inputs);
  EXPECT_EQ(inputs.NextValue(true), 7);
  EXPECT_EQ(inputs.DigitalInput(0), 1);
  EXPECT_EQ(inputs.DigitalInput(1), 0);
  EXPECT_EQ(inputs.DigitalInput(2), 1);
  EXPECT_EQ(inputs.SensorCount(), 1);
  // A constellation the master cut short leaves nothing to show.
  rig.Answers[9] = std::string(constellation.begin(), constellation.end() - 1);
  EXPECT_NE(ErrorOf([&] { ReadInputValuesRemote(rig.Distributor, inputs); }), "(no error)");
  EXPECT_EQ(inputs.SensorCount(), 0);
  EXPECT_EQ(inputs.ValueCount(), 0);
}

} // namespace
} // namespace plova::test
