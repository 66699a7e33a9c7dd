// ovra-sim: the device side of the Ovra link. Serves the devices of a
// scenario on one or more front-ends until SIGTERM.
#include "ControlServer.h"
#include "DeviceLink.h"
#include "FaultSet.h"
#include "PtyFrontEnd.h"
#include "Scenario.h"
#include "SimBus.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

using namespace plova::sim;

namespace {

const char* Usage =
    "usage: ovra-sim [--scenario FILE] --pty LINK [--line-rate BAUD]\n"
    "                [--port-type serial|can|can-bracket|i2c|spi|hart] [--i2c-address N]\n"
    "                [--echo] [--fault KIND[:MESSAGE[:COUNT]]]... [--control SOCKET]\n"
    "       ovra-sim --help-scenario\n"
    "\n"
    "  --pty LINK        a pseudo-terminal reached through the symbolic link LINK (repeatable)\n"
    "  --line-rate BAUD  pace answers at BAUD (10 bits per byte); default: unpaced\n"
    "  --port-type T     the adapter on the line (default serial; hart needs the preamble)\n"
    "  --i2c-address N   7-bit I2C address of the device (decimal or 0x.., default 0x48)\n"
    "  --echo            the line echoes every request, as a shared line does\n"
    "  --fault F         checksum, number, len-short, len-long, no-etx, echo, double-echo,\n"
    "                    silent, status, cut; MESSAGE limits it to one message number,\n"
    "                    COUNT to that many strikes (cut: packets answered before the cut)\n"
    "  --control SOCKET  a local socket taking one JSON command per line\n"
    "Prints \"ready\" once every front-end listens.\n";

[[noreturn]] void Fail(const std::string& msg) {
  std::fprintf(stderr, "ovra-sim: %s\n", msg.c_str());
  std::exit(2);
}

long Number(const std::string& opt, const char* text, long lo, long hi) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 0);
  if (!*text || *end || errno || v < lo || v > hi) Fail("bad value for " + opt + ": " + text);
  return v;
}

struct TOptions {
  std::string Scenario;
  std::vector<std::string> Ptys;
  int LineRate = 0;
  TLinkOptions Link;
  std::vector<TFault> Faults;
  std::string Control;
};

TOptions ParseArgs(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(Usage, stdout);
      std::exit(0);
    } else if (a == "--help-scenario") {
      std::fputs(ScenarioHelpText(), stdout);
      std::exit(0);
    } else if (a == "--scenario") {
      o.Scenario = value();
    } else if (a == "--pty") {
      o.Ptys.push_back(value());
    } else if (a == "--line-rate") {
      o.LineRate = static_cast<int>(Number(a, value(), 1, 10000000));
    } else if (a == "--port-type") {
      std::string t = value();
      if (!ParsePortType(t, o.Link.PortType)) Fail("unknown port type " + t);
    } else if (a == "--i2c-address") {
      o.Link.I2cAddress = static_cast<int>(Number(a, value(), 0, 127));
    } else if (a == "--echo") {
      o.Link.Echo = true;
    } else if (a == "--fault") {
      try {
        o.Faults.push_back(ParseFault(value()));
      } catch (const std::exception& e) {
        Fail(e.what());
      }
    } else if (a == "--control") {
      o.Control = value();
    } else {
      Fail("unknown argument " + a + "\n" + Usage);
    }
  }
  if (o.Ptys.empty()) Fail(std::string("no front-end given\n") + Usage);
  return o;
}

// SIGTERM and SIGINT arrive as readable data, so shutting down is one more
// event of the loop and never interrupts a half-done write.
int BlockTerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
  int fd = signalfd(-1, &set, SFD_CLOEXEC);
  if (fd < 0) Fail(std::string("signalfd: ") + std::strerror(errno));
  return fd;
}

void Run(int signalFd, const std::vector<TPollable*>& parts) {
  std::vector<pollfd> fds;
  std::vector<size_t> firsts;
  for (;;) {
    fds.clear();
    firsts.clear();
    fds.push_back({signalFd, POLLIN, 0});
    int timeout = -1;
    for (TPollable* p : parts) {
      firsts.push_back(fds.size());
      p->AddPollFds(fds);
      int t = p->TimeoutMs();
      if (t >= 0 && (timeout < 0 || t < timeout)) timeout = t;
    }
    firsts.push_back(fds.size());
    if (poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      Fail(std::string("poll: ") + std::strerror(errno));
    }
    if (fds[0].revents & POLLIN) return;
    for (size_t i = 0; i < parts.size(); ++i)
      parts[i]->HandlePollFds(fds.data() + firsts[i], firsts[i + 1] - firsts[i]);
  }
}

} // namespace

int main(int argc, char** argv) {
  TOptions o = ParseArgs(argc, argv);
  int signalFd = BlockTerminationSignals();
  try {
    TScenario scenario = o.Scenario.empty() ? DefaultScenario() : LoadScenarioFile(o.Scenario);
    TSimBus bus(scenario);
    for (const TFault& f : o.Faults) bus.Faults().Add(f);

    std::vector<std::unique_ptr<TFrontEnd>> frontEnds;
    for (const std::string& link : o.Ptys)
      frontEnds.push_back(std::make_unique<TPtyFrontEnd>(link, bus, o.Link, o.LineRate));
    std::unique_ptr<TControlServer> control;
    if (!o.Control.empty()) control = std::make_unique<TControlServer>(o.Control, bus, frontEnds);

    std::vector<TPollable*> parts;
    for (auto& f : frontEnds) {
      f->Start();
      parts.push_back(f.get());
    }
    if (control) {
      control->Start();
      parts.push_back(control.get());
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);

    Run(signalFd, parts);

    for (auto& f : frontEnds) f->Stop();
    if (control) control->Stop();
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  close(signalFd);
  return 0;
}
