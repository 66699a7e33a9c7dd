/*
 * Tests of TOvraConnection: default settings, save-and-load round trips, repair of odd stored
 * values, the rules for opening and closing the port in each connection mode, bus address texts,
 * and the idle-link watchdog. Port tests use a pseudo-terminal as the serial line. The watchdog
 * tests run on WatchdogTest, which replaces the connection's clock, link ages and retrigger action
 * with its own counters. Tick can therefore be driven through minutes in a plain loop.
 */
#include "connection/Connection.h"

#include "base/ApplicationConfig.h"
#include "base/Errors.h"
#include "base/Texts.h"
#include "ovra/link/TpMasterConnector.h"
#include "ovra/link/V24Connector.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace plova {
namespace {

// Both ends of a pseudo-terminal; the port opens the slave by its path.
struct TPty {
  int Master = -1, Slave = -1;
  std::string Path;
  TPty() {
    char name[256] = {};
    // name receives the slave's device path, which the connection then opens as its port.
    if (openpty(&Master, &Slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    Path = name;
  }
  ~TPty() {
    close(Master);
    close(Slave);
  }
};

TEST(ConnectionSettings, EmptyConfigurationGivesTheDefaults) {
  TApplicationConfig config("unused.cvacf");
  TOvraConnection c;
  // An empty configuration loads the defaults.
  c.LoadSettings(&config);
  EXPECT_EQ(c.PortPath(), "/dev/ttyS0");
  EXPECT_EQ(c.Baudrate(), 9600);
  EXPECT_EQ(c.BusAddress(), '+');
  EXPECT_EQ(c.IpAddress(), "127.0.0.1");
  EXPECT_EQ(c.IpPort(), "5000");
  EXPECT_EQ(c.ConnectionMode(), TOvraConnection::kModeDirect);
  EXPECT_FALSE(c.AutoConnect());
  EXPECT_EQ(c.PortScanMode(), 0);
  // Direct mode creates no remote connector.
  EXPECT_EQ(c.Master(), nullptr);
}

TEST(ConnectionSettings, EveryKeySurvivesSaveAndLoad) {
  TApplicationConfig config("unused.cvacf");
  {
    // The first connection ends with this block, so the second starts from nothing but the saved
    // configuration.
    TOvraConnection c;
    c.SetPortPath("/tmp/x/ttyA");
    c.SetPortNumber(3);
    c.SetBaudrate(460800);
    c.SetBusAddress('k');
    c.SetPhoneNumber("0123");
    c.SetPin("4711");
    c.SetIpAddress("10.0.0.2");
    c.SetIpPort("6001");
    c.SetAutoConnect(true);
    c.SetPortScanMode(2);
    c.SetExtraPorts("/tmp/a:/tmp/b");
    c.SetConnectionMode(TOvraConnection::kModeNetwork);
    c.PhoneBook().Entries().push_back({"Office", "0123"});
    c.AddressBook().Entries().push_back({"Plant", "10.0.0.9"});
    c.SaveSettings(&config);
  }
  TOvraConnection c;
  c.LoadSettings(&config);
  EXPECT_EQ(c.PortPath(), "/tmp/x/ttyA");
  EXPECT_EQ(c.PortNumber(), 3);
  EXPECT_EQ(c.Serial().PortPath(), "/tmp/x/ttyA");
  EXPECT_EQ(c.Serial().Baudrate(), 460800);
  EXPECT_EQ(c.BusAddress(), 'k');
  EXPECT_EQ(c.PhoneNumber(), "0123");
  EXPECT_EQ(c.Pin(), "4711");
  EXPECT_EQ(c.IpAddress(), "10.0.0.2");
  EXPECT_EQ(c.IpPort(), "6001");
  EXPECT_TRUE(c.AutoConnect());
  EXPECT_EQ(c.PortScanMode(), 2);
  EXPECT_EQ(c.ExtraPorts(), "/tmp/a:/tmp/b");
  EXPECT_EQ(c.ConnectionMode(), TOvraConnection::kModeNetwork);
  ASSERT_EQ(c.PhoneBook().Entries().size(), 1u);
  EXPECT_EQ(c.PhoneBook().Entries()[0].Value, "0123");
  ASSERT_EQ(c.AddressBook().Entries().size(), 1u);
  EXPECT_EQ(c.AddressBook().Entries()[0].Name, "Plant");
  // Loading the network mode creates the remote connectors.
  EXPECT_NE(c.Master(), nullptr);
  EXPECT_NE(c.Distributor(), nullptr);
}

TEST(ConnectionSettings, OddStoredValuesLoadSafely) {
  TApplicationConfig config("unused.cvacf");
  TIniList& s = config.Settings();
  s.SelectSection(TOvraConnection::kSection);
  // Baud rate 0, an empty bus address and mode 7 fall back to the defaults, and a ComPort number
  // on its own becomes /dev/ttyS plus that number.
  s.SetInt("Baudrate", 0);
  s.SetInt("ComPort", 4);  // a configuration that has no PortPath yet
  s.SetString("BusAddress", "");
  s.SetInt("ConnectionMode", 7);
  TOvraConnection c;
  c.LoadSettings(&config);
  EXPECT_EQ(c.Baudrate(), 9600);
  EXPECT_EQ(c.PortPath(), "/dev/ttyS4");
  EXPECT_EQ(c.BusAddress(), '+');
  EXPECT_EQ(c.ConnectionMode(), TOvraConnection::kModeDirect);
  // Loading or saving without a configuration throws.
  EXPECT_THROW(c.LoadSettings(nullptr), EOvraError);
  EXPECT_THROW(c.SaveSettings(nullptr), EOvraError);
}

TEST(ConnectionPort, ModeRulesOfPortQueriesAndClosing) {
  TOvraConnection c;
  c.SetConnectionMode(TOvraConnection::kModeNetwork);
  try {
    // In network mode, asking whether the port is open is an error, while closing the port is
    // allowed.
    c.IsPortOpen();
    FAIL() << "no error in mode 2";
  } catch (const EOvraError& e) {
    EXPECT_STREQ(e.what(), "Illegal call of PortIsOpen");
  }
  EXPECT_NO_THROW(c.ClosePort());

  // Mode 1: the port carries a remote link that is up; closing it under the
  // link is refused and the port stays open.
  TPty pty;
  c.SetPortPath(pty.Path);
  c.SetConnectionMode(TOvraConnection::kModeModem);
  c.Master()->SetPauses(TOvraTpPauses{}.Scaled(0));
  c.OpenPort();
  c.Master()->ConnectDirect();
  try {
    c.ClosePort();
    FAIL() << "closed under a live link";
  } catch (const EOvraError& e) {
    EXPECT_STREQ(e.what(), "Port can not be closed when modemconnection is active.");
  }
  EXPECT_TRUE(c.IsPortOpen());
  EXPECT_TRUE(c.IsLinkUp());
  // On a plain serial line that speaks the remote protocol the port closes.
  c.SetDirectTp(true);
  c.ClosePort();
  EXPECT_FALSE(c.IsPortOpen());
  EXPECT_FALSE(c.IsLinkUp());
}

TEST(ConnectionPort, DirectLinkOpensAndClosesAtTheStoredPath) {
  TPty pty;
  TOvraConnection c;
  c.SetPortPath(pty.Path);
  // Baud rate 0 falls back to 9600, as PortText shows below.
  c.SetBaudrate(0);
  EXPECT_FALSE(c.HasLiveConnection());
  c.OpenLink();
  EXPECT_TRUE(c.IsPortOpen());
  EXPECT_TRUE(c.HasLiveConnection());
  {
    auto busy = c.Occupy();
    // Occupy guards nest: the link stays busy and does not count as live until both guards are
    // gone.
    auto nested = c.Occupy();
    EXPECT_TRUE(c.IsLinkBusy());
    EXPECT_FALSE(c.HasLiveConnection());
  }
  EXPECT_TRUE(c.HasLiveConnection());
  // substr(5) drops "/dev/", so /dev/pts/3 gives "pts/3: 9600 baud".
  EXPECT_EQ(c.PortText(), pty.Path.substr(5) + ": 9600 baud");
  c.CloseLink();
  EXPECT_FALSE(c.IsPortOpen());
}

TEST(ConnectionTexts, BusAddressNames) {
  // English is selected so the texts can be compared with English strings.
  SelectLanguage("en");
  struct TCase {
    char Address;
    const char* Text;
  };
  for (const TCase& t : std::vector<TCase>{{'+', "Bus address: No address"},
                                           {'#', "Bus address: All addresses"},
                                           {'*', "Bus address: Busmaster"},
                                           {'-', "Bus address: Busmaster"},
                                           {'k', "Bus address: Address k"}}) {
    TOvraConnection c;
    c.SetBusAddress(t.Address);
    EXPECT_EQ(c.BusAddressText(), t.Text) << t.Address;
  }
}

// --- watchdog ------------------------------------------------------------------------

struct TScriptedQuestion : TOvraIdleQuestion {
  std::vector<int> Asked;
  TOvraIdleAnswer Answer = TOvraIdleAnswer::Cancel;
  // Records each question's text id and replies with the preset Answer; every question must offer
  // a 60-second auto close.
  TOvraIdleAnswer AskEndIdleLink(int textId, int autoCloseMs) override {
    EXPECT_EQ(autoCloseMs, 60000);
    Asked.push_back(textId);
    return Answer;
  }
};

// A connection whose watchdog runs on a made-up clock. The link is real
// (a socket pair in network mode, a pseudo-terminal otherwise), its ages come
// from the made-up clock: an exchange and, on the remote route, a retrigger
// count as answers, as the connectors count them.
class WatchdogTest : public ::testing::Test {
protected:
  void Open(TOvraConnectionMode mode) {
    c.SetConnectionMode(mode);
    // Ticks and link ages come from Now, which counts milliseconds; the ages are handed over in
    // seconds.
    c.SetTickSource([this] { return Now; });
    c.SetLinkAgesSource([this] {
      return TOvraLinkAges{(Now - LastRetrigger) / 1000.0, (Now - LastAnswer) / 1000.0};
    });
    // On the remote routes a retrigger also resets the answer age; in direct mode it resets only
    // the retrigger age.
    c.SetRetriggerAction([this, mode] {
      ++Retriggers;
      LastRetrigger = Now;
      if (mode != TOvraConnection::kModeDirect) LastAnswer = Now;
    });
    c.SetIdleQuestion(&Question);
    c.OnLinkEnded = [this] { ++LinkEnded; };
    if (mode == TOvraConnection::kModeNetwork) {
      int fds[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
      Peer = fds[1];
      // The connection takes one end of the socket pair as its network link, and Peer keeps the
      // other end open until TearDown.
      c.Master()->AdoptTcp(fds[0]);
      // The idle time is counted from the moment of adoption.
      c.RestartIdleClock();
    } else {
      c.SetPortPath(Pty.Path);
      c.OpenPort();
      if (mode == TOvraConnection::kModeModem) {
        // The modem route is simulated by speaking the remote protocol directly over the
        // pseudo-terminal.
        c.SetDirectTp(true);
        c.Master()->SetPauses(TOvraTpPauses{}.Scaled(0));
        c.Master()->ConnectDirect();
      }
    }
    ASSERT_TRUE(c.IsLinkUp());
  }
  void TearDown() override {
    if (Peer >= 0) close(Peer);
  }
  void Exchange() { LastAnswer = LastRetrigger = Now; }
  // Runs the window's 10-second timer for ms.
  void Run(uint32_t ms) {
    // One tick per started 10 s, so Run(25000) ticks three times and advances Now by 30 s.
    for (uint32_t t = 0; t < ms; t += 10000) {
      Now += 10000;
      c.Tick();
    }
  }

  TPty Pty;
  TOvraConnection c;
  TScriptedQuestion Question;
  // The clock starts at 1000000 ms, so the unsigned differences in the ages stay non-negative.
  uint32_t Now = 1000000, LastAnswer = 1000000, LastRetrigger = 1000000;
  int Retriggers = 0, LinkEnded = 0, Peer = -1;
};

TEST_F(WatchdogTest, DirectLinkIsRetriggeredButNeverQuestioned) {
  Open(TOvraConnection::kModeDirect);
  Run(600000);
  // The ticks at 10, 20 and 30 s do not pass 30 s of age; the one at 40 s does and resets it,
  // giving 15 retriggers in 600 s.
  EXPECT_EQ(Retriggers, 600000 / 40000);  // the first tick past 30 s sends
  EXPECT_TRUE(Question.Asked.empty());
  EXPECT_TRUE(c.IsLinkUp());
}

TEST_F(WatchdogTest, UsedLinkIsNeitherRetriggeredNorQuestioned) {
  Open(TOvraConnection::kModeNetwork);
  // An exchange after every 10 s keeps both ages at zero.
  for (int i = 0; i < 60; ++i) {
    Run(10000);
    Exchange();
  }
  EXPECT_EQ(Retriggers, 0);
  EXPECT_TRUE(Question.Asked.empty());
}

TEST_F(WatchdogTest, IdleNetworkLinkIsQuestionedOnceItsDeadlinePasses) {
  Open(TOvraConnection::kModeNetwork);
  // Answers to the watchdog's own retriggers do not make the link used.
  Run(330000);
  EXPECT_TRUE(Question.Asked.empty());
  Run(10000);
  ASSERT_EQ(Question.Asked, std::vector<int>{21});
  // Cancel asks again after another full period, not at the next tick.
  Run(290000);
  EXPECT_EQ(Question.Asked.size(), 1u);
  Run(20000);
  EXPECT_EQ(Question.Asked.size(), 2u);
  EXPECT_GT(Retriggers, 0);
}

TEST_F(WatchdogTest, DeclinedQuestionIsNotAskedAgainInThisConnection) {
  Open(TOvraConnection::kModeModem);
  Question.Answer = TOvraIdleAnswer::No;
  // The modem route asks within 200 s with text 19. The No answer is remembered, nothing is asked
  // in the next 1000 s, and the link stays up.
  Run(200000);
  ASSERT_EQ(Question.Asked, std::vector<int>{19});
  EXPECT_TRUE(c.IdleQuestionDeclined());
  Run(1000000);
  EXPECT_EQ(Question.Asked.size(), 1u);
  EXPECT_TRUE(c.IsLinkUp());
}

TEST_F(WatchdogTest, YesEndsTheIdleLinkAndTellsTheSensorBus) {
  // Each mode runs on the same fixture; TearDown and the resets clear what the previous mode left
  // behind.
  for (TOvraConnectionMode mode : {TOvraConnection::kModeModem, TOvraConnection::kModeNetwork}) {
    SCOPED_TRACE(int(mode));
    TearDown();
    Peer = -1;
    LinkEnded = 0;
    Question.Asked.clear();
    Question.Answer = TOvraIdleAnswer::Yes;
    Open(mode);
    // Yes ends the link, calling OnLinkEnded once; on the modem route the port closes as well.
    Run(400000);
    EXPECT_EQ(Question.Asked.size(), 1u);
    EXPECT_EQ(LinkEnded, 1);
    EXPECT_FALSE(c.IsLinkUp());
    if (mode == TOvraConnection::kModeModem) {
      EXPECT_FALSE(c.IsPortOpen());
    }
  }
}

TEST_F(WatchdogTest, BusyLinkIsLeftAlone) {
  Open(TOvraConnection::kModeNetwork);
  {
    // While the link is occupied the watchdog neither retriggers nor asks, even past the deadline;
    // the next free tick asks at once.
    auto busy = c.Occupy();
    Run(1000000);
  }
  EXPECT_EQ(Retriggers, 0);
  EXPECT_TRUE(Question.Asked.empty());
  // The question the deadline has been waiting for comes once the link is free.
  Run(10000);
  EXPECT_EQ(Question.Asked.size(), 1u);
}

TEST_F(WatchdogTest, QuestionRunsWithTheLinkOccupied) {
  Open(TOvraConnection::kModeNetwork);
  struct TNested : TOvraIdleQuestion {
    TOvraConnection* C = nullptr;
    int Calls = 0;
    bool SawBusy = false;
    TOvraIdleAnswer AskEndIdleLink(int, int) override {
      ++Calls;
      SawBusy = C->IsLinkBusy();
      // A tick that arrives while the question is open finds the link occupied and asks no second
      // question.
      C->Tick();  // a timer firing inside the question's own event loop
      return TOvraIdleAnswer::Cancel;
    }
  } nested;
  nested.C = &c;
  c.SetIdleQuestion(&nested);
  Run(400000);
  EXPECT_EQ(nested.Calls, 1);
  EXPECT_TRUE(nested.SawBusy);
}

TEST_F(WatchdogTest, ClosedLinkIsNotWatched) {
  Open(TOvraConnection::kModeDirect);
  // Once the port is closed, 600 s of ticks send no retrigger.
  c.ClosePort();
  Run(600000);
  EXPECT_EQ(Retriggers, 0);
}

} // namespace
} // namespace plova
