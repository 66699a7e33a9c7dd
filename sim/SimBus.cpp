#include "SimBus.h"

#include "MessageTable.h"

namespace plova::sim {

TSimBus::TSimBus(const TScenario& scenario) {
  for (const TDeviceDescription& d : scenario.Devices) FDevices.emplace_back(d);
}

bool TSimBus::SetChannelActive(char address, size_t channel, bool active) {
  for (TSimDevice& d : FDevices)
    if (d.Address() == address) return d.SetChannelActive(channel, active);
  return false;
}

bool TSimBus::SwapIdentity(char address, const std::string& identity) {
  for (TSimDevice& d : FDevices) {
    if (d.Address() != address) continue;
    d.SetIdentity(identity);
    return true;
  }
  return false;
}

TSimDevice* TSimBus::Target(char address) {
  if (address == 'S' || address == 'R') {
    // The framing modes address whoever is on the line: the single device,
    // or the first one of a bus.
    return FDevices.empty() ? nullptr : &FDevices.front();
  }
  if (address == '#') return FDevices.size() == 1 ? &FDevices.front() : nullptr;
  // "+" reaches the single device of a point-to-point line whatever bus
  // address it has been given since.
  if (address == '+' && FDevices.size() == 1) return &FDevices.front();
  for (TSimDevice& d : FDevices)
    if (d.Address() == address) return &d;
  return nullptr;
}

TBusReply TSimBus::Handle(const TRequestFrame& frame, bool lineEchoes) {
  TBusReply reply;
  const TMessage* message = FindMessage(frame.Number);
  const bool multi = message && message->MultiPacket;
  const int nr = frame.Number;

  reply.Echoes = lineEchoes ? 1 : 0;
  if (FFaults.Strikes(TFaultKind::DoubleEcho, nr, multi)) reply.Echoes = 2;
  else if (FFaults.Strikes(TFaultKind::Echo, nr, multi)) ++reply.Echoes;

  // A device ignores a request whose checksum is wrong: the workstation then
  // waits in vain, as it would on a real line.
  if (!frame.ChecksumOk) return reply;
  TSimDevice* device = Target(frame.Address);
  if (!device) return reply;

  TDeviceRequest request;
  request.Address = frame.Address;
  request.Number = frame.Number;
  request.Data = frame.Data;
  request.FramingMode = frame.Address == 'S' || frame.Address == 'R';
  reply.Ack = request.FramingMode;
  reply.AnswerAddress = frame.Address == 'S' ? 'C' : frame.Address == 'R' ? 'S' : '*';
  reply.AnswerNumber = frame.Number;

  if (FFaults.CutsNow(nr, multi)) {
    reply.Cut = true;
    return reply;
  }
  if (!message || FFaults.Strikes(TFaultKind::Silent, nr, multi)) return reply;
  reply.AnswerData = message->Answer(*device, request);
  if (!reply.AnswerData) return reply;

  if (multi && FFaults.Strikes(TFaultKind::Status, nr, multi)) {
    // The device gives up on the object: one error byte, then the file is closed.
    reply.AnswerData = std::vector<uint8_t>{0xEE};
    device->CloseFile();
  }
  ApplyDataFaults(nr, multi, *reply.AnswerData);
  reply.Defects.BadChecksum = FFaults.Strikes(TFaultKind::Checksum, nr, multi);
  reply.Defects.WrongNumber = FFaults.Strikes(TFaultKind::Number, nr, multi);
  reply.Defects.LenShort = FFaults.Strikes(TFaultKind::LenShort, nr, multi);
  reply.Defects.LenLong = FFaults.Strikes(TFaultKind::LenLong, nr, multi);
  reply.Defects.NoEtx = FFaults.Strikes(TFaultKind::NoEtx, nr, multi);
  return reply;
}

void TSimBus::ApplyDataFaults(int number, bool multiPacket, std::vector<uint8_t>& data) {
  if (FFaults.Strikes(TFaultKind::DataLong, number, multiPacket)) data.push_back(0);
  if (FFaults.Strikes(TFaultKind::DataShort, number, multiPacket) && !data.empty()) data.pop_back();
}

} // namespace plova::sim
