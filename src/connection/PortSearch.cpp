#include "connection/PortSearch.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Texts.h"
#include "ovra/link/V24Connector.h"

namespace plova {

namespace {

// The texts were written for numbered ports ("COM%d", "Port %d"); ports
// here are device names, so the name takes the place of the number's
// placeholder (marker: its first occurrence).
std::string WithPortName(std::string text, const std::string& marker) {
  size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), "%s");
  return text;
}

} // namespace

std::vector<int> TOvraPortSearch::RatesFor(const TOvraPortInfo& port) {
  if (port.Usb || port.Extra) return {kFastRate, kStandardRate};
  return {kStandardRate};
}

std::string TOvraPortSearch::ResultLine(const std::string& identity, const std::string& portName, int baudrate) {
  return Format(WithPortName(GetText(txt::PortSearchFound), "COM%d"), {identity, portName, baudrate});
}

std::vector<TOvraFoundDevice> TOvraPortSearch::Run(const std::vector<TOvraPortInfo>& ports) {
  std::vector<TOvraFoundDevice> found;
  for (const TOvraPortInfo& port : ports) {
    for (int rate : RatesFor(port)) {
      if (Aborted && Aborted()) return found;
      if (OnProgress) OnProgress(Format(WithPortName(GetText(txt::PortSearchProgress), "%d"), {port.Name, rate}));
      TOvraV24Connector connector;
      std::string identity;
      try {
        connector.OpenPort(port.Path, rate);
        connector.SetByteTimeout(ByteTimeout);
        identity = connector.ReceiveSensorId('+', false);
      } catch (const EOvraError&) {
        // A port that cannot be opened (in use, gone) has nothing to offer.
      }
      connector.Close();
      if (identity.empty()) continue;
      found.push_back({port.Path, port.Name, rate, identity, ResultLine(identity, port.Name, rate)});
      break;
    }
  }
  return found;
}

} // namespace plova
