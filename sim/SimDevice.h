#pragma once
// One simulated device: its description and the little state its messages
// keep between requests (the listed file kind, the opened file).

#include "Scenario.h"

#include <cstdint>
#include <vector>

namespace plova::sim {

class TSimDevice {
public:
  explicit TSimDevice(TDeviceDescription description) : FDescription(std::move(description)) {}

  const TDeviceDescription& Description() const { return FDescription; }
  char Address() const { return FDescription.Address; }
  void SetIdentity(const std::string& identity) { FDescription.Identity = identity; }

  // The 16 identity bytes: the identity blank-padded to 14 characters, CR, LF.
  std::vector<uint8_t> IdentityAnswer() const;
  // The information memory (header, device block, channel descriptors).
  std::vector<uint8_t> InfoImage() const;
  // The directory entries of one file kind, 44 bytes each.
  std::vector<uint8_t> Directory(uint16_t kind) const;

  // The object multi-packet reads are served from.
  uint16_t ListedKind() const { return FListedKind; }
  void SetListedKind(uint16_t kind) { FListedKind = kind; }
  // Opens a file for reading; false when the device has no such file.
  bool OpenFile(uint16_t number, uint16_t mode);
  void CloseFile() { FOpen = nullptr; }
  const std::vector<uint8_t>* OpenObject() const { return FOpen; }

private:
  TDeviceDescription FDescription;
  uint16_t FListedKind = 1;
  const std::vector<uint8_t>* FOpen = nullptr;
};

} // namespace plova::sim
