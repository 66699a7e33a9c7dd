// ovra-sim: the device side of the Ovra link. Serves the devices of a
// scenario on one or more front-ends until SIGTERM.
#include "ControlServer.h"
#include "DeviceLink.h"
#include "FaultSet.h"
#include "ModemFrontEnd.h"
#include "PtyFrontEnd.h"
#include "Scenario.h"
#include "SimBus.h"
#include "TcpFrontEnd.h"
#include "TpFaults.h"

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

// Printed for --help and appended to the messages for an unknown argument and for a command line
// without any front-end.
const char* Usage =
    "usage: ovra-sim [--scenario FILE] [--pty LINK] [--tcp PORT] [--tp-pty LINK] [--modem LINK]\n"
    "                [--line-rate BAUD]\n"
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
    "                    silent, status, cut, data-long, data-short (a correctly framed\n"
    "                    answer with one data byte more or less, also through the remote\n"
    "                    master); MESSAGE limits it to one message number,\n"
    "                    COUNT to that many strikes (cut: packets answered before the cut)\n"
    "                    tp-crc, tp-offset, tp-number, tp-illegal, tp-long, tp-close,\n"
    "                    tp-nocarrier[:N[:COUNT]] strike the remote master's answer packets\n"
    "                    N … N+COUNT-1 (from 1, default 1:1); tp-delay:MS delays every answer\n"
    "  --control SOCKET  a local socket taking one JSON command per line: identity\n"
    "                    (swap a device), channel (switch a channel on or off), cut,\n"
    "                    fault, clear, nocarrier, dial\n"
    "\n"
    "Remote master unit (answers for the first device of the scenario):\n"
    "  --tcp PORT        on 127.0.0.1:PORT; 0 takes a free port, printed as \"tcp PORT\"\n"
    "  --tp-pty LINK     on a pseudo-terminal that carries TP directly\n"
    "  --modem LINK      behind a Hayes modem on a pseudo-terminal\n"
    "  --modem-type T    gsm (default) or landline\n"
    "  --modem-echo E    on (default) or off\n"
    "  --sim-pin PIN     the SIM card wants this PIN (default: none)\n"
    "  --registration N  +CREG status: 1 home (default), 5 roaming, 0/2/3 not registered\n"
    "  --dial-result R   CONNECT (default), BUSY, NO CARRIER, NO DIALTONE, NO ANSWER, ERROR, silent\n"
    "  --tp-chunk N      largest answer chunk of the master (default 2000)\n"
    "Prints \"ready\" once every front-end listens.\n";

// Every failure the program reports ends here: bad arguments, exceptions from setting up or
// running the front-ends, and a failing poll or signalfd. All of them exit with status 2, which a
// caller can tell apart from the 0 of --help and of a shutdown by signal.
[[noreturn]] void Fail(const std::string& msg) {
  std::fprintf(stderr, "ovra-sim: %s\n", msg.c_str());
  std::exit(2);
}

// strtol with base 0 takes decimal, "0x" hex and leading-zero octal text. Empty text, trailing
// characters, overflow (errno, cleared first because strtol only sets it on error) and values
// outside [lo, hi] all fail. For example, "0x48" for --i2c-address gives 72, inside 0..127, while
// "48k" fails because end stops at the 'k'.
long Number(const std::string& opt, const char* text, long lo, long hi) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 0);
  if (!*text || *end || errno || v < lo || v > hi) Fail("bad value for " + opt + ": " + text);
  return v;
}

// Repeatable options (--pty, --tcp, --tp-pty, --modem, --fault) append to their vectors; every
// other option keeps the last value given. Link and LineRate go to the pseudo-terminal front-ends;
// Modem goes to the modem front-ends, and its ChunkLimit also goes to the TCP ones.
struct TOptions {
  std::string Scenario;
  std::vector<std::string> Ptys;
  int LineRate = 0;
  TLinkOptions Link;
  std::vector<TFault> Faults;
  std::vector<TTpFault> TpFaults;
  std::string Control;
  std::vector<int> TcpPorts;
  std::vector<std::string> TpPtys;
  std::vector<std::string> Modems;
  TModemOptions Modem;
};

TOptions ParseArgs(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Consumes the next argument by advancing i, so the loop does not look at it again. An option
    // that ends the command line fails instead of reading past argv.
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
        std::string f = value();
        // One --fault option serves both fault sets. Words that IsTpFaultWord accepts go to the
        // remote master's faults, and every other word goes to the line faults. An exception from
        // either parser becomes a Fail with its message.
        if (IsTpFaultWord(f)) o.TpFaults.push_back(ParseTpFault(f));
        else o.Faults.push_back(ParseFault(f));
      } catch (const std::exception& e) {
        Fail(e.what());
      }
    } else if (a == "--control") {
      o.Control = value();
    } else if (a == "--tcp") {
      o.TcpPorts.push_back(static_cast<int>(Number(a, value(), 0, 65535)));
    } else if (a == "--tp-pty") {
      o.TpPtys.push_back(value());
    } else if (a == "--modem") {
      o.Modems.push_back(value());
    } else if (a == "--modem-type") {
      std::string t = value();
      if (t != "gsm" && t != "landline") Fail("unknown modem type " + t);
      o.Modem.Gsm = t == "gsm";
    } else if (a == "--modem-echo") {
      std::string t = value();
      if (t != "on" && t != "off") Fail("--modem-echo takes on or off");
      o.Modem.Echo = t == "on";
    } else if (a == "--sim-pin") {
      o.Modem.Pin = value();
    } else if (a == "--registration") {
      o.Modem.Registration = static_cast<int>(Number(a, value(), 0, 5));
    } else if (a == "--dial-result") {
      o.Modem.DialResult = value();
    } else if (a == "--tp-chunk") {
      o.Modem.ChunkLimit = static_cast<int>(Number(a, value(), 1, 11250));
    } else {
      Fail("unknown argument " + a + "\n" + Usage);
    }
  }
  // At least one front-end is required, while the scenario is optional: main falls back to
  // DefaultScenario when --scenario is absent.
  if (o.Ptys.empty() && o.TcpPorts.empty() && o.TpPtys.empty() && o.Modems.empty()) Fail(std::string("no front-end given\n") + Usage);
  return o;
}

// SIGTERM and SIGINT arrive as readable data, so shutting down is one more
// event of the loop and never interrupts a half-done write.
int BlockTerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // The signals must be blocked before signalfd is created. Otherwise they keep their default
  // action and end the process instead of queuing as readable data on the descriptor.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  // With SIGPIPE ignored, writing to a peer that has gone returns an error to the front-end
  // instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  int fd = signalfd(-1, &set, SFD_CLOEXEC);
  if (fd < 0) Fail(std::string("signalfd: ") + std::strerror(errno));
  return fd;
}

// The pollfd list is rebuilt every round, so a part can add or drop descriptors between rounds.
// firsts[i] is where part i's entries begin, and a closing sentinel gives each part the range
// [firsts[i], firsts[i+1]). Example: the signal fd takes index 0, part A adds 2 entries and part B
// adds 1, so firsts is {1, 3, 4} and B handles 1 entry from fds+3. The timeout is the smallest
// non-negative TimeoutMs of any part, or -1 (wait without limit) when no part asks for one.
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
      // An interrupted poll starts the round again with a freshly built list.
      if (errno == EINTR) continue;
      Fail(std::string("poll: ") + std::strerror(errno));
    }
    // A pending termination signal ends the loop at once. The signal is not read, and descriptors
    // that became ready in the same round are not handled.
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
    // The faults are added to the bus before any front-end exists, so the very first answer
    // already sees them.
    TScenario scenario = o.Scenario.empty() ? DefaultScenario() : LoadScenarioFile(o.Scenario);
    TSimBus bus(scenario);
    for (const TFault& f : o.Faults) bus.Faults().Add(f);
    for (const TTpFault& f : o.TpFaults) bus.TpFaults().Add(f);

    std::vector<std::unique_ptr<TFrontEnd>> frontEnds;
    for (const std::string& link : o.Ptys)
      frontEnds.push_back(std::make_unique<TPtyFrontEnd>(link, bus, o.Link, o.LineRate));
    // Plain pointers to the TCP front-ends, owned by frontEnds, so that their ports can be printed
    // once every front-end has started.
    std::vector<TTcpFrontEnd*> tcps;
    for (int port : o.TcpPorts) {
      auto tcp = std::make_unique<TTcpFrontEnd>(port, bus, o.Modem.ChunkLimit);
      tcps.push_back(tcp.get());
      frontEnds.push_back(std::move(tcp));
    }
    for (const std::string& link : o.TpPtys) {
      // --tp-pty uses the same modem front-end with a copy of the modem options whose Emulate is
      // false, so TP runs on the line directly.
      TModemOptions direct = o.Modem;
      direct.Emulate = false;
      frontEnds.push_back(std::make_unique<TModemFrontEnd>(link, bus, direct));
    }
    for (const std::string& link : o.Modems) frontEnds.push_back(std::make_unique<TModemFrontEnd>(link, bus, o.Modem));
    std::unique_ptr<TControlServer> control;
    // The control server is created only after frontEnds is complete, so it is handed every
    // front-end.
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
    // The ports are printed after Start, so "0 takes a free port" shows the port actually taken.
    // stdout is flushed after "ready", so a parent reading line by line sees the ports and "ready"
    // before it talks to the simulator.
    for (TTcpFrontEnd* t : tcps) std::printf("tcp %d\n", t->Port());
    std::fputs("ready\n", stdout);
    std::fflush(stdout);

    Run(signalFd, parts);

    // Reached only when Run returns on a termination signal. The front-ends stop first and the
    // control server last.
    for (auto& f : frontEnds) f->Stop();
    if (control) control->Stop();
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  close(signalFd);
  return 0;
}
