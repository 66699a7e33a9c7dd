// plova-cli's messages as a user sees them: the real binary, one command
// line per row, its exit code and its whole stderr.
#include "common/Process.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using plova::test::RunProcess;

namespace {

std::string Cli() { return PLOVA_CLI_PATH; }

// A loopback address where nothing listens: bound, never listened on, so a
// connect is refused at once.
class TRefusingPort {
public:
  // Binding to port 0 lets the system pick a free loopback port, which getsockname reads back; if
  // either call fails, FPort stays 0.
  TRefusingPort() {
    FFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(FFd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
        getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      FPort = ntohs(a.sin_port);
  }
  // The destructor closes the socket. Copying is deleted so that the descriptor is closed only
  // once.
  ~TRefusingPort() { close(FFd); }
  TRefusingPort(const TRefusingPort&) = delete;
  TRefusingPort& operator=(const TRefusingPort&) = delete;
  std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }

private:
  int FFd = -1;
  int FPort = 0;
};

struct TMessageCase {
  std::vector<std::string> Args;
  int ExitCode;
  std::string Err;  // the whole of stderr
};

// Runs the binary once per case and compares the exit code and the entire stderr. stdout must stay
// empty, and the joined arguments label any failure.
void Check(const std::vector<TMessageCase>& cases) {
  for (const TMessageCase& c : cases) {
    std::string line;
    for (const auto& a : c.Args) line += " " + a;
    auto r = RunProcess(Cli(), c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << line;
    EXPECT_EQ(r.Err, c.Err) << line;
    EXPECT_EQ(r.Out, "") << line;
  }
}

// Usage errors exit 2 and end with a pointer to the command's --help.
TEST(CliMessages, UsageErrorsPointToTheHelpInsteadOfPrintingIt) {
  Check({
      {{"text", "main"}, 2, "plova-cli text: expected a table and an id\nsee plova-cli text --help\n"},
      {{"device", "--port", "/dev/null", "blink"}, 2,
       "plova-cli device: unexpected argument \"blink\"\nsee plova-cli device --help\n"},
      {{"device", "identify"}, 2,
       "plova-cli device: a route is missing (--port, --tcp, --modem or --tp-port)\nsee plova-cli device --help\n"},
      {{"--language", "de", "link", "--port", "/dev/null"}, 2,
       "plova-cli link: expected the action \"exchange\", \"identify\" or \"text\"\nsee plova-cli link --help\n"},
      {{"recording"}, 2, "plova-cli recording: expected info, dump or copy\nsee plova-cli recording --help\n"},
  });
}

// Device errors exit 1 and give the system's error text after the port. With German or French,
// only a translated prefix is added before the English message.
TEST(CliMessages, DeviceErrorsNameThePortAndTheReasonWithoutClassNames) {
  const TRefusingPort refusing;
  Check({
      {{"device", "--port", "/dev/null", "identify"}, 1,
       "Serial Open Error /dev/null: Inappropriate ioctl for device\n"},
      {{"link", "--port", "/dev/plova-no-such-port", "identify"}, 1,
       "Serial Open Error /dev/plova-no-such-port: No such file or directory\n"},
      {{"device", "--tcp", refusing.Address(), "identify"}, 1,
       "Network connection error: Connection refused\n"},
      {{"--language", "de", "device", "--port", "/dev/null", "identify"}, 1,
       "Verbindungsfehler: Serial Open Error /dev/null: Inappropriate ioctl for device\n"},
      {{"--language", "fr", "device", "--tcp", refusing.Address(), "identify"}, 1,
       "Erreur de communication: Network connection error: Connection refused\n"},
  });
}

// File errors exit 3, and the whole sentence is translated; the German text is expected as UTF-8.
TEST(CliMessages, FileErrorsInTheChosenLanguage) {
  const std::string missing = "/nonexistent/plova/missing.cvrf";
  Check({
      {{"recording", "info", missing}, 3, "File " + missing + " can't be opened: No such file or directory\n"},
      {{"--language", "de", "recording", "info", missing}, 3,
       "Datei " + missing + " kann nicht ge\xC3\xB6" "ffnet werden: No such file or directory\n"},
      {{"recording", "dump", missing, "--language=fr"}, 3,
       "Impossible d'ouvrir le fichier " + missing + ": No such file or directory\n"},
  });
}

} // namespace
