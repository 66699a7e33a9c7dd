#pragma once
// A scripted remote master on one end of a socket pair: it reads the
// workstation's TP packets with its own small parser and answers each with
// whatever the test's script returns (a good packet, a damaged one, or
// nothing and a closed socket).

#include "base/Base64.h"
#include "base/Crc32.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plova::test {

struct TSeenPacket {
  std::map<char, long long> Items;  // header letters and their numbers
  std::string Data;                 // decoded chunk
  long long Get(char c) const {
    auto it = Items.find(c);
    return it == Items.end() ? 0 : it->second;
  }
};

// A packet as a master sends it; the header text is given as is, so tests
// can put the letters in any order or add odd ones.
inline std::string PacketText(const std::string& header, const std::string& data) {
  std::string covered = header + ":" + (data.empty() ? std::string("A===") : StrToBase64(data));
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Crc32(covered)));
  return "[" + covered + "]" + crc + "#\n";
}

inline std::string Header(long long m, long long t, long long c, long long o, long long r) {
  std::string h;
  auto put = [&](char l, long long v) {
    if (v) h += l + std::to_string(v);
  };
  put('m', m), put('t', t), put('c', c), put('o', o), put('r', r);
  return h + "e2000v1";
}

class TFakeMaster {
public:
  // Answers the n-th packet (0-based) seen; an empty answer closes the link,
  // and so does an answer ending in "<close>" after the bytes before it.
  using TScript = std::function<std::string(const TSeenPacket&, int n)>;

  explicit TFakeMaster(TScript script) : FScript(std::move(script)) {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    FClientFd = sv[0];
    FFd = sv[1];
    FThread = std::thread([this] { Run(); });
  }
  ~TFakeMaster() {
    FStop = true;
    FThread.join();
    if (FFd >= 0) close(FFd);
  }
  // The workstation's end; the connector takes it over.
  int ClientFd() const { return FClientFd; }
  int Packets() const { return FCount.load(); }
  std::vector<TSeenPacket> Seen() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FSeen;
  }

private:
  void Run() {
    std::string in;
    while (!FStop) {
      pollfd p{FFd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      ssize_t n = read(FFd, buf, sizeof buf);
      if (n <= 0) return;
      in.append(buf, static_cast<size_t>(n));
      size_t end;
      while ((end = in.find("#\n")) != std::string::npos) {
        std::string packet = in.substr(0, end);
        in.erase(0, end + 2);
        TSeenPacket seen = Parse(packet);
        {
          std::lock_guard<std::mutex> lock(FMutex);
          FSeen.push_back(seen);
        }
        std::string answer = FScript(seen, FCount++);
        const std::string closing = "<close>";
        bool close_after = answer.size() >= closing.size() &&
                           answer.compare(answer.size() - closing.size(), closing.size(), closing) == 0;
        if (close_after) answer.resize(answer.size() - closing.size());
        if (!answer.empty() && write(FFd, answer.data(), answer.size()) < 0) return;
        if (answer.empty() || close_after) {
          close(FFd);
          FFd = -1;
          return;
        }
      }
    }
  }
  static TSeenPacket Parse(const std::string& packet) {
    TSeenPacket s;
    size_t colon = packet.find(':'), close = packet.find(']');
    std::string header = packet.substr(1, colon - 1);
    for (size_t i = 0; i < header.size();) {
      char l = header[i++];
      size_t j = i;
      while (j < header.size() && isdigit(static_cast<unsigned char>(header[j]))) ++j;
      s.Items[l] = std::stoll(header.substr(i, j - i));
      i = j;
    }
    s.Data = Base64ToStr(packet.substr(colon + 1, close - colon - 1));
    return s;
  }

  TScript FScript;
  int FFd = -1, FClientFd = -1;
  std::atomic<bool> FStop{false};
  std::atomic<int> FCount{0};
  std::mutex FMutex;
  std::vector<TSeenPacket> FSeen;
  std::thread FThread;
};

// A master that collects each request (upload steps get an empty packet)
// and then serves the answer `reply` gives for it in chunks of at most 2000
// bytes from the offset asked for.
inline TFakeMaster::TScript Answering(std::function<std::string(long long m, const std::string& request)> reply) {
  struct TState {
    std::string Request, Answer;
  };
  auto st = std::make_shared<TState>();
  return [reply, st](const TSeenPacket& p, int) {
    long long t = p.Get('t'), o = p.Get('o'), r = p.Get('r'), m = p.Get('m');
    if (o == 0 && r == 0) st->Request.clear();
    if (static_cast<long long>(st->Request.size()) == o && p.Get('c') > 0) st->Request += p.Data;
    long long received = static_cast<long long>(st->Request.size());
    if (received < t) return PacketText(Header(m, 0, 0, r, received), "");
    if (r == 0) st->Answer = reply(m, st->Request);
    long long size = static_cast<long long>(st->Answer.size());
    long long c = std::min<long long>(2000, size - r);
    return PacketText(Header(m, size, c, r, received), st->Answer.substr(static_cast<size_t>(r), static_cast<size_t>(c)));
  };
}

} // namespace plova::test
