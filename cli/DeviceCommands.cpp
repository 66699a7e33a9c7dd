// "plova-cli device ROUTE identify|live|search": who a device is, what it
// measures right now, and which devices answer on a bus, through the same
// connection object and sensor services the workstation's pages use.
#include "CliCommon.h"
#include "DeviceRecordings.h"
#include "DeviceRoute.h"

#include "base/DataUtils.h"
#include "base/Errors.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "connection/DeviceRoute.h"
#include "ovra/link/TextHandler.h"
#include "ovra/link/V24Connector.h"
#include "ovra/sensor/RemoteSensorReads.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorValues.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace plova::cli {

namespace {

const char* kUsage =
    "usage: plova-cli device ROUTE identify\n"
    "       plova-cli device ROUTE live [--count N] [--interval MS]\n"
    "       plova-cli device ROUTE search [--timeout MS]\n";
const char* kUsageTail =
    "  identify: \"identity: \" and the device's 14 identity characters, then its\n"
    "  information lines as the identification page shows them, name and value\n"
    "  separated by a tab.\n"
    "  live: N readings (default 1) MS milliseconds apart (default 500), one line\n"
    "  each: every channel's value with its decimals, tab-separated. When the\n"
    "  values no longer fit the device's information, the information is read\n"
    "  again (said on stderr) and the reading repeated.\n"
    "  search: one line \"<address> <identity>\" per device that answers: \"+\" (a\n"
    "  device alone on a point-to-point line), then the bus addresses \"a\" to \"z\";\n"
    "  MS is the wait for a silent address (default 600).\n";

struct TAction {
  std::string Name;
  int Count = 1;
  int IntervalMs = 500;
  int SearchTimeoutMs = 600;
};

// One device reached over the route: its information, values and text
// table, read through the connection's device route.
class TDeviceSession {
public:
  TDeviceSession(TOvraConnection& connection, const TCliContext& ctx)
      : FConnection(connection), FRoute(connection.Route()), FCtx(ctx), FAddress(connection.BusAddress()),
        FTextHandler(FRoute.MakeTextHandler(FAddress)), FTexts(DeviceTextsOf(*FTextHandler, ctx.Language)),
        FInfo(FAddress, &FTexts), FValues(FAddress, FInfo) {
    FInfo.SetFormatSettings(ctx.Format);
    FInfo.SetDetailLevel(0);
    FValues.SetFormatSettings(ctx.Format);
  }

  // The 14 identity characters (blank-padded as the device sends them). The
  // texts learn the device's languages where the identity brings them.
  std::string ReadIdentity() {
    auto busy = FConnection.Occupy();
    std::string id = FRoute.ReadIdentity(FAddress, FTextHandler.get(), FCtx.Language);
    if (id.empty()) throw EOvraLinkError("No identity received");
    return id.append(14 - std::min<size_t>(id.size(), 14), ' ');
  }

  void ReadInfo() {
    auto busy = FConnection.Occupy();
    FRoute.ReadSensorInfo(FInfo, FTextHandler.get());
  }

  // Answers the length-mismatch flag.
  bool ReadValues() {
    auto busy = FConnection.Occupy();
    return FRoute.ReadSensorValues(FValues, 0);
  }

  const TOvraSensorInfo& Info() const { return FInfo; }
  const TOvraSensorValues& Values() const { return FValues; }

private:
  TOvraConnection& FConnection;
  IOvraDeviceRoute& FRoute;
  const TCliContext& FCtx;
  char FAddress;
  std::unique_ptr<TOvraTextHandler> FTextHandler;
  TOvraDeviceTexts FTexts;
  TOvraSensorInfo FInfo;
  TOvraSensorValues FValues;
};

// An information line as the identification page shows it: name and value
// in two columns (the first "=" separates them).
std::string PageLine(const std::string& line) {
  std::string out = line;
  size_t eq = out.find('=');
  if (eq != std::string::npos) out[eq] = '\t';
  return out;
}

// The page's separator rows (" = ") space the table; on the command line
// they would be lines without content.
bool IsSeparator(const std::string& line) { return Trim(line) == "=" || Trim(line).empty(); }

void Identify(TOvraConnection& connection, const TCliContext& ctx) {
  TDeviceSession device(connection, ctx);
  std::string identity = device.ReadIdentity();
  device.ReadInfo();
  PrintLine("identity: " + identity);
  for (const std::string& line : device.Info().InfoLines())
    if (!IsSeparator(line)) PrintLine(PageLine(line));
}

void Live(TOvraConnection& connection, const TCliContext& ctx, const TAction& action) {
  TDeviceSession device(connection, ctx);
  device.ReadInfo();
  if (!device.Info().IsSmartDevice()) throw EOvraLinkError("The device delivers no live values");
  for (int reading = 0; reading < action.Count; ++reading) {
    if (reading > 0) std::this_thread::sleep_for(std::chrono::milliseconds(action.IntervalMs));
    // Values that no longer fit the channel table mean the device's
    // information has changed: read it again, then the values once more.
    if (device.ReadValues()) {
      PrintError(GetText(txt::Reloading));
      device.ReadInfo();
      if (device.ReadValues()) throw EOvraLinkError("The live values do not fit the device information");
    }
    std::string line;
    const TOvraSensorValues& v = device.Values();
    for (int i = 0; i < v.ValidChannelCount(); ++i) line += (i ? "\t" : "") + v.ValueText(i);
    PrintLine(line);
    // A script or pipe reading the readings sees each one as it comes.
    std::fflush(stdout);
  }
}

// The information header of one address answers within the search wait.
bool Answers(TOvraV24Connector& serial, char address, int timeoutMs) {
  const uint8_t request[3] = {0, 0, 16};
  uint8_t header[16];
  serial.SetByteTimeout(timeoutMs);
  try {
    serial.Exchange(address, TOvraSensorInfo::kMessageInfo, 16, header, 3, request);
  } catch (const EOvraLinkError&) {
    serial.ResetByteTimeout();
    serial.ClearBuffers();
    return false;
  }
  serial.ResetByteTimeout();
  return true;
}

void Search(TOvraConnection& connection, const TAction& action) {
  auto busy = connection.Occupy();
  if (connection.Route().ServesOneDevice()) {
    // A remote master unit answers for its device alone.
    std::string id = connection.Route().ReadIdentity('+');
    if (!id.empty()) PrintLine("+ " + id.append(14 - std::min<size_t>(id.size(), 14), ' '));
    return;
  }
  TOvraV24Connector& serial = connection.Serial();
  serial.CancelTransmission();
  std::string addresses = "+";
  for (char c = 'a'; c <= 'z'; ++c) addresses += c;
  for (char address : addresses) {
    if (!Answers(serial, address, action.SearchTimeoutMs)) continue;
    PrintLine(std::string(1, address) + " " + serial.ReceiveSensorId(address, false));
  }
  serial.ClearBuffers();
}

int RunDevice(TCliContext& ctx, std::vector<std::string>& args) {
  if (IsRecordingAction(args)) return RunDeviceRecordings(ctx, args);
  TRoute route;
  TAction action;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (ParseRouteOption(args, i, route)) continue;
    if (a == "--count") action.Count = static_cast<int>(ParseNumber(a, OptionValue(args, i), 1, 1000000));
    else if (a == "--interval") action.IntervalMs = static_cast<int>(ParseNumber(a, OptionValue(args, i), 0, 3600000));
    else if (a == "--timeout") action.SearchTimeoutMs = static_cast<int>(ParseNumber(a, OptionValue(args, i), 10, 60000));
    else if ((a == "identify" || a == "live" || a == "search") && action.Name.empty()) action.Name = a;
    else throw EUsageError("unexpected argument \"" + a + "\"");
  }
  CheckRoute(route);
  if (action.Name.empty()) throw EUsageError("expected the action \"identify\", \"live\" or \"search\"");
  TOvraConnection connection;
  OpenRoute(connection, route);
  if (action.Name == "identify") Identify(connection, ctx);
  else if (action.Name == "live") Live(connection, ctx, action);
  else Search(connection, action);
  connection.CloseLink();
  return ExitOk;
}

} // namespace

void RegisterDeviceCommands() {
  CommandGroups().push_back({"device", "identify a device, read its live values, search a bus",
                             std::string(kUsage) + kRecordingUsage + kRouteUsage + kUsageTail + kRecordingUsageTail, RunDevice});
}

} // namespace plova::cli
