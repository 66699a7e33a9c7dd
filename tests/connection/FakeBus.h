/*
 * Plays the devices of a scripted bus. TFakeBus::Answer takes one request frame, picks the device
 * by its address byte and, depending on the message number, replies with a frame from MakeFrame or
 * with nothing. Each TFakeDevice holds what one device reports. Once the bus-wide Dead flag is
 * set, every later request goes unanswered; DieOnLogon uses this to simulate a bus lost during a
 * logon.
 */
#pragma once
// A made-up bus of devices on the scripted port: identity, state,
// information memory and feature list, device texts and the password
// commands of the console, enough for the sensor bus and the device window.

#include "ovra/sensor/SensorDevice.h"
#include "ovra/sensor/SensorInfo.h"

#include <map>
#include <string>
#include <vector>

namespace plova::test {

// One device on the made-up bus.
struct TFakeDevice {
  std::string Identity = "OVRA-TH 000001";
  TInfoImage Image;
  bool AnswersIdentity = true;
  bool Locked = false;
  std::string Password = "sim";
  std::vector<std::string> FeatureLines;  // message 15
  TFakeDevice(int serial = 1, uint8_t featureA = 0, uint8_t featureB = 0) {
    // The information image is built from a header of the smart class, the smart block with the
    // two feature bytes, and one channel.
    Image.Header(TOvraSensorInfo::kClassSmart, 4711, serial).Smart(240, featureA, featureB, 1);
    Image.Channel({});
  }
};

class TFakeBus {
public:
  std::map<char, TFakeDevice> Devices;
  bool Dead = false;
  bool DieOnLogon = false;

  TBytes Answer(const TBytes& w) {
    // Requests shorter than six bytes or not starting with 0x02 go unanswered, as do requests to
    // unknown addresses.
    if (Dead || w.size() < 6 || w[0] != 0x02) return {};
    auto it = Devices.find(char(w[2]));
    if (it == Devices.end()) return {};
    TFakeDevice& d = it->second;
    const TBytes data = FrameData(w);
    TBytes a;
    // w[3] is the message number, and each reply carries the same number.
    switch (w[3]) {
      case 0:
        if (!d.AnswersIdentity) return {};
        a = TBytes(d.Identity.begin(), d.Identity.end());
        // The identity is cut or padded with spaces to 14 characters and ends in CR LF; the
        // default identity is exactly 14 characters long.
        a.resize(14, ' ');
        a.push_back('\r');
        a.push_back('\n');
        break;
      case 1:
        a = {0, 0, 0, 'o', 'k', 0, 0, 0, 0, 0};
        break;
      case 2: {
        // The start address is little-endian in the first two data bytes and the length is in the
        // third, or 16 if absent: data {0x10, 0x01} reads 16 bytes from address 272.
        size_t start = size_t(data[0] | data[1] << 8);
        size_t count = data.size() >= 3 ? data[2] : 16;
        a = TBytes(d.Image.Bytes.begin() + long(start), d.Image.Bytes.begin() + long(start + count));
        break;
      }
      case 15:
        if (data.empty()) return {};
        // An index past the feature lines gets only the terminating zero.
        if (data[0] < d.FeatureLines.size()) a = TBytes(d.FeatureLines[data[0]].begin(), d.FeatureLines[data[0]].end());
        a.push_back(0);
        break;
      case 3:
        a = {215, 0};
        break;
      case 10: {
        const std::string s = "0:en:English";
        a = TBytes(s.begin(), s.end());
        a.push_back(0);
        break;
      }
      case 17: {
        const std::string cmd(data.begin(), data.end());
        std::string r = "ERROR";
        // PwState reports the lock, Logon compares the text after "Logon " with the password,
        // Logoff always returns OK, and any other command returns ERROR.
        if (cmd == "PwState") r = d.Locked ? "LOCK" : "FREE";
        if (cmd.rfind("Logon ", 0) == 0) {
          // A dying logon leaves the bus dead for every later request.
          if (DieOnLogon) {
            Dead = true;
            return {};
          }
          r = cmd.substr(6) == d.Password ? "OK" : "ERROR";
        }
        if (cmd == "Logoff") r = "OK";
        a = TBytes(r.begin(), r.end());
        break;
      }
      default:
        return {};
    }
    // Replies go out from address '*'.
    return MakeFrame('*', w[3], a);
  }

};

} // namespace plova::test
