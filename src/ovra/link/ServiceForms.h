#pragma once
// The decoded forms of the message services, shared by both routes: the
// direct route (service functions over the serial connector) and the
// remote route (the distributor over the master connector) build and read
// the same payloads, so a later sensor service can take either result.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plova {

class TOvraTextHandler;

// Message 0 on the remote route: the identity with the device's state.
struct TOvraIdentityInfo {
  std::string Identity;            // first 14 characters, trimmed; empty when none
  std::optional<uint16_t> StatusClass;
  std::optional<uint16_t> StatusCode;
  std::string StatusText;          // text references already resolved
  std::optional<uint32_t> GroupMask;
  std::string LanguageList;        // the device's language string
};

// Message 27.
struct TOvraDeviceTime {
  uint32_t Time = 0;               // seconds since 01.01.2000 00:00:00
  std::optional<uint16_t> Extra;
};

// Message 28.
struct TOvraDeviceProgress {
  uint16_t Done = 0;
  uint16_t Total = 0;
};

// Message 16 on the remote route.
struct TOvraGroupInfo {
  uint16_t GroupId = 0;
  uint16_t TextId = 0;
  std::string Text;
  std::vector<uint16_t> Sections;
};

// Message 11 on the remote route: one section of a group.
struct TOvraSectionContent {
  uint16_t SectionId = 0;
  std::vector<uint16_t> TextIds;       // the first block, read as identifiers
  std::vector<uint8_t> Description[2]; // the first two blocks as they came
  std::vector<uint8_t> Data;           // the third block
};

// One 44-byte directory entry (messages 4 and 5).
struct TOvraDirectoryEntry {
  uint16_t Number = 0;
  uint16_t Kind = 0;
  std::string Name;                    // 32 characters, trailing blanks removed
  uint32_t Value = 0;
  uint32_t Date = 0;
};

constexpr int kConsoleMax = 200;
constexpr int kPasswordMax = 32;

// A console answer as text: trimmed, a "#id" reference replaced by the
// device text ("Text-Error: … could not be processed" when that fails).
std::string ConsoleAnswerText(const std::vector<uint8_t>& answer, TOvraTextHandler* texts);
// "OK" → true, "ERROR" → false (any case); anything else raises
// EOvraError(failure).
bool CommandResult(const std::string& answer, const std::string& failure);
// "FREE" → true, "LOCK" → false; anything else raises EOvraError(failure).
bool PasswordStateResult(const std::string& answer, const std::string& failure);

// A new bus address must be "a" … "z".
void CheckNewBusAddress(char address);
char BusAddressResult(const std::vector<uint8_t>& answer);

std::vector<uint8_t> TextMessageRequest(char kind, const std::string& destination, const std::string& text);

std::vector<uint8_t> DateTimeRequest(uint32_t time, uint16_t extra);
TOvraDeviceTime DateTimeResult(const std::vector<uint8_t>& answer);
bool DateTimeSetResult(const std::vector<uint8_t>& answer, uint32_t sent);

TOvraDeviceProgress ProgressResult(const std::vector<uint8_t>& answer);

// A file name field: 32 characters, cut or padded with blanks.
std::string FileName32(const std::string& name);
// Message 20 (create file), 48 bytes: u16 0, u16 kind, the name as
// FileName32, u32 file value, u32 date and time, u32 size.
std::vector<uint8_t> CreateFileRequest(uint16_t kind, const std::string& name, uint32_t value, uint32_t dateTime,
                                       uint32_t size);

std::vector<TOvraDirectoryEntry> DirectoryResult(const std::vector<uint8_t>& answer);

} // namespace plova
