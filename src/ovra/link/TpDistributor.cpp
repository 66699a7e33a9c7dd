/*
 * Each device service is encoded as a little-endian request payload and sent as one numbered
 * message through the master connector's blocking Request, or StartRequest for downloads. The
 * answer is decoded with TOvraPayloadReader, and Fail raises EOvraError when an answer is empty or
 * its counts or identifiers do not match the request. Decoders that meet text identifiers record
 * them in FPendingTexts through AddTextReference and then call FetchTexts. FetchTexts asks the
 * device in one batch for every reference the handler still lacks and stores the texts, so that
 * ResolveText can afterwards turn "#id" into text. Console and password services send plain text
 * commands as message 17.
 */
#include "ovra/link/TpDistributor.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "ovra/link/PayloadReader.h"
#include "ovra/link/TextHandler.h"
#include "ovra/link/TpMasterConnector.h"

#include <algorithm>

namespace plova {

namespace {

// Low byte first; bits above the lowest 16 are dropped. For example, 0x1234 becomes 34 12.
void PutU16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Little-endian as well: 0x01020304 becomes 04 03 02 01.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Appends the raw characters with no length prefix and no terminator, so the caller must fix the
// length.
void PutText(std::vector<uint8_t>& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// Linear search that returns the first match, or nullptr. The pointer points into groups and stays
// valid only while that vector is unchanged.
const TOvraGroupInfo* FindGroup(const std::vector<TOvraGroupInfo>& groups, uint16_t id) {
  for (const TOvraGroupInfo& g : groups)
    if (g.GroupId == id) return &g;
  return nullptr;
}

} // namespace

void TOvraTpDistributor::Fail(const std::string& text) const { throw EOvraError(text); }

// maxAnswer bounds the answer size, and by default it is kAnswerRoom. Link failures pass through
// unchanged with the connector's own text.
std::vector<uint8_t> TOvraTpDistributor::Request(int number, const std::vector<uint8_t>& request, int maxAnswer) {
  std::vector<uint8_t> answer;
  FConnector.Request(number, request, maxAnswer, answer);
  return answer;
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

void TOvraTpDistributor::FetchTexts(TOvraTextHandler& texts) {
  // The language is read once, so every pass asks for texts in the same language.
  const int language = texts.LanguageId();
  try {
    for (;;) {
      std::vector<uint16_t> ids;
      // References the handler already holds are dropped, so only missing texts are requested.
      for (auto it = FPendingTexts.begin(); it != FPendingTexts.end();) {
        if (texts.HasText(language, *it)) {
          it = FPendingTexts.erase(it);
        } else {
          ids.push_back(static_cast<uint16_t>(*it));
          ++it;
        }
      }
      if (ids.empty()) return;
      std::vector<uint8_t> request;
      // Layout is count, language, then the identifiers, each 16-bit. For ids {5, 9} in language 1
      // the payload is 02 00 01 00 05 00 09 00.
      PutU16(request, static_cast<uint32_t>(ids.size()));
      PutU16(request, static_cast<uint32_t>(language));
      for (uint16_t id : ids) PutU16(request, id);
      std::vector<uint8_t> answer = Request(10, request);
      if (answer.empty()) Fail("No Textdata received.");
      TOvraPayloadReader r(answer);
      uint16_t count = r.U16("text count");
      size_t removed = 0;
      // Every text that arrives is stored, even one not asked for, but only the ones still pending
      // add to removed.
      for (uint16_t i = 0; i < count; ++i) {
        uint16_t id = r.U16("text id");
        uint16_t length = r.U16("text length");
        std::string text = Trim(r.Text(length, "text"));
        texts.StoreText(language, id, text);
        removed += FPendingTexts.erase(id);
      }
      // A device that keeps back a text would make the passes endless: a
      // pass that brings none of the missing ones ends them.
      if (removed == 0) {
        // Identifiers the device did not deliver in this pass are given up, so they are not asked
        // for again.
        for (uint16_t id : ids) FPendingTexts.erase(id);
        return;
      }
    }
  } catch (...) {
    // Any failure drops every pending reference so it cannot leak into the next fetch, and the
    // same exception is rethrown.
    FPendingTexts.clear();
    throw;
  }
}

std::string TOvraTpDistributor::FetchedText(uint16_t id, TOvraTextHandler& texts) {
  // Identifier 0 means there is no text, and no request is made.
  if (id == 0) return "";
  AddTextReference(id);
  FetchTexts(texts);
  return texts.ResolveText("#" + std::to_string(id));
}

// ---------------------------------------------------------------------------
// Identity and sensor data
// ---------------------------------------------------------------------------

TOvraIdentityInfo TOvraTpDistributor::ReadIdentity(TOvraTextHandler* texts, const std::string& isoCode) {
  TOvraIdentityInfo info;
  try {
    std::vector<uint8_t> answer = Request(0, {});
    TOvraPayloadReader r(answer);
    // The identity field is 16 bytes, of which the first 14 are kept and trimmed. An empty
    // identity yields an empty info with no further fields.
    info.Identity = Trim(r.Text(16, "identity").substr(0, 14));
    if (info.Identity.empty()) return {};
    // The trailing fields form a chain in which each is read only if the previous one was present.
    // An answer that ends after StatusCode leaves StatusText empty and GroupMask and LanguageList
    // unset.
    info.StatusClass = r.OptionalU16();
    if (info.StatusClass) info.StatusCode = r.OptionalU16();
    std::optional<std::string> status;
    if (info.StatusCode) status = r.OptionalCountedText();
    if (status) info.StatusText = *status;
    if (status) info.GroupMask = r.OptionalU32();
    if (info.GroupMask) info.LanguageList = r.OptionalCountedText().value_or("");
    if (texts) {
      // The languages are loaded before FetchTexts, which asks in the handler's LanguageId.
      texts->LoadLanguages(isoCode, info.LanguageList, false);
      std::string st = Trim(info.StatusText);
      // "#12" references text 12. A non-numeric suffix references nothing, yet FetchTexts still
      // runs for the other pending ids.
      if (st.size() > 1 && st[0] == '#') {
        if (int id = StrToIntExDef(st.substr(1), 0); id > 0) AddTextReference(id);
        FetchTexts(*texts);
        info.StatusText = texts->ResolveText(st);
      }
    }
  } catch (const std::exception&) {
    // Every std::exception, including text-fetch failures, yields an empty identity.
    return {};
  }
  return info;
}

std::vector<uint8_t> TOvraTpDistributor::ReadSensorInfo() { return Request(2, {}); }
std::vector<uint8_t> TOvraTpDistributor::ReadSensorValues() { return Request(3, {}); }

// ---------------------------------------------------------------------------
// Configuration groups
// ---------------------------------------------------------------------------

std::vector<TOvraGroupInfo> TOvraTpDistributor::ReadGroupList(TOvraTextHandler& texts) {
  std::vector<uint8_t> answer = Request(16, {});
  if (answer.empty()) Fail("No GroupListData received.");
  TOvraPayloadReader r(answer);
  // The group count sizes the vector. Each group carries its id, name text id and a counted list
  // of section ids.
  std::vector<TOvraGroupInfo> groups(r.U16("group count"));
  for (TOvraGroupInfo& g : groups) {
    g.GroupId = r.U16("group id");
    g.TextId = r.U16("group text id");
    uint16_t n = r.U16("section count");
    for (uint16_t i = 0; i < n; ++i) g.Sections.push_back(r.U16("section id"));
    // Text identifier 0 marks a group without a name, which later gets "".
    if (g.TextId) AddTextReference(g.TextId);
  }
  // All group names are fetched in one batch.
  FetchTexts(texts);
  for (TOvraGroupInfo& g : groups) g.Text = g.TextId ? texts.ResolveText("#" + std::to_string(g.TextId)) : "";
  return groups;
}

std::vector<TOvraSectionContent> TOvraTpDistributor::ReadGroup(uint16_t groupId,
                                                               const std::vector<TOvraGroupInfo>& groups,
                                                               TOvraTextHandler& texts) {
  const TOvraGroupInfo* g = FindGroup(groups, groupId);
  // The group must come from the list ReadGroupList returned, because the request uses that
  // group's section list.
  if (!g) Fail(Format("Sensor has no Group with GroupId %d", {static_cast<int>(groupId)}));
  std::vector<uint8_t> request;
  PutU16(request, static_cast<uint32_t>(g->Sections.size()));
  for (uint16_t s : g->Sections) PutU16(request, s);
  std::vector<uint8_t> answer = Request(11, request);
  if (answer.empty()) Fail("No Sections received.");
  TOvraPayloadReader r(answer);
  // The answer must hold exactly as many sections as were requested.
  if (r.U16("section count") != g->Sections.size()) Fail("Unexpected Section count.");
  std::vector<TOvraSectionContent> sections(g->Sections.size());
  for (TOvraSectionContent& s : sections) {
    s.SectionId = r.U16("section id");
    // Each section carries three blocks, each with a 16-bit length prefix.
    s.Description[0] = r.Bytes(r.U16("text block length"), "text block");
    s.Description[1] = r.Bytes(r.U16("description block length"), "description block");
    s.Data = r.Bytes(r.U16("data block length"), "data block");
    // The text block is a sequence of 16-bit identifiers, and an odd trailing byte is ignored.
    // Bytes 07 00 00 00 2A 01 give ids 7, 0 and 298, and only 7 and 298 are fetched. Zeros stay in
    // TextIds so positions are kept.
    for (size_t i = 0; i + 1 < s.Description[0].size(); i += 2) {
      uint16_t id = static_cast<uint16_t>(s.Description[0][i] | s.Description[0][i + 1] << 8);
      s.TextIds.push_back(id);
      if (id) AddTextReference(id);
    }
  }
  FetchTexts(texts);
  return sections;
}

std::vector<std::string> TOvraTpDistributor::WriteGroup(
    uint16_t groupId, const std::vector<TOvraGroupInfo>& groups,
    const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& sections, TOvraTextHandler& texts) {
  // Only the group's existence is checked; the sections are sent exactly as given.
  if (!FindGroup(groups, groupId)) Fail(Format("Sensor has no Group with GroupId %d", {static_cast<int>(groupId)}));
  std::vector<uint8_t> request;
  // Layout is count, then for each section its id, data length and data.
  PutU16(request, static_cast<uint32_t>(sections.size()));
  for (const auto& [id, data] : sections) {
    PutU16(request, id);
    PutU16(request, static_cast<uint32_t>(data.size()));
    request.insert(request.end(), data.begin(), data.end());
  }
  std::vector<uint8_t> answer = Request(14, request);
  if (answer.empty()) Fail("No Sectiondata transmitted.");
  TOvraPayloadReader r(answer);
  if (r.U16("section count") != sections.size()) Fail("Unexpected SectionCount.");
  std::vector<uint16_t> textIds;
  for (const auto& section : sections) {
    // Answer entries must repeat the sent section ids in the same order, each followed by a text
    // id.
    if (r.U16("section id") != section.first) Fail("Unexpected SectionId.");
    textIds.push_back(r.U16("text id"));
    if (textIds.back()) AddTextReference(textIds.back());
  }
  FetchTexts(texts);
  std::vector<std::string> messages;
  for (uint16_t id : textIds)
    if (id) messages.push_back(texts.ResolveText("#" + std::to_string(id)));
  return messages;
}

std::string TOvraTpDistributor::ReadSectionText(uint16_t sectionId, const std::vector<uint8_t>& data,
                                                TOvraTextHandler& texts) {
  std::vector<uint8_t> request;
  // This is the same message 14 as WriteGroup with a single section. A text id of 0 in the answer
  // gives "".
  PutU16(request, 1);
  PutU16(request, sectionId);
  PutU16(request, static_cast<uint32_t>(data.size()));
  request.insert(request.end(), data.begin(), data.end());
  std::vector<uint8_t> answer = Request(14, request);
  if (answer.empty()) Fail("No Sectiondata received.");
  TOvraPayloadReader r(answer);
  if (r.U16("section count") != 1) Fail("Unexpected SectionCount.");
  if (r.U16("section id") != sectionId) Fail("Unexpected SectionId.");
  return FetchedText(r.U16("text id"), texts);
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

std::vector<TOvraDirectoryEntry> TOvraTpDistributor::ReadDirectory(uint32_t selector) {
  std::vector<uint8_t> request;
  // DirectoryResult decodes the answer.
  PutU32(request, selector);
  return DirectoryResult(Request(4, request));
}

void TOvraTpDistributor::DeleteFiles(const std::vector<uint16_t>& numbers) {
  std::vector<uint8_t> request;
  PutU16(request, static_cast<uint32_t>(numbers.size()));
  for (uint16_t n : numbers) PutU16(request, n);
  // The answer is discarded, so only link failures raise.
  Request(8, request);
}

// The result is the answer's byte count, bounded at 2.
int TOvraTpDistributor::DeleteAllFiles() { return static_cast<int>(Request(29, {}, 2).size()); }

std::vector<uint8_t> TOvraTpDistributor::ReadRecordingHeader(uint16_t fileNumber) {
  std::vector<uint8_t> request;
  PutU16(request, fileNumber);
  // A 0 here asks for the header, and StartDownload sends the same message with 1. ReadConfigFile
  // reuses this request.
  PutU16(request, 0);
  return Request(6, request);
}

void TOvraTpDistributor::StartDownload(uint16_t fileNumber, int expectedSize, int startOffset) {
  std::vector<uint8_t> request;
  PutU16(request, fileNumber);
  PutU16(request, 1);
  // This replaces any earlier callback on the connector and captures this, so the distributor must
  // outlive the request. A result equal to expectedSize delivers AsyncAnswer, and any other count
  // goes to progress.
  FConnector.OnRequestDone = [this, expectedSize](int result) {
    if (result == expectedSize && OnDownloadDone) OnDownloadDone(FConnector.AsyncAnswer());
    else if (OnDownloadProgress) OnDownloadProgress(result);
  };
  // This returns at once; the transfer runs on the connector's worker.
  FConnector.StartRequest(6, std::move(request), expectedSize, startOffset);
}

std::vector<uint8_t> TOvraTpDistributor::ReadConfigFile(uint16_t fileNumber) {
  return ReadRecordingHeader(fileNumber);
}

uint16_t TOvraTpDistributor::WriteConfigFile(const std::string& name, uint32_t dateTime,
                                             const std::vector<uint8_t>& contents) {
  std::vector<uint8_t> request;
  PutU16(request, 0);
  PutU16(request, 2);
  // The name goes in the form FileName32 gives it, followed by size, time and contents.
  PutText(request, FileName32(name));
  PutU32(request, static_cast<uint32_t>(contents.size()));
  PutU32(request, dateTime);
  request.insert(request.end(), contents.begin(), contents.end());
  std::vector<uint8_t> answer = Request(21, request);
  // The answer must be exactly the 2-byte status word.
  if (answer.size() != 2) Fail("No StatusCode received.");
  return static_cast<uint16_t>(answer[0] | answer[1] << 8);
}

std::pair<std::vector<uint8_t>, std::vector<uint8_t>> TOvraTpDistributor::ReadInputValues() {
  std::vector<uint8_t> request;
  PutU16(request, 3);
  std::vector<uint8_t> constellation = Request(9, request);
  // The second request runs only after the first answer and is bounded at 3001 bytes.
  return {constellation, Request(25, {}, 3001)};
}

// ---------------------------------------------------------------------------
// Console, passwords and the small services
// ---------------------------------------------------------------------------

std::string TOvraTpDistributor::ConsoleCommand(const std::string& command, TOvraTextHandler* texts) {
  if (command.size() > static_cast<size_t>(kConsoleMax))
    Fail(Format("Input Consolecommand Length: %d  MaxLength: 200", {static_cast<int>(command.size())}));
  std::vector<uint8_t> answer = Request(17, std::vector<uint8_t>(command.begin(), command.end()), kConsoleMax);
  std::string text = Trim(std::string(answer.begin(), answer.end()));
  // An answer of the form "#id" has its text fetched first. If that fetch fails, a readable
  // message is returned instead of an exception.
  if (texts && text.size() > 1 && text[0] == '#') {
    if (int id = StrToIntExDef(text.substr(1), 0); id > 0) AddTextReference(id);
    try {
      FetchTexts(*texts);
    } catch (const EOvraError&) {
      return Format("Text-Error: %s could not be processed", {text});
    }
  }
  return ConsoleAnswerText(answer, texts);
}

bool TOvraTpDistributor::PasswordCommand(const std::string& command, TOvraTextHandler* texts) {
  // The answer, bounded at 64 bytes, is turned into text and judged by CommandResult.
  std::vector<uint8_t> answer = Request(17, std::vector<uint8_t>(command.begin(), command.end()), 64);
  return CommandResult(ConsoleAnswerText(answer, texts), "");
}

namespace {
void CheckPassword(const std::string& password) {
  // This raises EOvraError directly, because the function is not a member and cannot use Fail.
  if (password.size() > static_cast<size_t>(kPasswordMax))
    throw EOvraError(Format("Input Password Length: %d  MaxLength: 32",
                            {static_cast<int>(password.size())}));
}
} // namespace

bool TOvraTpDistributor::Logon(const std::string& password, TOvraTextHandler* texts) {
  // The trimmed password is both checked and sent, separated from the command word by one space,
  // as in "Logon abc".
  CheckPassword(Trim(password));
  return PasswordCommand("Logon " + Trim(password), texts);
}
bool TOvraTpDistributor::Logoff(TOvraTextHandler* texts) { return PasswordCommand("Logoff", texts); }
bool TOvraTpDistributor::ChangePassword(const std::string& oldPassword, const std::string& newPassword,
                                        TOvraTextHandler* texts) {
  CheckPassword(Trim(oldPassword));
  // Both passwords are checked before anything is sent.
  CheckPassword(Trim(newPassword));
  return PasswordCommand("NewPw " + Trim(oldPassword) + " " + Trim(newPassword), texts);
}
bool TOvraTpDistributor::LockPassword(const std::string& password, TOvraTextHandler* texts) {
  CheckPassword(Trim(password));
  return PasswordCommand("Lock " + Trim(password), texts);
}
bool TOvraTpDistributor::FreePassword(const std::string& password, TOvraTextHandler* texts) {
  CheckPassword(Trim(password));
  return PasswordCommand("Free " + Trim(password), texts);
}
bool TOvraTpDistributor::PasswordIsFree(TOvraTextHandler* texts) {
  // The console word "PwState", with the answer judged by PasswordStateResult.
  std::vector<uint8_t> answer = Request(17, {'P', 'w', 'S', 't', 'a', 't', 'e'}, 64);
  return PasswordStateResult(ConsoleAnswerText(answer, texts), "Unknown Pw-State-Answer.");
}

char TOvraTpDistributor::SetBusAddress(char newAddress) {
  // The address is validated locally before any request is made.
  CheckNewBusAddress(newAddress);
  return BusAddressResult(Request(18, {static_cast<uint8_t>(newAddress)}, 1));
}

// An empty payload reads the address instead of setting it.
char TOvraTpDistributor::GetBusAddress() { return BusAddressResult(Request(18, {}, 1)); }

uint8_t TOvraTpDistributor::SetPassThrough(uint8_t mode, bool continuous, char busAddress) {
  // The top bit carries the continuous flag: mode 3 gives 0x83 when continuous and 0x03 otherwise.
  uint8_t m = static_cast<uint8_t>(continuous ? (mode | 0x80) : (mode & 0x7F));
  std::vector<uint8_t> answer = Request(19, {m, static_cast<uint8_t>(busAddress)}, 2);
  TOvraPayloadReader r(answer);
  return r.U8("pass-through mode");
}

uint8_t TOvraTpDistributor::GetPassThrough() {
  std::vector<uint8_t> answer = Request(19, {}, 2);
  TOvraPayloadReader r(answer);
  return r.U8("pass-through mode");
}

uint16_t TOvraTpDistributor::SendTextMessage(char kind, const std::string& destination, const std::string& text) {
  std::vector<uint8_t> answer = Request(23, TextMessageRequest(kind, destination, text), 2);
  // An answer of any other size gives handle 0 rather than an exception.
  if (answer.size() != 2) return 0;
  return static_cast<uint16_t>(answer[0] | answer[1] << 8);
}

uint8_t TOvraTpDistributor::TextMessageStatus(uint16_t handle) {
  std::vector<uint8_t> request;
  PutU16(request, handle);
  std::vector<uint8_t> answer = Request(24, request, 1);
  TOvraPayloadReader r(answer);
  return r.U8("message status");
}

bool TOvraTpDistributor::SetDateTime(uint32_t time, uint16_t extra) {
  // DateTimeSetResult judges the answer against the time that was sent.
  return DateTimeSetResult(Request(27, DateTimeRequest(time, extra), 255), time);
}

TOvraDeviceTime TOvraTpDistributor::GetDateTime() {
  // An empty payload reads the time, which is 32 bits, optionally followed by a 16-bit extra.
  std::vector<uint8_t> answer = Request(27, {}, 255);
  TOvraPayloadReader r(answer);
  TOvraDeviceTime t;
  t.Time = r.U32("time");
  t.Extra = r.OptionalU16();
  return t;
}

TOvraDeviceProgress TOvraTpDistributor::GetProgress() { return ProgressResult(Request(28, {}, 4)); }

bool TOvraTpDistributor::StopOperation(uint8_t mode) {
  std::vector<uint8_t> answer = Request(28, {mode}, 4);
  // Success means the answer is exactly one zero byte. GetProgress uses the same message 28
  // without a payload.
  return answer.size() == 1 && answer[0] == 0;
}

} // namespace plova
