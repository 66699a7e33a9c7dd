// Identification: the information memory read piece by piece over the
// direct link or decoded from the remote master's block, the feature list,
// the feature flags and the info lines.
#include "SensorDevice.h"

#include "base/Errors.h"
#include "base/Texts.h"
#include "ovra/sensor/SensorInfo.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

using Lines = std::vector<std::string>;

// Each test starts with German selected and an info object bound to the fixture's texts. The
// device texts resolve id 12 and every id from 1000 up, and throw for the rest. TearDown selects
// English again so the language choice does not carry into later tests.
class SensorInfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    SelectLanguage("de");
    // Id 12 gives "Feuchte", and ids of 1000 and more give "T" plus the id, so 1002 gives "T1002".
    // Any other id throws. ChannelName turns that throw into the "Text-Error" line checked in
    // ChannelNamesResolveTextReferences.
    Texts.DeviceText = [](int id) -> std::string {
      if (id == 12) return "Feuchte";
      if (id >= 1000) return "T" + std::to_string(id);
      throw EOvraError("no such text");
    };
    // Counts the info object's requests to reload the language tables; one read of the device is
    // expected to cause exactly one.
    Texts.ReloadLanguages = [this] { ++Reloads; };
    // The German format settings give the comma separator of the expected range texts, as in
    // "-50,0".
    Info.SetFormatSettings(TFormatSettings::ForLanguage("de"));
  }
  void TearDown() override { SelectLanguage("en"); }

  // Three channels, the middle one inactive, with a feature list.
  static TInfoImage ThreeChannels() {
    TInfoImage img;
    // Channel 0 runs from -500 to 2500 with one decimal, so it is shown as "-50,0 .. 250,0". The
    // active mask 0x5 sets bits 0 and 2, so channel 1 is the one marked "nicht aktiv". Channel 2's
    // name "#12" refers to device text 12.
    img.Header(2, 4711, 1234, "AB  ")
        .Smart(5, 0xC3, 0x3F, 0x5, 0x4, 0xABCD01)
        .Channel({-500, 2500, 0, 0, "Temp", "degC", 1, 2})
        .Channel({0, 100000, 0, 1000, "Druck", "bar", 3, 4})
        .Channel({0, 100, 0, 0, "#12", "%rF", 0, 1});
    return img;
  }

  // This is the state a failed read or decode must leave behind: an image of zeros, no info lines,
  // no feature text and a channel count of 1.
  void ExpectZeroed() {
    for (uint8_t b : Info.Image()) ASSERT_EQ(b, 0);
    EXPECT_TRUE(Info.InfoLines().empty());
    EXPECT_TRUE(Info.FeatureText().empty());
    EXPECT_EQ(Info.ChannelCount(), 1);
  }

  TOvraDeviceTexts Texts;
  int Reloads = 0;
  TSensorDevice Device;
  TOvraSensorInfo Info{'c', &Texts};
};

TEST_F(SensorInfoTest, SmartDeviceIsReadInSixteenBytePiecesAndRenderedInGerman) {
  TInfoImage img = ThreeChannels();
  Device.ServeInfo(&img.Bytes, {"FWU,Time\\", "cv:delall"});
  Info.ReadInfo(Device.Conn);

  // Header, device block, two pieces per channel: 2 + 2 × 3 reads.
  std::vector<TBytes> expected;
  // The image read is 128 bytes: 16 of header, 16 of device block and 3 × 32 of channels. It is
  // fetched in eight 16-byte pieces at 0, 16, …, 112, each request being start low, start high,
  // count.
  for (int start = 0; start < 128; start += 16) expected.push_back({uint8_t(start), 0, 16});
  EXPECT_EQ(Device.Requests(2), expected);
  EXPECT_EQ(Device.Requests(15), (std::vector<TBytes>{{0}, {1}}));
  EXPECT_TRUE(std::equal(img.Bytes.begin(), img.Bytes.begin() + 128, Info.Image().begin()));
  EXPECT_EQ(Reloads, 1);

  // The serial joins the trimmed prefix "AB" and 1234 with a hyphen. The classification prints
  // header bytes 0–3 as C02-T01-V02-E03. The function coding shows the function in decimal and the
  // bytes a and b in hex. The measurement coding shows the active, min and max masks in hex.
  // Channel 1's 100000 with 3 decimals becomes 100,000, and 4 bytes become "32 bit". Only channel
  // 1, whose second digit code is non-zero, gets the DigitCode part.
  EXPECT_EQ(Info.InfoLines(), (Lines{
                                  "Artikelnummer=4711",
                                  "Seriennummer=AB-1234",
                                  "Klassifizierung=C02-T01-V02-E03",
                                  " = ",
                                  "Anzahl der Kan\xE4le=3",
                                  "Funktionskodierung=005-c3-3f",
                                  "Messwertkodierung=0005-0004-abcd01",
                                  "=",
                                  "Kanal 0=Temp: -50,0 .. 250,0 degC (16 bit)",
                                  "Kanal 1=Druck: 0,000 .. 100,000 bar (32 bit) (DigitCode: 0-1000) (nicht aktiv)",
                                  "Kanal 2=Feuchte: 0 .. 100 %rF (8 bit)",
                              }));

  // The feature text is lower-cased, and a continued line is joined with a comma. The owner prefix
  // "cv:" is dropped. Because "cmp" is absent, CanRunPrograms is false, and because there is no
  // "ctb=" entry, the text base is -1.
  EXPECT_EQ(Info.FeatureText(), "fwu,time,delall");
  EXPECT_TRUE(Info.CanUpdateFirmware());
  EXPECT_FALSE(Info.CanRunPrograms());
  EXPECT_TRUE(Info.CanDeleteAll());
  EXPECT_TRUE(Info.CanSetTime());
  EXPECT_EQ(Info.ChannelTextBase(), -1);
  // Channel descriptors hold the raw integers from the image, not the scaled display values.
  TOvraChannelDescriptor d = Info.Channel(1);
  EXPECT_EQ(d.High, 100000);
  EXPECT_EQ(d.DigitCode2, 1000);
  EXPECT_EQ(d.Name, "Druck");
  EXPECT_EQ(d.DataSize, 4);
}

TEST_F(SensorInfoTest, DetailLevelZeroAndEnglishTexts) {
  TInfoImage img = ThreeChannels();
  Device.ServeInfo(&img.Bytes);
  Info.SetDetailLevel(0);
  Info.ReadInfo(Device.Conn);
  // At level 0 the classification, channel count, both codings and the "=" separator line are left
  // out, leaving 6 lines.
  EXPECT_EQ(Info.InfoLines(), (Lines{
                                  "Artikelnummer=4711",
                                  "Seriennummer=AB-1234",
                                  " = ",
                                  "Kanal 0=Temp: -50,0 .. 250,0 degC (16 bit)",
                                  "Kanal 1=Druck: 0,000 .. 100,000 bar (32 bit) (DigitCode: 0-1000) (nicht aktiv)",
                                  "Kanal 2=Feuchte: 0 .. 100 %rF (8 bit)",
                              }));

  // Range ends follow the user's formats, the rest the language.
  SelectLanguage("en");
  // RefreshInfoLines rebuilds the lines from the stored image without asking the device again.
  Info.SetFormatSettings(TFormatSettings::ForLanguage("en"));
  Info.SetDetailLevel(1);
  Info.RefreshInfoLines();
  const Lines& lines = Info.InfoLines();
  // The 11 lines are part, serial, class, " = ", count, function, measurement, "=" and three
  // channels, which puts channel 1 at index 9.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "Part number=4711");
  EXPECT_EQ(lines[1], "Serial number=AB-1234");
  EXPECT_EQ(lines[4], "Number of channels=3");
  EXPECT_EQ(lines[9], "Channel 1=Druck: 0.000 .. 100.000 bar (32 bit) (DigitCode: 0-1000) (not active)");
  // The French table carries the same placeholders.
  SelectLanguage("fr");
  Info.RefreshInfoLines();
  EXPECT_EQ(Info.InfoLines()[5], "Codage des fonctions=005-c3-3f");
  // The French lines put a space before the colon and write "bits".
  EXPECT_EQ(Info.InfoLines()[10], "Canal 2=Feuchte : 0 .. 100 %rF (8 bits)");

  // Level 2 is refused with an error, and the earlier level 1 stays in force.
  EXPECT_EQ(ErrorOf([&] { Info.SetDetailLevel(2); }), "DetailLevel 2 not supported.");
  EXPECT_EQ(Info.DetailLevel(), 1);
}

TEST_F(SensorInfoTest, RangeDeviceLinesWithCalibrationDates) {
  // The times count seconds. 31 days and 62 days are shown below as 01.02.2000 and 03.03.2000, so
  // day 0 is 1 January 2000.
  const uint32_t feb1 = 31 * 86400u, mar3 = 62 * 86400u;
  TInfoImage img;
  // The linearisation number 3 is followed by the seven words 10 … 16 that RangeDevice writes.
  // Range 0 (0 to 10000, 2 decimals) shows as "0,00 .. 100,00", and range 1 (-50 to 50, 1 decimal)
  // as "-5,0 .. 5,0".
  img.Header(1, 100, 200, "    ").RangeDevice(11, 22, feb1, mar3, 1, 3).Range(0, 10000, "mm", 2).Range(-50, 50, "V", 1);
  Device.ServeInfo(&img.Bytes);
  Info.ReadInfo(Device.Conn);
  // Header, device block, the block at 32, one piece per range.
  EXPECT_EQ(Device.Requests(2).size(), 5u);
  EXPECT_EQ(Device.Requests(2).back(), (TBytes{64, 0, 16}));
  // A range device always reports one channel.
  EXPECT_EQ(Info.ChannelCount(), 1);
  EXPECT_EQ(Info.InfoLines(), (Lines{
                                  "Artikelnummer=100",
                                  "Seriennummer=200",
                                  "Klassifizierung=C01-T01-V02-E03",
                                  " = ",
                                  "Kalibrierdaten= 11-22",
                                  "Linearisierung = 3: 10 11 12 13 14 15 16",
                                  "Kalibriert am=01.02.2000  00:00:00",
                                  "Empfohlene Nachkalibrierung=03.03.2000  00:00:00",
                                  "Anzahl der Messbereiche=2",
                                  "Standard-Messbereich=Bereich 1",
                                  " = ",
                                  "Bereich 0=0,00 .. 100,00 mm",
                                  "Bereich 1=-5,0 .. 5,0 V",
                              }));

  // A recalibration date not later than the calibration gives no line; no
  // linearisation number, no linearisation line.
  img.RangeDevice(11, 22, feb1, feb1, 1, 0);
  // Level 0 also leaves out the calibration words, the range count and the standard range. The
  // read fetches the changed image again.
  Info.SetDetailLevel(0);
  Info.ReadInfo(Device.Conn);
  EXPECT_EQ(Info.InfoLines(), (Lines{
                                  "Artikelnummer=100",
                                  "Seriennummer=200",
                                  " = ",
                                  "Kalibriert am=01.02.2000  00:00:00",
                                  " = ",
                                  "Bereich 0=0,00 .. 100,00 mm",
                                  "Bereich 1=-5,0 .. 5,0 V",
                              }));
}

// Each case gives the lines served for message 15, the joined text and the expected text base. It
// also gives how many lines were requested. The cases show that the last "ctb" entry wins and that
// spaces around its value are allowed. "$" marks hex, so "$10" gives 16. A value that does not
// parse, such as "1=2", leaves -1. A NUL ends a line, so a backslash after it is ignored.
TEST_F(SensorInfoTest, FeatureListContinuationOwnersAndTextBase) {
  struct Case {
    Lines Answers;
    std::string Text;
    int Base;
    int Requests;
  };
  const Case cases[] = {
      {{"fwu,cmp\\", "ctb=1000,time"}, "fwu,cmp,ctb=1000,time", 1000, 2},
      {{"ab:xyz"}, "", -1, 1},
      {{"cv:fwu"}, "fwu", -1, 1},
      // A foreign line that would have continued ends the list: its
      // backslash went with it.
      {{"ab:xyz\\", "cmp"}, "", -1, 1},
      {{"fwu\\", ""}, "fwu,", -1, 2},
      {{std::string("cmp\0junk\\", 9)}, "cmp", -1, 1},
      {{"ctb = 7 ,x"}, "ctb = 7 ,x", 7, 1},
      {{"ctb=1=2"}, "ctb=1=2", -1, 1},
      {{"ctb=5,ctb=9"}, "ctb=5,ctb=9", 9, 1},
      {{"CTB=$10"}, "ctb=$10", 16, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TSensorDevice device;
    TInfoImage img;
    // Byte b is 0x10, the feature-text bit in the flag table below, and all three default channels
    // (0 to 1000, 1 decimal) are active.
    img.Header(2).Smart(0, 0, 0x10, 0x7).Channel({}).Channel({}).Channel({});
    device.ServeInfo(&img.Bytes, c.Answers);
    // This object gets no SetFormatSettings call, so its ranges use a point ("0.0 .. 100.0") while
    // the labels stay German.
    TOvraSensorInfo info('a', &Texts);
    info.ReadInfo(device.Conn);
    EXPECT_EQ(info.FeatureText(), c.Text);
    EXPECT_EQ(info.ChannelTextBase(), c.Base);
    EXPECT_EQ(int(device.Requests(15).size()), c.Requests);
    // With text base 1000, channel 2's name is device text 1002 instead of its own "Temp".
    if (c.Base == 1000) {
      EXPECT_TRUE(info.CanUpdateFirmware());
      EXPECT_TRUE(info.CanRunPrograms());
      EXPECT_TRUE(info.CanSetTime());
      EXPECT_EQ(info.ChannelName(2), "T1002");
      EXPECT_EQ(info.InfoLines()[10], "Kanal 2=T1002: 0.0 .. 100.0 degC (16 bit)");
    }
  }
}

TEST_F(SensorInfoTest, FeatureListEndsAfterAHundredLines) {
  TInfoImage img;
  img.Header(2).Smart(0, 0, 0x10, 0);
  // 150 lines each ask for a continuation. Reading stops after 100 requests, and each line adds
  // "x," to the text, giving 200 characters.
  Device.ServeInfo(&img.Bytes, Lines(150, "x\\"));
  Info.ReadInfo(Device.Conn);
  EXPECT_EQ(Device.Requests(15).size(), 100u);
  EXPECT_EQ(Info.FeatureText().size(), 200u);
}

TEST_F(SensorInfoTest, FeatureFlagsFollowTheirBitsOnSmartDevicesOnly) {
  using Flag = bool (TOvraSensorInfo::*)() const;
  struct Case {
    const char* Name;
    uint8_t A, B;
    Flag Get;
  };
  // Every flag needs bit a, bit b, or both. HasConfigSets needs 0x41, which is 0x40 together with
  // the text-table bit 0x01.
  const Case cases[] = {
      {"HasTextTable", 0x01, 0, &TOvraSensorInfo::HasTextTable},
      {"HasDialogs", 0x02, 0, &TOvraSensorInfo::HasDialogs},
      {"HasValueSelector", 0x04, 0, &TOvraSensorInfo::HasValueSelector},
      {"HasRecordings", 0x08, 0, &TOvraSensorInfo::HasRecordings},
      {"HasConfigSets", 0x41, 0, &TOvraSensorInfo::HasConfigSets},
      {"HasPasswords", 0x80, 0, &TOvraSensorInfo::HasPasswords},
      {"HasPassThrough", 0, 0x01, &TOvraSensorInfo::HasPassThrough},
      {"HasConfigFiles", 0, 0x02, &TOvraSensorInfo::HasConfigFiles},
      {"HasConstellation", 0, 0x04, &TOvraSensorInfo::HasConstellation},
      {"HasTextMessages", 0, 0x08, &TOvraSensorInfo::HasTextMessages},
      {"HasFeatureText", 0, 0x10, &TOvraSensorInfo::HasFeatureText},
      {"HasInputValues", 0, 0x20, &TOvraSensorInfo::HasInputValues},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // On class 1 every flag stays false even when the bits are set.
    for (uint8_t cls : {uint8_t(2), uint8_t(1)}) {
      TInfoImage img;
      img.Header(cls).Smart(0, c.A, c.B, 0);
      // Setting the bits of one flag also turns on every other flag whose bits are a subset of
      // them, so 0x41 makes HasTextTable true as well.
      Info.DecodeInfoBlock(img.Block());
      // A flag holds when all the bits it needs are among the ones set.
      for (const auto& other : cases)
        EXPECT_EQ((Info.*other.Get)(), cls == 2 && (c.A & other.A) == other.A && (c.B & other.B) == other.B)
            << other.Name << " class " << int(cls);
    }
  }
  // Configuration sets need the text table as well.
  TInfoImage img;
  img.Header(2).Smart(0, 0x40, 0, 0);
  Info.DecodeInfoBlock(img.Block());
  EXPECT_FALSE(Info.HasConfigSets());
}

TEST_F(SensorInfoTest, ReadFailuresLeaveAZeroImage) {
  struct Case {
    const char* Name;
    std::function<void(TInfoImage&)> Spoil;
    std::string Error;
    size_t Reads;
  };
  // Reads is the number of message-2 requests made by the failing read. The class is refused after
  // the first piece, and an over-large channel or range count after two.
  const Case cases[] = {
      {"33 channels", [](TInfoImage& i) { i.Bytes[18] = 33; }, "ChannelCount 33 > 32", 2},
      {"33 ranges", [](TInfoImage& i) { i.Bytes[0] = 1; i.Bytes[28] = 33; }, "RangeCount 33 > 32 ", 2},
      {"class 3", [](TInfoImage& i) { i.Bytes[0] = 3; }, "Unkown Device Class 3", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSensorDevice device;
    TInfoImage img = ThreeChannels();
    device.ServeInfo(&img.Bytes);
    TOvraSensorInfo info('a', &Texts);
    info.ReadInfo(device.Conn);
    // The first read succeeds, so the zeroed result below shows that a failure also removes what
    // an earlier read had stored.
    ASSERT_FALSE(info.InfoLines().empty());
    // ServeInfo holds a pointer to img.Bytes, so spoiling img changes what the device answers.
    c.Spoil(img);
    size_t before = device.Requests(2).size();
    EXPECT_EQ(ErrorOf([&] { info.ReadInfo(device.Conn); }), c.Error);
    EXPECT_EQ(device.Requests(2).size() - before, c.Reads);
    for (uint8_t b : info.Image()) ASSERT_EQ(b, 0);
    EXPECT_TRUE(info.InfoLines().empty());
  }
}

TEST_F(SensorInfoTest, ShortPiecesAndMissingAnswersAreErrors) {
  TInfoImage img = ThreeChannels();
  Device.ServeInfo(&img.Bytes);
  // The original piece server is kept so the wrapper can cut just one piece and pass the rest
  // through unchanged.
  auto serve = Device.Handlers[2];
  // Each of the eight pieces cut to nothing and to 15 bytes.
  for (int start = 0; start < 128; start += 16) {
    for (size_t keep : {size_t(0), size_t(15)}) {
      SCOPED_TRACE(start);
      Device.Handlers[2] = [serve, start, keep](const TBytes& d) {
        TBytes piece = serve(d);
        // Only the low start byte is compared, which is enough because every start is below 256.
        if (d[0] == start) piece.resize(keep);
        return piece;
      };
      EXPECT_EQ(ErrorOf([&] { Info.ReadInfo(Device.Conn); }),
                "Info piece at " + std::to_string(start) + " answered " + std::to_string(keep) +
                    " of 16 bytes");
      ExpectZeroed();
    }
  }

  // Without a handler the device does not answer at all. Only the presence of an error is checked,
  // not its text.
  Device.Handlers.erase(2);
  EXPECT_NE(ErrorOf([&] { Info.ReadInfo(Device.Conn); }), "(no error)");
  ExpectZeroed();
}

TEST_F(SensorInfoTest, SameDeviceComparesTheHeaderAgain) {
  TInfoImage img = ThreeChannels();
  Device.ServeInfo(&img.Bytes);
  Info.ReadInfo(Device.Conn);
  EXPECT_TRUE(Info.IsSameDevice(Device.Conn));
  // The header is checked again with a 2-byte request. ServeInfo answers such a request with 16
  // bytes.
  EXPECT_EQ(Device.Requests(2).back(), (TBytes{0, 0}));
  img.Header(2, 4711, 1235, "AB  ");
  EXPECT_FALSE(Info.IsSameDevice(Device.Conn));
  // A header cut short is no match either.
  img.Header(2, 4711, 1234, "AB  ");
  // A 15-byte header answer makes IsSameDevice return false rather than throw.
  Device.Handlers[2] = [&img](const TBytes&) { return TBytes(img.Bytes.begin(), img.Bytes.begin() + 15); };
  EXPECT_FALSE(Info.IsSameDevice(Device.Conn));
}

TEST_F(SensorInfoTest, ChannelNamesResolveTextReferences) {
  TInfoImage img;
  // "#12" refers to a device text, "#99" is one the texts reject, and " Hz  " is a plain name that
  // is shown trimmed.
  img.Header(2).Smart(0, 0, 0, 0x7).Channel({.Name = "#12"}).Channel({.Name = "#99"}).Channel({.Name = " Hz  "});
  Info.DecodeInfoBlock(img.Block());
  EXPECT_EQ(Info.ChannelName(0), "Feuchte");
  EXPECT_EQ(Info.ChannelName(1), "Text-Error: #99 could not be processed");
  EXPECT_EQ(Info.ChannelName(2), "Hz");
  TOvraSensorInfo bare('a', nullptr);
  // With no texts at all, even "#12" yields the error text.
  bare.DecodeInfoBlock(img.Block());
  EXPECT_EQ(bare.ChannelName(0), "Text-Error: #12 could not be processed");
}

TEST_F(SensorInfoTest, MasterBlockOfTwoChannelsAndTenFeatureCharacters) {
  TInfoImage img;
  img.Header(2, 77, 88, "X   ").Smart(1, 0, 0x10, 0x3).Channel({.Name = "A"}).Channel({.Name = "B", .DataSize = 4});
  TBytes block = img.Block("FWU,ctb=40");
  // The block is 108 bytes: 32 + 2 × 32 of image, 2 length bytes and 10 feature characters. Only
  // the first 96 go into the image.
  ASSERT_EQ(block.size(), 108u);
  Info.DecodeInfoBlock(block);
  EXPECT_EQ(Info.PartNumber(), 77);
  EXPECT_EQ(Info.SerialPrefix(), "X");
  EXPECT_EQ(Info.ChannelCount(), 2);
  EXPECT_EQ(Info.Channel(1).DataSize, 4);
  EXPECT_EQ(Info.FeatureText(), "fwu,ctb=40");
  EXPECT_EQ(Info.ChannelTextBase(), 40);
  // The 10 lines are part, serial, class, " = ", count, the two codings, "=" and two channels.
  EXPECT_EQ(Info.InfoLines().size(), 10u);
  EXPECT_TRUE(std::equal(block.begin(), block.begin() + 96, Info.Image().begin()));

  // Every cut and one byte too many are refused before anything is copied.
  for (size_t n = 0; n < block.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ErrorOf([&] { Info.DecodeInfoBlock(TPayloadView(block.data(), n)); }),
              "Invalid DataSize");
    ExpectZeroed();
  }
  TBytes longer = block;
  longer.push_back(0);
  EXPECT_EQ(ErrorOf([&] { Info.DecodeInfoBlock(longer); }), "Invalid DataSize");
  ExpectZeroed();
}

TEST_F(SensorInfoTest, MasterBlockCountsAndClassesAreCheckedFirst) {
  // 33 channels would run past the image: refused whatever the length.
  TBytes block(32 + 33 * 32 + 2, 0);
  block[0] = 2;
  block[18] = 33;
  EXPECT_EQ(ErrorOf([&] { Info.DecodeInfoBlock(block); }), "ChannelCount 33 > 32");
  ExpectZeroed();
  // The class error wins for classes 0, 3 and 255 although byte 18 still holds 33.
  for (uint8_t cls : {0, 3, 255}) {
    block[0] = cls;
    EXPECT_EQ(ErrorOf([&] { Info.DecodeInfoBlock(block); }),
              "Unkown Device Class " + std::to_string(cls));
  }
  // A feature-text length pointing past the block.
  TInfoImage img;
  img.Header(2).Smart(0, 0, 0x10, 1).Channel({});
  TBytes b = img.Block("abc");
  // Byte 64 is the low byte of the feature length, since the block has 32 + 1 × 32 bytes before
  // it. A length of 200 points far past the 3 characters present.
  b[64] = 200;
  EXPECT_EQ(ErrorOf([&] { Info.DecodeInfoBlock(b); }), "Invalid DataSize");

  // A range device block: header, device block and the 32 bytes after them.
  TInfoImage range;
  range.Header(1).RangeDevice(1, 2, 0, 0, 0).Range(0, 50, "mA", 1);
  Info.DecodeInfoBlock(range.Block());
  // Range 0 runs from 0 to 50 with one decimal, which reads as "0,0 .. 5,0".
  EXPECT_EQ(Info.InfoLines().back(), "Bereich 0=0,0 .. 5,0 mA");
  // A range block is accepted at 64 bytes without its 2 length bytes, but not at 63.
  Info.DecodeInfoBlock(TPayloadView(range.Block().data(), 64));
  EXPECT_EQ(Info.RangeCount(), 1);
  TBytes shortRange = range.Block();
  EXPECT_EQ(ErrorOf([&] { Info.DecodeInfoBlock(TPayloadView(shortRange.data(), 63)); }),
            "Invalid DataSize");
}

} // namespace
} // namespace plova::test
