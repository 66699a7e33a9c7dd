/*
 * Connects one workstation line to the simulated bus. Wire bytes pass through the adapter chosen
 * by port type and come out as device bytes. Those are assembled into request frames that the bus
 * handles, and the echoes, acknowledgement and encoded answer go back through the adapter. The
 * callbacks set in the constructor close this loop. A cut reply sets FCut, which blocks all
 * further input until Reset.
 */
#include "DeviceLink.h"

#include "BracketAdapter.h"
#include "I2cAdapter.h"
#include "LawicelAdapter.h"
#include "SpiAdapter.h"

namespace plova::sim {

bool ParsePortType(const std::string& name, TPortType& type) {
  static const std::pair<const char*, TPortType> names[] = {
      {"serial", TPortType::Serial}, {"can", TPortType::Can}, {"can-bracket", TPortType::CanBracket},
      {"i2c", TPortType::I2c},       {"spi", TPortType::Spi}, {"hart", TPortType::Hart},
  };
  for (const auto& [n, t] : names)
    if (name == n) {
      type = t;
      return true;
    }
  return false;
}

namespace {

std::unique_ptr<TLineAdapter> MakeAdapter(const TLinkOptions& o) {
  switch (o.PortType) {
  case TPortType::Can: return std::make_unique<TLawicelAdapter>();
  case TPortType::CanBracket: return std::make_unique<TBracketAdapter>();
  case TPortType::I2c: return std::make_unique<TI2cAdapter>(o.I2cAddress);
  case TPortType::Spi: return std::make_unique<TSpiAdapter>();
  // Serial and HART both use the plain wire adapter; HART differs only in the reader flag and the
  // answer encoding.
  default: return std::make_unique<TWireAdapter>();
  }
}

} // namespace

TDeviceLink::TDeviceLink(TSimBus& bus, const TLinkOptions& options)
    : FBus(bus), FOptions(options), FAdapter(MakeAdapter(options)),
      FReader(options.PortType == TPortType::Hart) {
  FAdapter->OnDeviceBytes = [this](const std::vector<uint8_t>& b) { DeviceBytes(b); };
  FAdapter->OnWire = [this](const std::vector<uint8_t>& b) {
    if (OnWire) OnWire(b);
  };
}

void TDeviceLink::Reset() {
  FReader.Reset();
  FAdapter->Reset();
  FCut = false;
}

void TDeviceLink::FromWire(const uint8_t* bytes, size_t count) {
  if (!FCut) FAdapter->FromWire(bytes, count);
}

void TDeviceLink::DeviceBytes(const std::vector<uint8_t>& bytes) {
  // One timestamp serves every byte delivered in this call.
  const auto now = TRequestReader::TClock::now();
  for (uint8_t b : bytes) {
    // After a cut, the bytes still left in this batch are ignored as well.
    if (FCut) return;
    std::optional<TRequestFrame> frame = FReader.Feed(b, now);
    if (!frame) continue;
    TBusReply reply = FBus.Handle(*frame, FOptions.Echo);
    if (reply.Cut) {
      FCut = true;
      return;
    }
    std::vector<uint8_t> out;
    // The bus decides how many echoes there are. Each is a copy of the request's raw bytes and
    // comes before the acknowledgement and the answer.
    for (int i = 0; i < reply.Echoes; ++i) out.insert(out.end(), frame->Raw.begin(), frame->Raw.end());
    if (reply.Ack) out.push_back(Ack);
    if (reply.AnswerData) {
      std::vector<uint8_t> answer =
          EncodeAnswer(reply.AnswerAddress, reply.AnswerNumber, *reply.AnswerData,
                       FOptions.PortType == TPortType::Hart, reply.Defects);
      out.insert(out.end(), answer.begin(), answer.end());
    }
    // Everything produced for one request reaches the adapter in one call, and a CAN adapter
    // splits it into its own frames.
    if (!out.empty()) FAdapter->FromDevice(out);
  }
}

} // namespace plova::sim
