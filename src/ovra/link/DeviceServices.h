#pragma once
// The service functions of the direct route that belong to no sensor-data
// class: console commands and passwords (message 17), bus address (18),
// pass-through mode (19), bus master off/on (22), text messages (23, 24),
// date and time (27) and device operation progress (28). Each talks to one
// device by its bus address character through the serial connector.

#include "ovra/link/ServiceForms.h"

#include <cstdint>
#include <string>

namespace plova {

class TOvraV24Connector;
class TOvraTextHandler;

class TOvraDeviceServices {
public:
  TOvraDeviceServices(TOvraV24Connector& connector, char address, TOvraTextHandler* texts = nullptr)
      : FConnector(connector), FAddress(address), FTexts(texts) {}

  // At most 200 characters ("Input Consolecommand Length: %d  MaxLength: 200").
  std::string ConsoleCommand(const std::string& command);
  bool Logon(const std::string& password);
  bool Logoff();
  bool ChangePassword(const std::string& oldPassword, const std::string& newPassword);
  bool LockPassword(const std::string& password);
  bool FreePassword(const std::string& password);
  bool PasswordIsFree();

  char SetBusAddress(char newAddress);
  char GetBusAddress();

  uint8_t SetPassThrough(uint8_t mode, bool continuous);
  uint8_t GetPassThrough();

  // Sent to the bus master ("-"): false deactivates it, true reactivates it.
  void SetBusMaster(bool on);

  uint16_t SendTextMessage(char kind, const std::string& destination, const std::string& text);
  uint8_t TextMessageStatus(uint16_t handle);

  bool SetDateTime(uint32_t time, uint16_t extra);
  TOvraDeviceTime GetDateTime();

  TOvraDeviceProgress GetProgress();
  bool StopOperation(uint8_t mode);

private:
  std::vector<uint8_t> Exchange(uint8_t number, const std::vector<uint8_t>& request, int maxAnswer);
  bool PasswordCommand(const std::string& command);

  TOvraV24Connector& FConnector;
  char FAddress;
  TOvraTextHandler* FTexts;
};

} // namespace plova
