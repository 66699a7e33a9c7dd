/*
 * Serves a Unix stream socket whose clients send one JSON command per line and get one reply line
 * back; each command changes the shared bus, its fault sets or the front-ends. Start must come
 * before polling. AddPollFds always puts the listening socket first in the poll list, followed by
 * one entry per client in FClients order. HandlePollFds depends on that order: it answers complete
 * lines, drops closed clients and only then accepts a new one. Execute turns any std::exception
 * into an "error: " reply.
 */
#include "ControlServer.h"

#include "FaultSet.h"
#include "Json.h"
#include "TpFaults.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plova::sim {

TControlServer::TControlServer(std::string path, TSimBus& bus,
                               std::vector<std::unique_ptr<TFrontEnd>>& frontEnds)
    : FPath(std::move(path)), FBus(bus), FFrontEnds(frontEnds) {}

TControlServer::~TControlServer() {
  Stop();
}

void TControlServer::Start() {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path also needs room for the terminating NUL, which memcpy copies along; hence >= and not
  // >.
  if (FPath.size() >= sizeof addr.sun_path) throw std::runtime_error("control socket path too long");
  std::memcpy(addr.sun_path, FPath.c_str(), FPath.size() + 1);
  // Non-blocking, so accept4 in the poll handler returns at once instead of waiting when no
  // connection is pending.
  FListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (FListen < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  unlink(FPath.c_str());  // a socket left behind by a killed run
  if (bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(FListen, 4) != 0) {
    std::string why = std::strerror(errno);
    close(FListen);
    FListen = -1;
    throw std::runtime_error("cannot listen on " + FPath + ": " + why);
  }
}

void TControlServer::Stop() {
  // The destructor also calls Stop, so it must cope with a server that never started. In that case
  // FListen is still -1 and nothing is unlinked.
  for (TClient& c : FClients) close(c.Fd);
  FClients.clear();
  if (FListen >= 0) {
    close(FListen);
    FListen = -1;
    unlink(FPath.c_str());
  }
}

void TControlServer::AddPollFds(std::vector<pollfd>& fds) {
  fds.push_back({FListen, POLLIN, 0});
  for (const TClient& c : FClients) fds.push_back({c.Fd, POLLIN, 0});
}

void TControlServer::HandlePollFds(const pollfd* fds, size_t count) {
  // Clients first: accepting appends to the list the entries refer to.
  for (size_t i = 1; i < count && i - 1 < FClients.size(); ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    TClient& c = FClients[i - 1];
    char buf[1024];
    ssize_t n = read(c.Fd, buf, sizeof buf);
    // Zero means the client closed. The fd is only marked -1 here and removed after the loop, so
    // indices stay aligned with fds meanwhile.
    if (n <= 0) {
      close(c.Fd);
      c.Fd = -1;
      continue;
    }
    c.In.append(buf, static_cast<size_t>(n));
    size_t nl;
    // Several commands in one read are answered in order. A partial line stays in In until more
    // bytes arrive.
    while ((nl = c.In.find('\n')) != std::string::npos) {
      std::string reply = Execute(c.In.substr(0, nl)) + "\n";
      c.In.erase(0, nl + 1);
      ssize_t w = write(c.Fd, reply.data(), reply.size());
      (void)w;  // a client that went away is noticed at its next read
    }
    // An unfinished line longer than 64 KiB is dropped, so a client without line ends cannot grow
    // In without bound.
    if (c.In.size() > 65536) c.In.clear();
  }
  std::erase_if(FClients, [](const TClient& c) { return c.Fd < 0; });
  if (count > 0 && (fds[0].revents & POLLIN)) {
    // A client accepted here gets its poll entry only at the next AddPollFds call.
    int fd = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) FClients.push_back({fd, {}});
  }
}

std::string TControlServer::Execute(const std::string& line) {
  try {
    TJsonValue cmd = ParseJson(line);
    const TJsonValue* name = cmd.Find("cmd");
    if (!cmd.IsObject() || !name) return "error: a command is an object with \"cmd\"";
    const std::string& what = name->AsString("cmd");
    if (what == "identity") {
      const TJsonValue* a = cmd.Find("address");
      const TJsonValue* id = cmd.Find("identity");
      if (!id) return "error: identity needs \"identity\"";
      // A missing address defaults to "+". The bus calls take a single character, hence the length
      // check.
      std::string addr = a ? a->AsString("address") : "+";
      const std::string& text = id->AsString("identity");
      if (addr.size() != 1 || text.size() > 14) return "error: bad address or identity";
      return FBus.SwapIdentity(addr[0], text) ? "ok" : "error: no device at " + addr;
    }
    if (what == "channel") {
      const TJsonValue* a = cmd.Find("address");
      const TJsonValue* index = cmd.Find("index");
      const TJsonValue* active = cmd.Find("active");
      if (!index || !active) return "error: channel needs \"index\" and \"active\"";
      std::string addr = a ? a->AsString("address") : "+";
      if (addr.size() != 1) return "error: bad address";
      bool on = active->AsBool("active");
      return FBus.SetChannelActive(addr[0], static_cast<size_t>(index->AsInt("index", 0, 31)), on)
                 ? "ok"
                 : "error: no such device or channel at " + addr;
    }
    if (what == "cut") {
      for (auto& f : FFrontEnds) f->CutLink();
      return "ok";
    }
    if (what == "fault") {
      const TJsonValue* f = cmd.Find("fault");
      if (!f) return "error: fault needs \"fault\"";
      const std::string& word = f->AsString("fault");
      // TP fault words go to the bus's separate TP set. Any other word must parse as a general
      // fault, or ParseFault throws and the reply is an error.
      if (IsTpFaultWord(word)) FBus.TpFaults().Add(ParseTpFault(word));
      else FBus.Faults().Add(ParseFault(word));
      return "ok";
    }
    if (what == "clear") {
      if (const TJsonValue* k = cmd.Find("kind")) {
        // Any TP word clears the whole TP set, while a general kind removes only faults of that
        // kind. The kind text is parsed like a fault, so "checksum:3" is accepted too.
        if (IsTpFaultWord(k->AsString("kind"))) FBus.TpFaults().Clear();
        else FBus.Faults().Clear(ParseFault(k->AsString("kind")).Kind);
      } else {
        FBus.Faults().Clear();
        FBus.TpFaults().Clear();
      }
      return "ok";
    }
    if (what == "nocarrier") {
      bool any = false;
      // any stays on the right of ||, so every front-end is asked even after one has succeeded.
      for (auto& f : FFrontEnds) any = f->DropCarrier() || any;
      return any ? "ok" : "error: no modem";
    }
    if (what == "dial") {
      const TJsonValue* r = cmd.Find("result");
      if (!r) return "error: dial needs \"result\"";
      bool any = false;
      for (auto& f : FFrontEnds) any = f->SetDialResult(r->AsString("result")) || any;
      return any ? "ok" : "error: no modem";
    }
    return "error: unknown command \"" + what + "\"";
  } catch (const std::exception& e) {
    // Bad JSON, wrong value types and bad fault words all end here as one reply line, and the
    // connection stays open.
    return std::string("error: ") + e.what();
  }
}

} // namespace plova::sim
