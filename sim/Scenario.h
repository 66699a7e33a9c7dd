#pragma once
// The devices one simulator run serves: identity, bus address, channels,
// live values and stored files. Read from a JSON scenario file or taken
// from the built-in default.

#include <cstdint>
#include <string>
#include <vector>

namespace plova::sim {

struct TChannelDescription {
  std::string Name;      // at most 10 characters
  std::string Unit;      // at most 8 characters
  int Decimals = 0;      // 0 ... 8
  int DataSize = 2;      // 1, 2 or 4 bytes
  int32_t Low = 0;       // range ends as fixed values (value × 10^decimals)
  int32_t High = 1000;
  int32_t Value = 0;     // the live value, same scaling
};

struct TStoredFile {
  uint16_t Number = 0;   // the device's handle of the file
  uint16_t Kind = 1;     // 1 recording, 2 configuration file
  std::string Name;      // at most 32 characters
  uint32_t Value = 0;    // recording or configuration number
  uint32_t Date = 0;     // seconds since 01.01.2000
  std::vector<uint8_t> Header;  // served after open mode 0
  std::vector<uint8_t> Data;    // served after open mode 1
};

struct TDeviceDescription {
  char Address = '+';
  std::string Identity;  // 14 printable characters (shorter ones are blank-padded)
  uint8_t DeviceClass = 2;
  uint8_t ClassT = 0, ClassV = 0, ClassE = 0;
  int32_t PartNumber = 0;
  int32_t SerialNumber = 0;
  std::string SerialPrefix;  // at most 4 characters
  uint8_t FunctionCode = 0;
  uint8_t FeatureA = 0;
  uint8_t FeatureB = 0;
  std::vector<TChannelDescription> Channels;
  std::vector<TStoredFile> Files;
};

struct TScenario {
  std::vector<TDeviceDescription> Devices;
};

// Reads a scenario file; a malformed one raises std::runtime_error whose
// message names the file and the line.
TScenario LoadScenarioFile(const std::string& path);
TScenario ParseScenario(const std::string& text);

// One device on "+" with three channels and a few stored recordings.
TScenario DefaultScenario();

// The text of --help-scenario.
const char* ScenarioHelpText();

// The generated contents of files: "counter" fill and recordings made from a
// device's channels. Tests outside the simulator rebuild the same bytes from
// the rules written in the help text.
std::vector<uint8_t> CounterFill(size_t size);
void MakeRecording(const TDeviceDescription& device, uint32_t records, TStoredFile& file);

} // namespace plova::sim
