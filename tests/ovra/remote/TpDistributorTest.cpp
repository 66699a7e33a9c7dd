// The distributor's aggregated messages against a scripted master: what
// goes out, how each answer is decoded, and how short or malformed answers
// are refused (or, for optional trailing fields, read as absent).
#include "FakeMaster.h"

#include "base/Errors.h"
#include "base/MainThread.h"
#include "ovra/link/TextHandler.h"
#include "ovra/link/TpDistributor.h"
#include "ovra/link/TpMasterConnector.h"

#include <gtest/gtest.h>

namespace plova::test {
namespace {

// Little-endian helpers: U32 is two U16 halves, low half first, and Counted puts a 16-bit length
// in front of the text.
std::string U16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
std::string Counted(const std::string& s) { return U16(static_cast<unsigned>(s.size())) + s; }

// A device's texts by id, answered to message 10 in the aggregated form;
// ids in `withheld` are never returned.
struct TTextStore {
  std::map<int, std::string> Texts;
  std::set<int> Withheld;
  std::vector<std::vector<int>> Asked;
  std::string Answer(const std::string& request) {
    std::vector<int> ids;
    // Ids are read as 16-bit pairs after the first four bytes; an odd trailing byte is ignored.
    for (size_t i = 4; i + 1 < request.size(); i += 2)
      ids.push_back(static_cast<uint8_t>(request[i]) | static_cast<uint8_t>(request[i + 1]) << 8);
    Asked.push_back(ids);
    std::string body;
    unsigned n = 0;
    for (int id : ids) {
      // Withheld or unknown ids are left out, and the count at the front covers only the texts
      // that were sent.
      if (Withheld.count(id) || !Texts.count(id)) continue;
      // Each text is padded with blanks, so the tests' expected bare texts show that the reader
      // trims them.
      body += U16(static_cast<unsigned>(id)) + Counted(" " + Texts[id] + " ");
      ++n;
    }
    return U16(n) + body;
  }
};

// Members are built in declaration order: the master creates the socket pair before the connector
// adopts its end, and the connector exists before the distributor takes it.
struct TRemote {
  explicit TRemote(std::function<std::string(long long, const std::string&)> reply)
      : Master(Answering(std::move(reply))), Connector(nullptr), Distributor(Connector) {
    Connector.AdoptTcp(Master.ClientFd());
    // Short packet timeouts keep failing exchanges from stalling the test.
    Connector.SetPacketTimeouts(500, 500);
  }
  TFakeMaster Master;
  TOvraTpMasterConnector Connector;
  TOvraTpDistributor Distributor;
};

// Returns the exception message, or "(no error)" so a missing exception shows up in the
// comparison.
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(TpDistributor, IdentityWithStatusGroupsAndLanguages) {
  TTextStore store;
  store.Texts[40] = "Bereit";
  // Identity line with CR LF, status class 2, code 7, the counted reference "#40", group mask 0x15
  // and the counted language list.
  const std::string full = "OVRA-TH 000815\r\n" + U16(2) + U16(7) + Counted("#40") + U32(0x15) + Counted("0;1;7:es:espanol");
  TRemote r([&](long long m, const std::string& req) { return m == 10 ? store.Answer(req) : full; });
  TOvraTextHandler texts('+');
  // With "de" requested, the list's id 1 entry is selected.
  TOvraIdentityInfo id = r.Distributor.ReadIdentity(&texts, "de");
  EXPECT_EQ(id.Identity, "OVRA-TH 000815");
  EXPECT_EQ(id.StatusClass, 2);
  EXPECT_EQ(id.StatusCode, 7);
  EXPECT_EQ(id.StatusText, "Bereit");
  EXPECT_EQ(id.GroupMask, 0x15u);
  EXPECT_EQ(id.LanguageList, "0;1;7:es:espanol");
  EXPECT_EQ(texts.LanguageId(), 1);
  ASSERT_EQ(store.Asked.size(), 1u);
  // Resolving "#40" cost exactly one text request, for id 40 alone.
  EXPECT_EQ(store.Asked[0], std::vector<int>{40});
}

TEST(TpDistributor, IdentityShortAndMalformedAnswers) {
  struct TCase {
    const char* Name;
    std::string Answer;
    std::string Identity;
    bool HasClass, HasCode, HasStatus, HasMask;
  };
  const std::string ident = "OVRA-TH 000815\r\n";
  // Each answer cuts the identity answer at a later field; fields up to the cut are read and the
  // ones after it are absent, and a length that claims more than follows, as in status_text_cut,
  // counts as a cut.
  const TCase cases[] = {
      {"identity_only", ident, "OVRA-TH 000815", false, false, false, false},
      {"class_only", ident + U16(1), "OVRA-TH 000815", true, false, false, false},
      {"odd_byte_after_class", ident + U16(1) + "x", "OVRA-TH 000815", true, false, false, false},
      {"status_text_cut", ident + U16(1) + U16(2) + U16(10) + "abc", "OVRA-TH 000815", true, true, false, false},
      {"mask_cut", ident + U16(1) + U16(2) + Counted("ok") + "\x01\x02", "OVRA-TH 000815", true, true, true, false},
      {"languages_cut", ident + U16(1) + U16(2) + Counted("ok") + U32(1) + U16(50) + "0;1", "OVRA-TH 000815", true,
       true, true, true},
      {"too_short", "OVRA-TH", "", false, false, false, false},
      {"blank_identity", std::string(16, ' ') + U16(1), "", false, false, false, false},
      {"empty", "", "", false, false, false, false},
  };
  for (const TCase& c : cases) {
    // Each case gets its own master and connector.
    TRemote r([&](long long, const std::string&) { return c.Answer; });
    TOvraIdentityInfo id = r.Distributor.ReadIdentity();
    EXPECT_EQ(id.Identity, c.Identity) << c.Name;
    EXPECT_EQ(id.StatusClass.has_value(), c.HasClass) << c.Name;
    EXPECT_EQ(id.StatusCode.has_value(), c.HasCode) << c.Name;
    EXPECT_EQ(!id.StatusText.empty(), c.HasStatus) << c.Name;
    EXPECT_EQ(id.GroupMask.has_value(), c.HasMask) << c.Name;
    EXPECT_EQ(id.LanguageList, "") << c.Name;
  }
}

TEST(TpDistributor, TextPassesAskOnlyForMissingTextsAndStopWhenNothingComes) {
  TTextStore store;
  store.Texts = {{5, "five"}, {6, "six"}, {7, "seven"}};
  // Id 6 is never answered, so the second pass gets nothing back.
  store.Withheld = {6};
  TRemote r([&](long long, const std::string& req) { return store.Answer(req); });
  TOvraTextHandler texts('+');
  texts.LoadLanguages("en", "0", false);
  // Text 7 is already known, so the first pass leaves it out.
  texts.StoreText(0, 7, "known");
  for (int id : {5, 6, 7}) r.Distributor.AddTextReference(id);
  r.Distributor.FetchTexts(texts);
  // Pass 1 asks 5 and 6 (7 is known), pass 2 asks 6 again, gets nothing, ends.
  EXPECT_EQ(store.Asked, (std::vector<std::vector<int>>{{5, 6}, {6}}));
  EXPECT_EQ(texts.DeviceText(5), "five");
  EXPECT_EQ(texts.DeviceText(7), "known");
  // The pending set is empty even though text 6 never came.
  EXPECT_EQ(r.Distributor.PendingTextCount(), 0u);
}

TEST(TpDistributor, TextAnswersThatDoNotFitFailAndEmptyTheSet) {
  struct TCase {
    std::string Answer, Error;
  };
  // Second case: count, id and length take 6 bytes and only 5 follow, 11 in all; third: count 2
  // but the answer ends after one 10-byte entry.
  const TCase cases[] = {
      {"", "No Textdata received."},
      {U16(1) + U16(5) + U16(20) + "short", "Answer too short for text (20 bytes at offset 6 of 11)"},
      {U16(2) + U16(5) + Counted("five"), "Answer too short for text id (2 bytes at offset 10 of 10)"},
  };
  for (const TCase& c : cases) {
    TRemote r([&](long long, const std::string&) { return c.Answer; });
    TOvraTextHandler texts('+');
    texts.LoadLanguages("en", "0", false);
    r.Distributor.AddTextReference(5);
    EXPECT_EQ(ErrorOf([&] { r.Distributor.FetchTexts(texts); }), c.Error);
    // A failed fetch still empties the pending set.
    EXPECT_EQ(r.Distributor.PendingTextCount(), 0u);
  }
}

TEST(TpDistributor, GroupsSectionsAndTheirChecks) {
  TTextStore store;
  store.Texts = {{100, "Measuring"}, {101, "Range"}, {102, "Unit"}, {103, "Saved"}};
  std::string groupAnswer;
  std::string writeAnswer;
  std::string lastRequest;
  TRemote r([&](long long m, const std::string& req) -> std::string {
    if (m == 10) return store.Answer(req);
    lastRequest = req;
    // Group list: one group, id 3, text 100, two sections 11 and 12.
    if (m == 16) return U16(1) + U16(3) + U16(100) + U16(2) + U16(11) + U16(12);
    if (m == 11) return groupAnswer;
    if (m == 14) return writeAnswer;
    return "";
  });
  TOvraTextHandler texts('+');
  texts.LoadLanguages("en", "0", false);
  std::vector<TOvraGroupInfo> groups = r.Distributor.ReadGroupList(texts);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].Text, "Measuring");
  EXPECT_EQ(groups[0].Sections, (std::vector<uint16_t>{11, 12}));

  // A section is its id, counted text-id list, counted description and counted data.
  auto section = [](unsigned id, const std::string& ids, const std::string& data) {
    return U16(id) + Counted(ids) + Counted("desc") + Counted(data);
  };
  groupAnswer = U16(2) + section(11, U16(101) + U16(102), "\x01\x02") + section(12, "", "xyz");
  std::vector<TOvraSectionContent> s = r.Distributor.ReadGroup(3, groups, texts);
  // The request is the section count followed by the group's section ids.
  EXPECT_EQ(lastRequest, U16(2) + U16(11) + U16(12));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].TextIds, (std::vector<uint16_t>{101, 102}));
  EXPECT_EQ(s[1].Data, (std::vector<uint8_t>{'x', 'y', 'z'}));
  // Section text 102 was fetched while reading the group.
  EXPECT_EQ(texts.DeviceText(102), "Unit");

  // The third answer's data length sits at offset 20 and claims 9 bytes from offset 22, but only 3
  // follow in 25.
  const std::pair<std::string, std::string> bad[] = {
      {U16(3) + section(11, "", "") + section(12, "", ""), "Unexpected Section count."},
      {"", "No Sections received."},
      {U16(2) + section(11, "", "") + U16(12) + U16(0) + U16(0) + U16(9) + "abc",
       "Answer too short for data block (9 bytes at offset 22 of 25)"},
  };
  for (const auto& [answer, error] : bad) {
    groupAnswer = answer;
    EXPECT_EQ(ErrorOf([&] { r.Distributor.ReadGroup(3, groups, texts); }), error);
  }
  EXPECT_EQ(ErrorOf([&] { r.Distributor.ReadGroup(4, groups, texts); }),
            "Sensor has no Group with GroupId 4");

  // Section 11 returns text 0 and yields no message; section 12 returns text 103, which becomes
  // "Saved".
  writeAnswer = U16(2) + U16(11) + U16(0) + U16(12) + U16(103);
  std::vector<std::string> messages = r.Distributor.WriteGroup(3, groups, {{11, {1}}, {12, {2, 3}}}, texts);
  EXPECT_EQ(messages, std::vector<std::string>{"Saved"});
  // Sections answered in a different order than asked are refused.
  writeAnswer = U16(2) + U16(12) + U16(0) + U16(11) + U16(0);
  EXPECT_EQ(ErrorOf([&] { r.Distributor.WriteGroup(3, groups, {{11, {1}}, {12, {2}}}, texts); }),
            "Unexpected SectionId.");
  writeAnswer = U16(1) + U16(11) + U16(103);
  EXPECT_EQ(r.Distributor.ReadSectionText(11, {9}, texts), "Saved");
  // The request is count 1, section 11, then the data with a 16-bit length.
  EXPECT_EQ(lastRequest, U16(1) + U16(11) + U16(1) + "\x09");
}

TEST(TpDistributor, DirectoryFilesAndSmallServices) {
  std::string dirAnswer;
  std::string lastRequest;
  std::string pwState = "FREE";
  TRemote r([&](long long m, const std::string& req) -> std::string {
    lastRequest = req;
    switch (m) {
      case 4: return dirAnswer;
      case 17: return req == "PwState" ? pwState : "ok";
      case 18: return req.empty() ? "q" : req;
      case 19: return std::string{req.empty() ? '\x05' : req[0], '+'};
      case 21: return U16(0);
      case 27: return req.empty() ? U32(77) + U16(3) : req.substr(0, 4);
      case 28: return req.empty() ? U16(4) + U16(8) : std::string(1, '\0');
      default: return "";
    }
  });
  // Each entry is 44 bytes: number, a 16-bit value, a blank-padded 32-byte name, and two 32-bit
  // values, the last being the file date.
  auto entry = [](unsigned nr, const std::string& name) {
    std::string n = name;
    n.resize(32, ' ');
    return U16(nr) + U16(1) + n + U32(nr) + U32(800000000);
  };
  dirAnswer = U16(2) + entry(1, "Recording 1") + entry(2, "Recording 2");
  std::vector<TOvraDirectoryEntry> files = r.Distributor.ReadDirectory(1);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].Name, "Recording 2");
  EXPECT_EQ(lastRequest, U32(1));
  // Two 44-byte entries after the count would end at 90; cutting the second to 40 ends the answer
  // at 86, exactly where its date starts.
  dirAnswer = U16(2) + entry(1, "Recording 1") + entry(2, "x").substr(0, 40);
  EXPECT_EQ(ErrorOf([&] { r.Distributor.ReadDirectory(1); }),
            "Answer too short for file date (4 bytes at offset 86 of 86)");
  // The count is refused before any entry is read.
  dirAnswer = U16(32001);
  EXPECT_EQ(ErrorOf([&] { r.Distributor.ReadDirectory(1); }), "Illegal file count 32001");

  EXPECT_EQ(r.Distributor.WriteConfigFile("setup.cvdcf", 1234, {1, 2, 3}), 0);
  std::string name = "setup.cvdcf";
  name.resize(32, ' ');
  // The name is blank-padded to 32 bytes before the size, 1234 and the bytes.
  EXPECT_EQ(lastRequest, U16(0) + U16(2) + name + U32(3) + U32(1234) + "\x01\x02\x03");

  EXPECT_TRUE(r.Distributor.Logon("pw"));
  EXPECT_TRUE(r.Distributor.PasswordIsFree());
  pwState = "maybe";
  // Only the known answers are mapped; anything else throws.
  EXPECT_EQ(ErrorOf([&] { r.Distributor.PasswordIsFree(); }), "Unknown Pw-State-Answer.");
  EXPECT_EQ(ErrorOf([&] { r.Distributor.Logon(std::string(33, 'p')); }),
            "Input Password Length: 33  MaxLength: 32");
  EXPECT_EQ(r.Distributor.GetBusAddress(), 'q');
  EXPECT_EQ(r.Distributor.SetBusAddress('d'), 'd');
  // The request is the section byte and the bus address; the first answer byte is returned.
  EXPECT_EQ(r.Distributor.SetPassThrough(1, false, 'c'), 1);
  EXPECT_EQ(lastRequest, "\x01" "c");
  EXPECT_EQ(r.Distributor.GetPassThrough(), 5);
  TOvraDeviceTime t = r.Distributor.GetDateTime();
  EXPECT_EQ(t.Time, 77u);
  EXPECT_EQ(t.Extra, 3);
  EXPECT_TRUE(r.Distributor.SetDateTime(99, 1));
  TOvraDeviceProgress p = r.Distributor.GetProgress();
  EXPECT_EQ(p.Done, 4);
  EXPECT_EQ(p.Total, 8);
  EXPECT_TRUE(r.Distributor.StopOperation(1));
}

TEST(TpDistributor, DownloadRunsOnTheWorkerAndReportsCompleteOrShort) {
  TMainThreadQueue queue;
  queue.Install();
  std::string object(7000, '\0');
  // Values run 0..250, so a chunk put at the wrong offset shows up in the comparison.
  for (size_t i = 0; i < object.size(); ++i) object[i] = static_cast<char>(i % 251);
  // Only message 6 asking for object 3 in the expected form gets the object; any other request
  // gets an empty answer.
  TRemote r([&](long long m, const std::string& req) { return m == 6 && req == U16(3) + U16(1) ? object : ""; });
  std::vector<uint8_t> done;
  int progress = -1;
  // The callbacks run on the main-thread queue, so the loops below must drain it.
  r.Distributor.OnDownloadDone = [&](const std::vector<uint8_t>& bytes) { done = bytes; };
  r.Distributor.OnDownloadProgress = [&](int n) { progress = n; };
  r.Distributor.StartDownload(3, 7000);
  for (int i = 0; i < 200 && done.empty(); ++i) queue.WaitAndDrain(50);
  EXPECT_EQ(done, std::vector<uint8_t>(object.begin(), object.end()));
  // A complete download calls OnDownloadDone and leaves OnDownloadProgress uncalled.
  EXPECT_EQ(progress, -1);
  // An object shorter than the directory promised comes back as a count.
  r.Distributor.StartDownload(3, 9000);
  for (int i = 0; i < 200 && progress == -1; ++i) queue.WaitAndDrain(50);
  EXPECT_EQ(progress, 7000);
  // Clears the main-thread poster so nothing is posted to this queue after it goes out of scope.
  SetMainThreadPoster(nullptr);
}

} // namespace
} // namespace plova::test
