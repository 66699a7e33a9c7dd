/*
 * Feed splits the workstation's bytes into TP requests and answers each in order. Answer keeps one
 * request's uploaded bytes and its computed answer between packets, keyed by message number. Shape
 * encodes the answer items and applies the bus's TP faults to the packet. Reset drops the stream
 * state and the request, so a new connection starts without leftovers.
 */
#include "RemoteMaster.h"

#include "RemoteMessages.h"

#include <algorithm>

namespace plova::sim {

void TRemoteMaster::Reset() {
  FStream.Reset();
  FNumber = -1;
  FRequest.clear();
  FAnswerReady = false;
}

std::vector<TMasterOutput> TRemoteMaster::Feed(const std::string& bytes) {
  std::vector<TMasterOutput> out;
  for (const TTpRequest& p : FStream.Feed(bytes)) out.push_back(Answer(p));
  return out;
}

TMasterOutput TRemoteMaster::Answer(const TTpRequest& p) {
  const TTpItems& in = p.Items;
  // The first step of a request (or its repetition) starts afresh: it sends
  // request bytes from offset 0, or, without request bytes, asks from the
  // answer's start. A resumed download sends its request with the answer
  // offset it wants, so the requested offset alone does not tell.
  if ((in.O == 0 && (in.R == 0 || in.C > 0)) || in.M != FNumber) {
    FNumber = in.M;
    FRequest.clear();
    FAnswerReady = false;
  }
  // A chunk is appended only when its offset equals the bytes collected so far. A repeated or
  // out-of-order chunk adds nothing, and the reply's R tells the workstation where to continue.
  if (in.O == static_cast<long long>(FRequest.size())) FRequest.insert(FRequest.end(), p.Data.begin(), p.Data.end());
  TTpItems out;
  out.M = in.M;
  out.E = FChunkLimit;
  out.O = in.R;
  out.R = static_cast<long long>(FRequest.size());
  if (static_cast<long long>(FRequest.size()) < in.T) return Shape(out, "");  // more request to come
  // The answer is computed once per request, so every later chunk request serves a slice of the
  // same bytes.
  if (!FAnswerReady) {
    std::optional<std::vector<uint8_t>> answer = RemoteAnswer(FBus, static_cast<int>(in.M), FRequest);
    FAnswerKnown = answer.has_value();
    FAnswer = answer.value_or(std::vector<uint8_t>{});
    FAnswerReady = true;
  }
  // The error flag A=1 is sent with no data when the message is unknown or the requested offset
  // lies past the answer's end.
  if (!FAnswerKnown || in.R > static_cast<long long>(FAnswer.size())) {
    out.A = 1;
    out.O = 0;
    return Shape(out, "");
  }
  // A chunk is the smaller of the workstation's E and our limit, clipped to what remains. For
  // example, with E 500, limit 2000, an answer of 1200 bytes and R 1000, C becomes min(500, 200) =
  // 200.
  long long limit = in.E > 0 ? std::min<long long>(in.E, FChunkLimit) : FChunkLimit;
  out.T = static_cast<long long>(FAnswer.size());
  out.C = std::min<long long>(limit, out.T - in.R);
  return Shape(out, std::string(FAnswer.begin() + in.R, FAnswer.begin() + in.R + out.C));
}

TMasterOutput TRemoteMaster::Shape(TTpItems items, const std::string& data) {
  TTpFaultSet& f = FBus.TpFaults();
  // One answer count decides, for each fault kind, whether this packet is struck, so several
  // faults can hit the same packet.
  const int n = f.NextAnswer();
  TMasterOutput out;
  out.DelayMs = f.DelayMs();
  if (f.Strikes(TTpFaultKind::Number, n)) ++items.M;
  if (f.Strikes(TTpFaultKind::Offset, n)) {
    ++items.O;
    // T is raised so the shifted chunk still appears to fit inside the announced total.
    items.T = std::max(items.T, items.O + items.C);
  }
  std::string packet = EncodeTp(items, data);
  if (f.Strikes(TTpFaultKind::Crc, n)) {
    char& last = packet[packet.size() - 3];
    last = last == '0' ? '1' : '0';
  }
  if (f.Strikes(TTpFaultKind::Illegal, n)) packet.insert(packet.find(':') + 1, "!");
  if (f.Strikes(TTpFaultKind::Long, n)) {
    std::string covered = "v1t3m" + std::to_string(items.M) + "o" + std::to_string(items.O) + "c3:" +
                          std::string(15004, 'A');
    packet = "[" + covered + "]" + TpCrc(covered) + "#\n";
  }
  if (f.Strikes(TTpFaultKind::Close, n)) {
    // Half a packet, then the connection ends, as a line cut mid-transfer would leave it.
    packet.resize(packet.size() / 2);
    out.CloseAfter = true;
  }
  if (f.Strikes(TTpFaultKind::NoCarrier, n)) {
    packet.resize(packet.size() / 2);
    packet += "\r\nNO CARRIER\r\n";
    out.CarrierLost = true;
  }
  out.Bytes = packet;
  return out;
}

} // namespace plova::sim
