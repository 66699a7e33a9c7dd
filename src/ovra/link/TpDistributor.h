#pragma once
// The services of a device behind a remote master unit. Each operation is
// one aggregated message through the master connector: 16-bit counts and
// identifiers, answers that may carry many items at once. Answers are read
// with a bounded reader and decoded into the plain forms of ServiceForms.h,
// the same forms the direct route produces.
//
// Text references met in answers are collected and fetched in batches
// (message 10) into the text handler concerned. Every failure raises
// EOvraError(text); link failures keep the master connector's own text.

#include "ovra/link/ServiceForms.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plova {

class TOvraTpMasterConnector;
class TOvraTextHandler;

class TOvraTpDistributor {
public:
  static constexpr int kAnswerRoom = 1048576;

  explicit TOvraTpDistributor(TOvraTpMasterConnector& connector) : FConnector(connector) {}

  // Any failure gives an empty identity. With texts, the status text's
  // reference is fetched and the language list loaded into the handler
  // (the language isoCode when the device offers it, else its first).
  TOvraIdentityInfo ReadIdentity(TOvraTextHandler* texts = nullptr, const std::string& isoCode = "en");
  // The raw answers of messages 2 and 3 for their parsers.
  std::vector<uint8_t> ReadSensorInfo();
  std::vector<uint8_t> ReadSensorValues();

  std::vector<TOvraGroupInfo> ReadGroupList(TOvraTextHandler& texts);
  std::vector<TOvraSectionContent> ReadGroup(uint16_t groupId, const std::vector<TOvraGroupInfo>& groups,
                                             TOvraTextHandler& texts);
  // Writes the sections' data; answers the device's messages (texts of the
  // non-zero text identifiers), in section order.
  std::vector<std::string> WriteGroup(uint16_t groupId, const std::vector<TOvraGroupInfo>& groups,
                                      const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& sections,
                                      TOvraTextHandler& texts);
  std::string ReadSectionText(uint16_t sectionId, const std::vector<uint8_t>& data, TOvraTextHandler& texts);

  std::vector<TOvraDirectoryEntry> ReadDirectory(uint32_t selector);
  void DeleteFiles(const std::vector<uint16_t>& numbers);
  int DeleteAllFiles();
  std::vector<uint8_t> ReadRecordingHeader(uint16_t fileNumber);
  // Starts the data transfer of a recording on the master connector's
  // worker; OnDownloadDone receives the bytes when all expectedSize came,
  // OnDownloadProgress the count otherwise (an abort gives −2).
  void StartDownload(uint16_t fileNumber, int expectedSize, int startOffset = 0);
  std::function<void(const std::vector<uint8_t>&)> OnDownloadDone;
  std::function<void(int)> OnDownloadProgress;
  std::vector<uint8_t> ReadConfigFile(uint16_t fileNumber);
  // Status word of the device.
  uint16_t WriteConfigFile(const std::string& name, uint32_t dateTime, const std::vector<uint8_t>& contents);
  // Message 9 with 3 (the constellation) and message 25 (the input values).
  std::pair<std::vector<uint8_t>, std::vector<uint8_t>> ReadInputValues();

  std::string ConsoleCommand(const std::string& command, TOvraTextHandler* texts);
  bool Logon(const std::string& password, TOvraTextHandler* texts = nullptr);
  bool Logoff(TOvraTextHandler* texts = nullptr);
  bool ChangePassword(const std::string& oldPassword, const std::string& newPassword, TOvraTextHandler* texts = nullptr);
  bool LockPassword(const std::string& password, TOvraTextHandler* texts = nullptr);
  bool FreePassword(const std::string& password, TOvraTextHandler* texts = nullptr);
  bool PasswordIsFree(TOvraTextHandler* texts = nullptr);

  char SetBusAddress(char newAddress);
  char GetBusAddress();
  uint8_t SetPassThrough(uint8_t mode, bool continuous, char busAddress);
  uint8_t GetPassThrough();
  uint16_t SendTextMessage(char kind, const std::string& destination, const std::string& text);
  uint8_t TextMessageStatus(uint16_t handle);
  bool SetDateTime(uint32_t time, uint16_t extra);
  TOvraDeviceTime GetDateTime();
  TOvraDeviceProgress GetProgress();
  bool StopOperation(uint8_t mode);

  // Text references: collected while decoding, fetched for one handler.
  void AddTextReference(int id) { FPendingTexts.insert(id); }
  void FetchTexts(TOvraTextHandler& texts);
  size_t PendingTextCount() const { return FPendingTexts.size(); }

private:
  std::vector<uint8_t> Request(int number, const std::vector<uint8_t>& request, int maxAnswer = kAnswerRoom);
  bool PasswordCommand(const std::string& command, TOvraTextHandler* texts);
  std::string FetchedText(uint16_t id, TOvraTextHandler& texts);
  [[noreturn]] void Fail(const std::string& text) const;

  TOvraTpMasterConnector& FConnector;
  std::set<int> FPendingTexts;
};

} // namespace plova
