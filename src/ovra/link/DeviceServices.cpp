/*
 * Sends numbered service messages to one device and decodes the answers. Most methods build a
 * request, pass it through Exchange with a message number and an answer limit, and hand the
 * trimmed answer to a decoding helper from the service-forms header. Console commands go out as
 * message 17 and their answer text is converted with the optional text handler. GetBusAddress and
 * GetPassThrough use the connector's ExchangeExact instead, and SetBusMaster addresses '-' rather
 * than the device.
 */
#include "ovra/link/DeviceServices.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "ovra/link/TextHandler.h"
#include "ovra/link/V24Connector.h"

namespace plova {

namespace {

// Copies the characters byte for byte.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

} // namespace

std::vector<uint8_t> TOvraDeviceServices::Exchange(uint8_t number, const std::vector<uint8_t>& request,
                                                   int maxAnswer) {
  // The buffer takes a full frame plus one byte. A negative count from the connector yields an
  // empty answer, otherwise the answer is cut to the count returned.
  std::vector<uint8_t> answer(TOvraV24Connector::kMaxFrameData + 1);
  int n = FConnector.Exchange(FAddress, number, maxAnswer, answer.data(), static_cast<int>(request.size()),
                              request.data());
  answer.resize(static_cast<size_t>(std::max(n, 0)));
  return answer;
}

std::string TOvraDeviceServices::ConsoleCommand(const std::string& command) {
  // Checked before sending; the exception text carries the actual length.
  if (command.size() > static_cast<size_t>(kConsoleMax))
    throw EOvraError(Format("Input Consolecommand Length: %d  MaxLength: 200", {static_cast<int>(command.size())}));
  return ConsoleAnswerText(Exchange(17, Bytes(command), kConsoleMax), FTexts);
}

bool TOvraDeviceServices::PasswordCommand(const std::string& command) {
  return CommandResult(ConsoleCommand(command), "");
}

// Passwords are passed through Trim and joined to the keyword with a single blank.
bool TOvraDeviceServices::Logon(const std::string& password) { return PasswordCommand("Logon " + Trim(password)); }
bool TOvraDeviceServices::Logoff() { return PasswordCommand("Logoff"); }
bool TOvraDeviceServices::ChangePassword(const std::string& oldPassword, const std::string& newPassword) {
  return PasswordCommand("NewPw " + Trim(oldPassword) + " " + Trim(newPassword));
}
bool TOvraDeviceServices::LockPassword(const std::string& password) { return PasswordCommand("Lock " + Trim(password)); }
bool TOvraDeviceServices::FreePassword(const std::string& password) { return PasswordCommand("Free " + Trim(password)); }
bool TOvraDeviceServices::PasswordIsFree() { return PasswordStateResult(ConsoleCommand("PwState"), ""); }

char TOvraDeviceServices::SetBusAddress(char newAddress) {
  // The new address is checked before the message goes out.
  CheckNewBusAddress(newAddress);
  return BusAddressResult(Exchange(18, {static_cast<uint8_t>(newAddress)}, 1));
}

char TOvraDeviceServices::GetBusAddress() {
  uint8_t b = 0;
  FConnector.ExchangeExact(FAddress, 18, 1, &b);
  return BusAddressResult({b});
}

uint8_t TOvraDeviceServices::SetPassThrough(uint8_t mode, bool continuous) {
  // Bit 7 carries the continuous flag. Example: mode 0x03 continuous sends 0x83, and 0x83 not
  // continuous sends 0x03.
  uint8_t m = static_cast<uint8_t>(continuous ? (mode | 0x80) : (mode & 0x7F));
  std::vector<uint8_t> a = Exchange(19, {m}, 1);
  if (a.size() != 1) throw EOvraError("Illegal PassThrough answer");
  return a[0];
}

uint8_t TOvraDeviceServices::GetPassThrough() {
  uint8_t b = 0;
  FConnector.ExchangeExact(FAddress, 19, 1, &b);
  return b;
}

void TOvraDeviceServices::SetBusMaster(bool on) {
  const uint8_t b = on ? 1 : 0;
  // Sent to '-' as the bus master's address, not to FAddress.
  FConnector.ExchangeStatus('-', 22, 1, &b);
}

uint16_t TOvraDeviceServices::SendTextMessage(char kind, const std::string& destination, const std::string& text) {
  std::vector<uint8_t> a = Exchange(23, TextMessageRequest(kind, destination, text), 2);
  // A wrong-size answer gives handle 0 instead of an exception. The handle is little-endian: bytes
  // 0x34, 0x12 give 0x1234.
  if (a.size() != 2) return 0;
  return static_cast<uint16_t>(a[0] | a[1] << 8);
}

uint8_t TOvraDeviceServices::TextMessageStatus(uint16_t handle) {
  // The handle goes back low byte first, matching how SendTextMessage read it.
  std::vector<uint8_t> a = Exchange(24, {static_cast<uint8_t>(handle), static_cast<uint8_t>(handle >> 8)}, 1);
  if (a.size() != 1) throw EOvraError("Illegal TextMessageStatus answer");
  return a[0];
}

bool TOvraDeviceServices::SetDateTime(uint32_t time, uint16_t extra) {
  return DateTimeSetResult(Exchange(27, DateTimeRequest(time, extra), 6), time);
}

// Message 27 with an empty request reads the time, while SetDateTime sends one with a request.
TOvraDeviceTime TOvraDeviceServices::GetDateTime() { return DateTimeResult(Exchange(27, {}, 6)); }

TOvraDeviceProgress TOvraDeviceServices::GetProgress() { return ProgressResult(Exchange(28, {}, 4)); }

bool TOvraDeviceServices::StopOperation(uint8_t mode) {
  std::vector<uint8_t> a = Exchange(28, {mode}, 1);
  // True only for a one-byte answer of 0. Message 28 with an empty request reads the progress
  // instead.
  return a.size() == 1 && a[0] == 0;
}

} // namespace plova
