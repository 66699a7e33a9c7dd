#pragma once
// The device route over the direct serial line: every service is one or
// more message exchanges through the serial connector with the device at
// its bus address, and multi-packet transfers run on the connector's
// worker. See DeviceRoute.h for what each method answers and raises.

#include "connection/DeviceRoute.h"

namespace plova {

class TOvraV24Connector;

class TOvraDirectRoute final : public IOvraDeviceRoute {
public:
  explicit TOvraDirectRoute(TOvraV24Connector& serial) : FSerial(serial) {}

  bool ServesOneDevice() const override { return false; }
  std::unique_ptr<TOvraTextHandler> MakeTextHandler(char address) override;

  int Exchange(char address, uint8_t number, int maxAnswer, uint8_t* answer, int requestSize,
               const uint8_t* request) override;
  void RequestAbort() override;
  bool IsTransferActive() const override;
  void SetProgressHandler(std::function<void(int)> handler) override;
  std::string LastTransferError() const override;

  std::string ReadIdentity(char address, TOvraTextHandler* texts, const std::string& isoCode) override;
  std::string GreetDevice(char address) override;
  std::string IdentifyDevice(char address, bool readName, TOvraSensorState& state, TOvraTextHandler& texts,
                             const std::string& isoCode) override;
  void ReadState(char address, TOvraSensorState& state, TOvraTextHandler* texts, const std::string& isoCode) override;
  bool IsSameDevice(TOvraSensorInfo& info) override;
  bool BusMasterSwitchedOff(char address) const override;
  void ReactivateBusMaster() override;

  void ReadSensorInfo(TOvraSensorInfo& info, TOvraTextHandler* texts) override;
  bool ReadSensorValues(TOvraSensorValues& values, uint8_t resetRequest) override;
  void ReadInputValues(TOvraInputValues& inputs) override;

  bool PasswordIsFree(char address, TOvraTextHandler* texts) override;
  bool Logon(char address, const std::string& password, TOvraTextHandler* texts) override;
  bool Logoff(char address, TOvraTextHandler* texts) override;
  bool LockPassword(char address, const std::string& password, TOvraTextHandler* texts) override;
  bool FreePassword(char address, const std::string& password, TOvraTextHandler* texts) override;

  void ReadDirectory(TOvraSensorDirectory& directory, uint16_t fileKind) override;
  void ReadRecordingHeader(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index) override;
  void StartDownload(TOvraSensorDirectory& directory, TOvraSensorLog& log, int index, int start,
                     std::function<void(int permille)> progress) override;
  void ReleaseDownload(bool running) override;
  void DeleteFiles(TOvraSensorDirectory& directory, const std::vector<int>& indices,
                   const std::function<bool(int done, int total)>& step) override;
  void DeleteAllFiles(TOvraSensorDirectory& directory) override;

private:
  // Address "-" reaches the devices behind the line's bus master only once
  // the master is quiet.
  void DeactivateBusMaster();

  TOvraV24Connector& FSerial;
};

} // namespace plova
