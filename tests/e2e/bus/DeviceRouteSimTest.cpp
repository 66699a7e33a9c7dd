// One test body over both device routes against ovra-sim's default device:
// the direct serial line on a pseudo-terminal and the remote master unit
// over loopback TCP. A service written against the route interface must
// read the same device the same way whichever route the connection hands
// out.

#include "connection/DeviceRoute.h"

#include "RemoteSim.h"
#include "base/FormatSettings.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "ovra/link/TextHandler.h"
#include "ovra/sensor/DeviceTexts.h"
#include "ovra/sensor/RemoteSensorReads.h"
#include "ovra/sensor/SensorDirectory.h"
#include "ovra/sensor/SensorInfo.h"
#include "ovra/sensor/SensorValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plova {
namespace {

// Selects which of the two routes a test opens. It is the parameter of the suite and the loop
// variable of the comparison test.
enum class TRouteKind { Direct, Remote };

// Bus address '+' is set for both routes. The direct route takes the simulator's pseudo-terminal
// path, and the remote route takes loopback TCP on the simulator's port. OpenLink comes last,
// after every setting is in place.
void Open(TOvraConnection& conn, const test::TRemoteSim& sim, TRouteKind kind) {
  conn.SetBusAddress('+');
  if (kind == TRouteKind::Direct) {
    conn.SetConnectionMode(TOvraConnection::kModeDirect);
    conn.SetPortPath(sim.DirectLine());
  } else {
    conn.SetConnectionMode(TOvraConnection::kModeNetwork);
    conn.SetIpAddress("127.0.0.1");
    conn.SetIpPort(std::to_string(sim.Port()));
  }
  conn.OpenLink();
}

// Holds no state of its own: each instance builds its own simulator and connection inside the test
// body.
class DeviceRouteSim : public ::testing::TestWithParam<TRouteKind> {};

TEST_P(DeviceRouteSim, IdentifiesReadsValuesAndListsRecordings) {
  SelectLanguage("en");
  test::TRemoteSim sim;
  TOvraConnection conn;
  Open(conn, sim, GetParam());
  IOvraDeviceRoute& route = conn.Route();
  // Only the remote route is expected to report serving one device; the direct route must report
  // false.
  EXPECT_EQ(route.ServesOneDevice(), GetParam() == TRouteKind::Remote);

  // The test owns the text handler, and later reads receive only its raw pointer, so it must
  // outlive those reads.
  std::unique_ptr<TOvraTextHandler> texts = route.MakeTextHandler('+');
  // Only the first 14 characters are compared, so anything the identity carries after the model
  // and serial is ignored.
  EXPECT_EQ(route.ReadIdentity('+', texts.get(), "en").substr(0, 14), "OVRA-TH 000815");

  TOvraDeviceTexts form = DeviceTextsOf(*texts, "en");
  // The info object keeps a pointer to form, so form must stay alive while info is used.
  TOvraSensorInfo info('+', &form);
  info.SetDetailLevel(0);
  info.SetFormatSettings(TFormatSettings::ForLanguage("en"));
  route.ReadSensorInfo(info, texts.get());
  EXPECT_EQ(info.PartNumber(), 4711);
  EXPECT_EQ(info.SerialNumber(), 815);
  ASSERT_EQ(info.ChannelCount(), 3);
  EXPECT_EQ(info.ChannelName(1), "Humidity");

  TOvraSensorValues values('+', info);
  values.SetFormatSettings(TFormatSettings::ForLanguage("en"));
  // A false return is expected from this read of sample 0, together with all three channels valid.
  EXPECT_FALSE(route.ReadSensorValues(values, 0));
  ASSERT_EQ(values.ValidChannelCount(), 3);
  EXPECT_EQ(values.ValueText(0), "21.5");
  EXPECT_EQ(values.ValueText(1), "45.3");
  EXPECT_EQ(values.ValueText(2), "1013.25");

  // The directory is built on the info read above and keeps a pointer to it.
  TOvraSensorDirectory directory('+', &info);
  route.ReadDirectory(directory, TOvraSensorDirectory::kKindRecording);
  ASSERT_EQ(directory.EntryCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(directory.EntryName(i), "Recording " + std::to_string(i + 1));
    EXPECT_EQ(directory.FileValue(i), uint32_t(i + 1));
  }
  conn.CloseLink();
}

// Both routes leave the same lines for the identification page.
TEST(DeviceRouteSim, BothRoutesGiveTheSameInformationLines) {
  SelectLanguage("en");
  test::TRemoteSim sim;
  std::vector<std::vector<std::string>> lines;
  // One simulator serves both routes in turn, and each connection is closed before the next one
  // opens.
  for (TRouteKind kind : {TRouteKind::Direct, TRouteKind::Remote}) {
    TOvraConnection conn;
    Open(conn, sim, kind);
    std::unique_ptr<TOvraTextHandler> texts = conn.Route().MakeTextHandler('+');
    TOvraDeviceTexts form = DeviceTextsOf(*texts, "en");
    TOvraSensorInfo info('+', &form);
    info.SetDetailLevel(0);
    conn.Route().ReadSensorInfo(info, texts.get());
    lines.push_back(info.InfoLines());
    conn.CloseLink();
  }
  // This check guards the comparison, since two empty line lists would otherwise compare equal and
  // pass.
  ASSERT_FALSE(lines[0].empty());
  EXPECT_EQ(lines[0], lines[1]);
}

// The name generator turns the two parameter instances into the test-name suffixes DirectPty and
// RemoteTcp.
INSTANTIATE_TEST_SUITE_P(Routes, DeviceRouteSim, ::testing::Values(TRouteKind::Direct, TRouteKind::Remote),
                         [](const ::testing::TestParamInfo<TRouteKind>& p) {
                           return p.param == TRouteKind::Direct ? "DirectPty" : "RemoteTcp";
                         });

} // namespace
} // namespace plova
