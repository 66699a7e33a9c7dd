// Device texts: language strings, the cache, text references, and the
// direct route's message 10 through a scripted line.
#include "../ScriptedPort.h"

#include "base/Errors.h"
#include "ovra/link/DeviceServices.h"
#include "ovra/link/TextHandler.h"
#include "ovra/link/V24Connector.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

// Builds an answer frame: STX, length (data+2), address, number, data, then the complemented low
// byte of the sum of everything from the length byte on, then ETX.
TBytes AnswerFrame(char address, uint8_t number, const std::string& data) {
  TBytes f{0x02, static_cast<uint8_t>(data.size() + 2), static_cast<uint8_t>(address), number};
  f.insert(f.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (size_t i = 1; i < f.size(); ++i) sum += f[i];
  f.push_back(static_cast<uint8_t>(~sum));
  f.push_back(0x03);
  return f;
}

// A device on a scripted line answering each request frame through `reply`
// (number, data) → answer data.
struct TScriptedDevice {
  // The raw Port pointer is taken before ownership moves to the connector, so the test can still
  // read its frames afterwards.
  explicit TScriptedDevice(std::function<std::string(uint8_t, const std::string&)> reply) {
    auto port = std::make_unique<TScriptedPort>();
    Port = port.get();
    Port->Responder = [reply](const TBytes& w) {
      // Writes shorter than six bytes or not starting with STX get no answer; the data lies
      // between the 4-byte header and the checksum and ETX.
      if (w.size() < 6 || w[0] != 0x02) return TBytes{};
      std::string data(w.begin() + 4, w.end() - 2);
      return AnswerFrame('*', w[3], reply(w[3], data));
    };
    Connector.SetPort(std::move(port));
    Port->Open("scripted", 0, 0);
  }
  TOvraV24Connector Connector;
  TScriptedPort* Port = nullptr;
};

TEST(TextHandler, LanguageStrings) {
  TOvraTextHandler h('+');
  // Ids 0 and 1 become the built-in "en" and "de" entries; "7:es:espanol" adds a third, and the
  // wanted "es" selects id 7.
  h.LoadLanguages("es", "0;1;7:es:espanol", false);
  ASSERT_EQ(h.Languages().size(), 3u);
  EXPECT_EQ(h.Languages()[0].IsoCode, "en");
  EXPECT_EQ(h.Languages()[1].IsoCode, "de");
  EXPECT_EQ(h.Languages()[2].IsoCode, "es");
  EXPECT_EQ(h.Languages()[2].Caption, "espanol");
  EXPECT_EQ(h.LanguageId(), 7);
  // Fields may also be split by "=" and ","; id 2 gets "francais" rather than the given text, "IT"
  // is stored lower-case, and the unmatched "xx" selects the first entry.
  h.LoadLanguages("xx", "2=whatever,9=IT=italiano", false);  // "=" fields, upper-case ISO code
  EXPECT_EQ(h.Languages()[0].Caption, "francais");
  EXPECT_EQ(h.Languages()[1].IsoCode, "it");
  EXPECT_EQ(h.CurrentIndex(), 0);  // no match: the first

  // Out-of-range or non-numeric ids, ISO codes of one or three letters, and missing or empty
  // captions each raise their own message.
  const std::pair<const char*, const char*> bad[] = {
      {"300:xx:test", "Illegal Id in LanguageString"},
      {"x:xx:test", "Illegal Id in LanguageString"},
      {"7:esp:espanol", "Illegal Iso-Code in LanguageString"},
      {"7:e", "Illegal Iso-Code in LanguageString"},
      {"7:es", "No Caption in LanguageString"},
      {"7:es:", "No Caption in LanguageString"},
  };
  for (const auto& [text, error] : bad) {
    try {
      h.LoadLanguages("en", text, false);
      ADD_FAILURE() << text;
    } catch (const EOvraError& e) {
      EXPECT_STREQ(e.what(), error) << text;
    }
  }
}

TEST(TextHandler, SelectionAndErrors) {
  TOvraTextHandler h('+');
  EXPECT_THROW(h.DeviceText(5), EOvraError);  // nothing loaded yet: "FLanguageList not initalized"
  h.LoadLanguages("en", "0;1", false);
  // "DE" matches the stored "de", so case is ignored.
  h.SelectDeviceLanguage("DE");
  EXPECT_EQ(h.LanguageId(), 1);
  try {
    h.SelectDeviceLanguage("es");
    ADD_FAILURE();
  } catch (const EOvraError& e) {
    EXPECT_STREQ(e.what(), "Language with iso code <es> does not exist.");
  }
  try {
    // Only indexes 0 and 1 exist after "0;1".
    h.SelectLanguageIndex(2);
    ADD_FAILURE();
  } catch (const EOvraError& e) {
    EXPECT_STREQ(e.what(), "OvraTextHandler: Index 2 out of range 0..1");
  }
  try {
    // Built without a connector, the handler cannot fetch a missing text and throws.
    h.DeviceText(5);
    ADD_FAILURE();
  } catch (const EOvraError& e) {
    EXPECT_STREQ(e.what(), "Text 5 not found and FConnector not exist.");
  }
  // The text is stored under language 1, the one selected above.
  h.StoreText(1, 5, "Temperatur");
  EXPECT_EQ(h.DeviceText(5), "Temperatur");
  // Id 0 gives an empty string without a lookup error.
  EXPECT_EQ(h.DeviceText(0), "");
  // ResolveText trims blanks and resolves "#n" references; an unknown id or non-digits after "#"
  // give an error text instead of an exception.
  EXPECT_EQ(h.ResolveText("  #5 "), "Temperatur");
  EXPECT_EQ(h.ResolveText(" plain "), "plain");
  EXPECT_EQ(h.ResolveText("#6"), "Text-Error: #6 could not be processed");
  EXPECT_EQ(h.ResolveText("#x1"), "Text-Error: #x1 could not be processed");
}

TEST(TextHandler, FetchesOverMessage10AndCachesAllButNegativeIds) {
  std::vector<std::string> requests;
  // Only message 10 is answered; its data is the text id (low byte first) and the language id.
  TScriptedDevice d([&](uint8_t nr, const std::string& data) -> std::string {
    if (nr != 10) return "";
    requests.push_back(data);
    int id = static_cast<uint8_t>(data[0]) | static_cast<uint8_t>(data[1]) << 8;
    // The language string ends at the NUL; the bytes after it must not reach LanguageString.
    if (id == 1) return std::string("0;1;7:es:espanol\0junk", 21);
    return "text " + std::to_string(id) + "/" + std::to_string(static_cast<uint8_t>(data[2]));
  });
  TOvraTextHandler h(d.Connector, '+');
  // An empty string with true asks the device for the list, as text 1.
  h.LoadLanguages("es", "", true);
  EXPECT_EQ(h.LanguageString(), "0;1;7:es:espanol");
  EXPECT_EQ(h.LanguageId(), 7);
  // Text 300 is asked once and then served from the cache; 0xFFFF, which is -1 as a signed 16-bit
  // id, is asked on each call.
  EXPECT_EQ(h.DeviceText(300), "text 300/7");
  EXPECT_EQ(h.DeviceText(300), "text 300/7");
  EXPECT_EQ(h.DeviceText(0xFFFF), "text 65535/7");
  EXPECT_EQ(h.DeviceText(0xFFFF), "text 65535/7");
  // Text 1, text 300 once, 0xFFFF twice; the request is id (LE) and language.
  ASSERT_EQ(requests.size(), 4u);
  // 300 is 0x012C, sent as 2C 01, followed by language 7.
  EXPECT_EQ(requests[1], std::string("\x2c\x01\x07", 3));

  // Console answers that are references come back as the device's text.
  TScriptedDevice console([](uint8_t nr, const std::string&) { return nr == 17 ? std::string(" #17 ") : ""; });
  h.StoreText(7, 17, "Befehl ausgefuehrt");
  // With the handler passed in, the console's " #17 " answer is resolved to the stored text in
  // language 7.
  TOvraDeviceServices viaConsole(console.Connector, '+', &h);
  EXPECT_EQ(viaConsole.ConsoleCommand("Version"), "Befehl ausgefuehrt");
}

TEST(TextHandler, FailedLanguageRequestLeavesNoLanguages) {
  // The data length plus 2 is 302, which wraps to 46 in the length byte, so the answer frame never
  // matches.
  TScriptedDevice d([](uint8_t, const std::string&) { return std::string(300, 'x'); });  // never a valid frame
  // The short byte timeout keeps the failing exchange quick.
  d.Connector.SetByteTimeout(50);
  TOvraTextHandler h(d.Connector, '+');
  // The failed request throws nothing here; the handler is left with no languages.
  h.LoadLanguages("en", "0", true);
  EXPECT_TRUE(h.Languages().empty());
  EXPECT_EQ(h.LanguageString(), "");
}

TEST(DeviceServices, PasswordsAddressesAndSmallServices) {
  std::vector<std::string> commands;
  std::string consoleAnswer = "ok";
  TScriptedDevice d([&](uint8_t nr, const std::string& data) -> std::string {
    switch (nr) {
      case 17: commands.push_back(data); return consoleAnswer;
      // Message 18 echoes what was sent, or answers 'k' to an empty request.
      case 18: return data.empty() ? "k" : data;
      case 19: return std::string(1, data.empty() ? '\x02' : data[0]);
      case 23: return std::string("\x34\x12", 2);
      case 24: return std::string(1, '\x01');
      case 27: return data.empty() ? std::string("\x10\x00\x00\x00\x05\x00", 6) : data.substr(0, 4);
      case 28: return data.empty() ? std::string("\x03\x00\x0a\x00", 4) : std::string(1, '\0');
      default: return "";
    }
  });
  TOvraDeviceServices s(d.Connector, '+');
  // The password is trimmed before "Logon " is put in front of it.
  EXPECT_TRUE(s.Logon("  geheim "));
  // "ok" meant success; "ERROR" means failure, an unexpected "busy" throws, and "free" and "LOCK"
  // map to true and false.
  consoleAnswer = "ERROR";
  EXPECT_FALSE(s.ChangePassword("a", "b"));
  consoleAnswer = "busy";
  EXPECT_THROW(s.Logoff(), EOvraError);
  consoleAnswer = "free";
  EXPECT_TRUE(s.PasswordIsFree());
  consoleAnswer = "LOCK";
  EXPECT_FALSE(s.PasswordIsFree());
  EXPECT_EQ(commands, (std::vector<std::string>{"Logon geheim", "NewPw a b", "Logoff", "PwState", "PwState"}));
  try {
    // 201 characters is one over the 200 allowed.
    s.ConsoleCommand(std::string(201, 'x'));
    ADD_FAILURE();
  } catch (const EOvraError& e) {
    EXPECT_STREQ(e.what(), "Input Consolecommand Length: 201  MaxLength: 200");
  }

  const size_t framesBefore = d.Port->Frames().size();
  try {
    s.SetBusAddress('A');
    ADD_FAILURE();
  } catch (const EOvraError& e) {
    EXPECT_STREQ(e.what(), "Illegal NewBusAddress A");
  }
  EXPECT_EQ(d.Port->Frames().size(), framesBefore);  // refused before anything was sent
  // 'c' is accepted and echoed back by the device.
  EXPECT_EQ(s.SetBusAddress('c'), 'c');
  EXPECT_EQ(s.GetBusAddress(), 'k');
  // The device echoes the first request byte; with the flag set that is 3 | 0x80 = 0x83.
  EXPECT_EQ(s.SetPassThrough(3, true), 0x83);
  EXPECT_EQ(s.GetPassThrough(), 2);
  // Message 23 answers 0x1234, low byte first.
  EXPECT_EQ(s.SendTextMessage('S', "0171", "hello"), 0x1234);
  EXPECT_EQ(s.TextMessageStatus(0x1234), 1);
  // An empty message 27 gets time 0x10 = 16 and extra value 5.
  TOvraDeviceTime t = s.GetDateTime();
  EXPECT_EQ(t.Time, 16u);
  EXPECT_EQ(t.Extra, 5);
  // The device echoes the first four bytes, and the setter reports success when they match the
  // time sent.
  EXPECT_TRUE(s.SetDateTime(0x01020304, 9));
  TOvraDeviceProgress p = s.GetProgress();
  EXPECT_EQ(p.Done, 3);
  EXPECT_EQ(p.Total, 10);
  // A single zero byte in answer to message 28 with data counts as success.
  EXPECT_TRUE(s.StopOperation(2));
}

} // namespace
} // namespace plova::test
