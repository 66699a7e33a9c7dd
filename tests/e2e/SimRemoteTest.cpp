// The remote route end to end: plova-cli through ovra-sim's remote master
// unit over TCP, over a line that carries TP and behind a modem, compared
// with the direct route to the same simulated device; modem set-up and its
// failures; TP faults on the wire.
#ifdef PLOVA_CLI_PATH

#include "RemoteSim.h"

#include "common/Process.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace plova::test {
namespace {

// Builds the command line "link", then the route options, then the action options.
TProcessResult Cli(std::vector<std::string> route, std::vector<std::string> action) {
  std::vector<std::string> args{"link"};
  args.insert(args.end(), route.begin(), route.end());
  args.insert(args.end(), action.begin(), action.end());
  return RunProcess(PLOVA_CLI_PATH, args);
}

// Uses the modem route to the simulator's modem line with a fixed phone number and a pause scale
// of 0.
std::vector<std::string> Modem(const TRemoteSim& sim) {
  return {"--modem", sim.ModemLine(), "--phone", "0301234567", "--pause-scale", "0"};
}

// PLOVA_PIN matches the simulated SIM PIN so that the modem route can unlock the card.
TEST(RemoteRoute, SameDeviceGivesSameIdentityAndTextsOnEveryRoute) {
  setenv("PLOVA_PIN", "4321", 1);
  TRemoteSim sim({"--sim-pin", "4321"});
  const std::vector<std::vector<std::string>> routes = {
      {"--port", sim.DirectLine()}, {"--tcp", sim.TcpAddress()}, {"--tp-port", sim.TpLine()}, Modem(sim)};
  const std::vector<std::vector<std::string>> actions = {
      {"identify"},
      {"text", "--id", "200"},
      {"text", "--id", "201", "--lang", "de"},
      {"text", "--id", "17", "--lang", "es"},
      {"text", "--id", "999"},  // a text the device does not have
  };
  // The direct line is the reference. Every other route must exit with 0 and print byte-for-byte
  // the same output, including for text 999, which the device lacks.
  for (const auto& action : actions) {
    TProcessResult direct = Cli(routes[0], action);
    ASSERT_EQ(direct.ExitCode, 0) << direct.Err;
    for (size_t i = 1; i < routes.size(); ++i) {
      TProcessResult remote = Cli(routes[i], action);
      EXPECT_EQ(remote.ExitCode, 0) << routes[i][0] << ": " << remote.Err;
      EXPECT_EQ(remote.Out, direct.Out) << routes[i][0] << " " << action[0];
    }
  }
  // Also pins two outputs of the reference route to literal values, so that routes which fail the
  // same way cannot agree by accident.
  EXPECT_EQ(Cli(routes[0], {"identify"}).Out, "OVRA-TH 000815\n");
  EXPECT_EQ(Cli(routes[0], {"text", "--id", "201", "--lang", "de"}).Out, "Temperatur\n");
}

TEST(RemoteRoute, LongRequestsAndAnswersCrossInChunks) {
  // A chunk size of 700 forces both the long request and the long answer to be split into several
  // pieces.
  TRemoteSim sim({"--tp-chunk", "700"});
  // A 5000-byte upload answered with a status word, then a recording's data
  // (several answer chunks) read the same way over TCP and over the TP line.
  std::string data(10000, 'a');
  // The data is given as hex text, so 10000 characters carry 5000 bytes; "0000" is the status word
  // printed back.
  TProcessResult up = Cli({"--tcp", sim.TcpAddress()}, {"exchange", "--number", "21", "--data", data});
  EXPECT_EQ(up.ExitCode, 0) << up.Err;
  EXPECT_EQ(up.Out, "0000\n");
  TProcessResult tcp = Cli({"--tcp", sim.TcpAddress()}, {"exchange", "--number", "6", "--data", "03000100"});
  TProcessResult line = Cli({"--tp-port", sim.TpLine()}, {"exchange", "--number", "6", "--data", "03000100"});
  ASSERT_EQ(tcp.ExitCode, 0) << tcp.Err;
  // More than 6000 characters of output cannot fit in one 700-byte chunk, so this comparison
  // covers reassembly on both routes.
  EXPECT_GT(tcp.Out.size(), 2 * 3000u);
  EXPECT_EQ(line.Out, tcp.Out);
}

TEST(RemoteRoute, ModemVariantsConnectAndTransfer) {
  struct TCase {
    std::vector<std::string> Sim;
    const char* Pin;
  } cases[] = {
      {{"--sim-pin", "86420", "--registration", "5"}, "86420"},  // roaming counts as registered
      {{"--modem-type", "landline", "--modem-echo", "off"}, nullptr},
      {{"--registration", "1"}, nullptr},
  };
  for (const TCase& c : cases) {
    // Only the first case locks its SIM with a PIN. Unsetting PLOVA_PIN otherwise keeps a value
    // from an earlier case or test from leaking in.
    if (c.Pin) setenv("PLOVA_PIN", c.Pin, 1);
    else unsetenv("PLOVA_PIN");
    TRemoteSim sim(c.Sim);
    TProcessResult r = Cli(Modem(sim), {"exchange", "--number", "4", "--data", "01000000"});
    EXPECT_EQ(r.ExitCode, 0) << c.Sim[0] << ": " << r.Err;
    // Message 4 with kind 1 answers the count of recordings, printed as "0300" (three,
    // little-endian).
    EXPECT_EQ(r.Out.substr(0, 4), "0300") << c.Sim[0];
  }
}

TEST(RemoteRoute, EachModemFailureShowsItsText) {
  unsetenv("PLOVA_PIN");
  TRemoteSim sim({"--sim-pin", "1357"});
  // Each attempt must fail with exit code 1. The lambda returns stderr so that each check can look
  // for its own text.
  auto failure = [&]() {
    TProcessResult r = Cli(Modem(sim), {"identify"});
    EXPECT_EQ(r.ExitCode, 1) << r.Out;
    return r.Err;
  };
  EXPECT_NE(failure().find("No PIN Please enter the PIN for the current SIM-Card."), std::string::npos);
  setenv("PLOVA_PIN", "2468", 1);
  EXPECT_NE(failure().find("Incorrect PIN. Please enter the correct PIN for the current SIM-Card."),
            std::string::npos);
  // A semicolon in the PIN is refused as illegal.
  setenv("PLOVA_PIN", "12;4", 1);
  EXPECT_NE(failure().find("Illegal PIN"), std::string::npos);
  setenv("PLOVA_PIN", "1357", 1);
  const std::pair<const char*, const char*> results[] = {
      {"BUSY", "Unable to connect. Line is Busy."},
      {"NO CARRIER", "Unable to connect. Modem reported no Carrier."},
      {"NO DIALTONE", "Unable to connect. Modem reported no dialtone."},
      {"NO ANSWER", "Unable to connect. Modem reported no answer."},
      {"ERROR", "Unable to connect. Modem reported error."},
  };
  // The control socket makes the next dial report each result in turn, and each result maps to its
  // own message.
  for (const auto& [result, text] : results) {
    ASSERT_EQ(sim.Control(std::string("{\"cmd\": \"dial\", \"result\": \"") + result + "\"}"), "ok");
    EXPECT_NE(failure().find(std::string(text)), std::string::npos) << result;
  }
  TProcessResult badNumber = Cli({"--modem", sim.ModemLine(), "--phone", "123;H", "--pause-scale", "0"}, {"identify"});
  EXPECT_NE(badNumber.Err.find("Illegal phone number."), std::string::npos) << badNumber.Err;
  // A PIN on the command line is a usage error (exit code 2); the PIN is taken from PLOVA_PIN
  // instead.
  TProcessResult pinArgument = Cli({"--modem", sim.ModemLine(), "--phone", "1", "--pin", "1357"}, {"identify"});
  EXPECT_EQ(pinArgument.ExitCode, 2);
}

TEST(RemoteRoute, NoCarrierDuringAPacketEndsTheRequest) {
  unsetenv("PLOVA_PIN");
  // A NO CARRIER during the first packet ends the request with exit code 1 and the device's text.
  TRemoteSim sim({"--fault", "tp-nocarrier:1"});
  TProcessResult r = Cli(Modem(sim), {"exchange", "--number", "0"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("Connection closed by device. NO CARRIER"), std::string::npos) << r.Err;
}

// Three corrupted answers (":1:3") are still retried to success, while four give up. The success
// cases expect an empty Text, which find locates at position 0 in any stderr.
TEST(RemoteRoute, TpFaultsAreRetriedThenReported) {
  struct TCase {
    const char* Fault;
    int ExitCode;
    const char* Text;  // in stderr
  } cases[] = {
      {"tp-crc:1:3", 0, ""},
      {"tp-delay:300", 0, ""},
      {"tp-crc:1:4", 1, "Checksum incorrect"},
      {"tp-offset:1:4", 1, "Unexpected Offset"},
      {"tp-number:1:4", 1, "Unexpected MessageNumber"},
      {"tp-illegal:1:4", 1, "Received illegal symbol: !"},
      {"tp-long:1:4", 1, "DataSize exeeds MaxReceivePacketSize"},
      {"tp-close:1", 1, "Problem processing Byte: Lost Connection"},
  };
  for (const TCase& c : cases) {
    TRemoteSim sim({"--fault", c.Fault});
    TProcessResult r = Cli({"--tcp", sim.TcpAddress()}, {"exchange", "--number", "0"});
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Fault << ": " << r.Err;
    EXPECT_NE(r.Err.find(c.Text), std::string::npos) << c.Fault << ": " << r.Err;
  }
  // Faults set through the control socket strike the next answers.
  TRemoteSim sim;
  // Faults can also be set at run time through the control socket. A clear without a kind removes
  // them, and identify then works again.
  ASSERT_EQ(sim.Control("{\"cmd\": \"fault\", \"fault\": \"tp-crc:1:4\"}"), "ok");
  EXPECT_EQ(Cli({"--tcp", sim.TcpAddress()}, {"identify"}).ExitCode, 1);
  ASSERT_EQ(sim.Control("{\"cmd\": \"clear\"}"), "ok");
  EXPECT_EQ(Cli({"--tcp", sim.TcpAddress()}, {"identify"}).Out, "OVRA-TH 000815\n");
}

} // namespace
} // namespace plova::test

#endif
