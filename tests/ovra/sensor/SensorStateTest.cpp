// Device status: the parts a long or short answer carries, text references
// and the class and code texts.
#include "SensorDevice.h"

#include "base/Errors.h"
#include "base/Texts.h"
#include "ovra/sensor/SensorState.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

// Each char becomes one byte; callers build strings with an explicit length so that embedded zero
// bytes survive.
TBytes Bytes(const std::string& s) { return TBytes(s.begin(), s.end()); }

// Each case decodes a prefix of the same 11-byte answer. Class, code and mask count only once all
// their bytes fit, while the text takes what is there. At length 2 only one code byte is present,
// so the code stays 0, and length 4 gives "H". Lengths 8 to 10 hold part of the mask, which reads
// 0 until length 11.
TEST(SensorStateTest, EachPartIsReadOnlyWhenTheAnswerHoldsAllOfIt) {
  // Class 3, code 0x0102, text "Hot", its 0 byte and mask 0x00030005.
  const TBytes full = Bytes(std::string("\x03\x02\x01Hot\0\x05\x00\x03\x00", 11));
  struct Case {
    size_t Length;
    int Class, Code;
    std::string Text;
    uint32_t Mask;
  };
  const Case cases[] = {
      {0, 0, 0, "", 0},         {1, 3, 0, "", 0},
      {2, 3, 0, "", 0},         // half a code is no code
      {3, 3, 0x102, "", 0},     {4, 3, 0x102, "H", 0},
      {6, 3, 0x102, "Hot", 0},  {7, 3, 0x102, "Hot", 0},
      {10, 3, 0x102, "Hot", 0}, {11, 3, 0x102, "Hot", 0x30005},
  };
  // One state object serves all cases, so each decode must set every field from its own prefix.
  TOvraSensorState state('a', nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    state.DecodeState(TPayloadView(full.data(), c.Length));
    EXPECT_EQ(state.StatusClass(), c.Class);
    EXPECT_EQ(state.StatusCode(), c.Code);
    EXPECT_EQ(state.StatusText(), c.Text);
    EXPECT_EQ(state.GroupMask(), c.Mask);
  }
}

// A text starting with '#' is resolved through DeviceText. Without a text table it throws, while
// plain text is only trimmed.
TEST(SensorStateTest, TextReferencesNeedATextTable) {
  TOvraDeviceTexts texts;
  texts.DeviceText = [](int id) -> std::string {
    // Any other id throws, which SetState turns into an error text rather than passing on.
    if (id != 17) throw EOvraError("none");
    return "Sensor warm";
  };
  TOvraSensorState state('a', &texts);
  state.DecodeState(Bytes(std::string("\x02\x00\x00#17\0", 7)));
  EXPECT_EQ(state.StatusText(), "Sensor warm");
  state.SetState(1, 5, 0, " #18 ");
  EXPECT_EQ(state.StatusText(), "Text-Error: #18 could not be processed");

  TOvraSensorState bare('a', nullptr);
  const std::string error = "Text Id gefunden. Es existiert aber kein Texthandler.";
  EXPECT_EQ(ErrorOf([&] { bare.DecodeState(Bytes(std::string("\x02\x00\x00#17", 6))); }), error);
  // After the failed decode the class reads 0, not the 2 its answer carries.
  EXPECT_EQ(bare.StatusClass(), 0);
  EXPECT_EQ(ErrorOf([&] { bare.SetState(1, 0, 0, "#3"); }), error);
  bare.SetState(4, 0, 0, "  free text ");
  EXPECT_EQ(bare.StatusText(), "free text");
}

// Classes 0 to 5 have names in the selected language; 6 and 255 fall back to their decimal value.
TEST(SensorStateTest, ClassAndCodeTexts) {
  SelectLanguage("de");
  TOvraSensorState state('a', nullptr);
  const char* names[] = {"Betriebsbereit", "Stand-By", "Leichter Fehler", "Mittlerer Fehler", "Schwerer Fehler",
                         "Bootloader", "6", "255"};
  const uint8_t classes[] = {0, 1, 2, 3, 4, 5, 6, 255};
  for (size_t i = 0; i < std::size(classes); ++i) {
    state.SetState(classes[i], 0, 0, "");
    EXPECT_EQ(state.StatusClassText(), names[i]);
  }
  // Without a mask the code shows its low 15 bits in decimal.
  state.DecodeState(TBytes{1, 0xFF, 0xFF});
  // The low 15 bits of 0xFFFF are 0x7FFF, which is 32767.
  EXPECT_EQ(state.StatusCodeText(), "32767");
  SelectLanguage("en");
  EXPECT_EQ(state.StatusClassText(), "Stand-By");
  state.SetState(0, 0, 0, "");
  EXPECT_EQ(state.StatusClassText(), "Ready");
}

// ReadState sends command 1 with an empty payload and decodes the answer; the bytes 0x34, 0x12
// give code 0x1234, low byte first.
TEST(SensorStateTest, ReadOverTheDirectLink) {
  TSensorDevice device;
  device.Handlers[1] = [](const TBytes&) { return TBytes{2, 0x34, 0x12}; };
  TOvraSensorState state('d', nullptr);
  state.ReadState(device.Conn);
  EXPECT_EQ(state.StatusClass(), 2);
  EXPECT_EQ(state.StatusCode(), 0x1234);
  EXPECT_EQ(device.Requests(1), (std::vector<TBytes>{{}}));
  device.Handlers.erase(1);
  EXPECT_NE(ErrorOf([&] { state.ReadState(device.Conn); }), "(no error)");
  // The failed read clears the class 2 stored by the read before.
  EXPECT_EQ(state.StatusClass(), 0);
}

} // namespace
} // namespace plova::test
