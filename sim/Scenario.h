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
  bool Active = true;    // bit of the channel-active mask
  bool HasMin = false;   // the live values carry a minimum (value coding word 2)
  bool HasMax = false;   // ... and a maximum (value coding word 3)
  int32_t Min = 0;       // the collected minimum and maximum, same scaling
  int32_t Max = 0;
  int16_t Digit1 = 0;    // digit codes: raw values that map onto low and high
  int16_t Digit2 = 0;
};

// A measuring range of a range device (class 1).
struct TRangeDescription {
  int32_t Low = 0;
  int32_t High = 1000;
  std::string Unit;      // at most 7 characters
  int Decimals = 0;
};

// A sensor a monitoring unit expects at one of its inputs.
struct TConstellationSensor {
  uint8_t Kind = 1;
  std::string Name;          // at most 16 characters
  std::string Designation;   // at most 8 characters
  std::vector<TChannelDescription> Channels;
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
  // The feature list of message 15, line by line as the device sends them
  // (a line ending in a backslash continues on the next).
  std::vector<std::string> FeatureLines;
  // The state of message 1.
  uint8_t StateClass = 0;
  int16_t StateCode = 0;
  std::string StateText = "Device ready";
  uint32_t StateMask = 0;
  // Range devices (class 1).
  uint16_t Calibration1 = 0, Calibration2 = 0;
  uint32_t CalibrationDate = 0, RecalibrationDate = 0;
  uint8_t StandardRange = 0;
  std::vector<uint16_t> Linearisation;  // number and up to 7 values
  std::vector<TRangeDescription> Ranges;
  // The sensor constellation of message 9 (monitoring units).
  std::vector<TConstellationSensor> Constellation;
  uint8_t DigitalInputs = 0;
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
// How a recording's records are laid out: time-stamp mode 0, 1 or 2 (2: the
// first channel carries sub-times), a 16-bit state word, and minimum and
// maximum after each value.
struct TRecordingLayout {
  int TimeStamps = 1;
  bool States = false;
  bool MinMax = false;
};
void MakeRecording(const TDeviceDescription& device, uint32_t records, TStoredFile& file,
                   const TRecordingLayout& layout = {});

} // namespace plova::sim
