#pragma once
// The device route through a remote master unit (modem or network): each
// service is one aggregated request to the master through the
// distributor, whose answers the sensor objects decode; device texts come
// in batches. The master answers for its one device, whatever bus address
// is asked for. See DeviceRoute.h for what each method answers and raises.

#include "connection/DeviceRoute.h"
#include "ovra/link/ServiceForms.h"

namespace plova {

class TOvraTpDistributor;
class TOvraTpMasterConnector;

class TOvraRemoteRoute final : public IOvraDeviceRoute {
public:
  TOvraRemoteRoute(TOvraTpMasterConnector& master, TOvraTpDistributor& distributor)
      : FMaster(master), FDistributor(distributor) {}

  bool ServesOneDevice() const override { return true; }
  std::unique_ptr<TOvraTextHandler> MakeTextHandler(char address) override;

  int Exchange(char address, uint8_t number, int maxAnswer, uint8_t* answer, int requestSize,
               const uint8_t* request) override;
  void RequestAbort() override;
  bool IsTransferActive() const override;
  void SetProgressHandler(std::function<void(int)> handler) override;
  std::string LastTransferError() const override { return std::string(); }

  std::string ReadIdentity(char address, TOvraTextHandler* texts, const std::string& isoCode) override;
  std::string GreetDevice(char) override { return std::string(); }
  std::string IdentifyDevice(char address, bool readName, TOvraSensorState& state, TOvraTextHandler& texts,
                             const std::string& isoCode) override;
  void ReadState(char address, TOvraSensorState& state, TOvraTextHandler* texts, const std::string& isoCode) override;
  bool IsSameDevice(TOvraSensorInfo& info) override;
  bool BusMasterSwitchedOff(char) const override { return false; }
  void ReactivateBusMaster() override {}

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
  // The identity with the device's state; the distributor answers every
  // failure with an empty identity, which raises EOvraLinkError here.
  TOvraIdentityInfo RequireIdentity(TOvraTextHandler* texts, const std::string& isoCode);

  TOvraTpMasterConnector& FMaster;
  TOvraTpDistributor& FDistributor;
};

} // namespace plova
