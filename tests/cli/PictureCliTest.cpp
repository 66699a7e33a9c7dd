// plova-cli recording picture as a process; the JPEG checked by djpeg.
#include "common/Process.h"
#include "common/TestHelpers.h"

#include "base/SafeFile.h"
#include "recording/Recording.h"
#include "recording/RecordingFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace plova;
using namespace plova::test;

namespace {
// Path of the CLI binary under test, taken from the PLOVA_CLI_PATH macro that the build supplies.
std::string Cli() { return PLOVA_CLI_PATH; }

// One red sine channel; the saved view "green" shows it in green.
std::filesystem::path WriteRecording(const std::filesystem::path& dir) {
  TRecording r;
  r.RecordingSource = kSourceDevice;
  // The 5000 samples of 900·sin(i/300) stay inside the ±1000 range set below; i/300 runs up to
  // about 16.7 radians, so the curve swings up and down several times across the picture.
  r.SetShape({.ChannelCount = 1, .RecordCount = 5000});
  auto& ch = r.Channel(0);
  ch.FullLoRange = ch.CurrentLoRange = -1000;
  ch.FullHiRange = ch.CurrentHiRange = 1000;
  for (size_t i = 0; i < 5000; ++i) ch.Values.Set(i, static_cast<int32_t>(std::lround(900 * std::sin(i / 300.0))));
  r.LeftYAxis = 1;
  r.ResetView();
  // Colour index 2 is in place only while the snapshot below captures the view settings, so view
  // "green" carries it; index 0 is then restored for the view stored with the recording.
  ch.ColorIndex = 2;
  r.SnapshotCamera().AddSnapshot(r.ViewSettingsText(), "green");
  ch.ColorIndex = 0;
  const auto path = dir / "in.cvrf";
  TRecordingFileWriter::Save(r, path);
  return path;
}

struct TDecoded {
  int Width = 0, Height = 0;
  int Red = 0, Green = 0;  // pixels clearly of that curve colour
};

// Decodes with djpeg (PPM) and counts the curve colours.
TDecoded Decode(const std::filesystem::path& jpeg) {
  auto r = RunProcess("/usr/bin/djpeg", {"-pnm", jpeg.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  TDecoded d;
  std::istringstream in(r.Out);
  std::string magic;
  int maxValue = 0;
  in >> magic >> d.Width >> d.Height >> maxValue;
  // Skips the single whitespace byte after the maximum value, so tellg points at the first pixel
  // byte; without it every pixel would be read one byte off.
  in.get();
  EXPECT_EQ(magic, "P6");
  const std::string pixels = r.Out.substr(static_cast<size_t>(in.tellg()));
  // Three bytes per pixel at maximum value 255, so a 64x64 picture gives 12288 bytes.
  EXPECT_EQ(pixels.size(), static_cast<size_t>(d.Width) * d.Height * 3);
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
    const int red = static_cast<uint8_t>(pixels[i]), green = static_cast<uint8_t>(pixels[i + 1]),
              blue = static_cast<uint8_t>(pixels[i + 2]);
    // Only clearly coloured pixels count: (200, 100, 100) is red because both differences are 100,
    // while grey, white or blended edge pixels count as neither colour.
    if (red - green > 80 && red - blue > 80) ++d.Red;
    if (green - red > 40 && green - blue > 40) ++d.Green;
  }
  return d;
}
} // namespace

TEST(PictureCli, WritesTheAskedSizeWithTheStoredOrSavedView) {
  const auto dir = TempDir("picture");
  const auto in = WriteRecording(dir);
  // Each case adds options to the same base call. The default size is 1200x800, size and view work
  // in both the spaced and the "=" form, and --language leaves the pixels unchanged.
  struct Case {
    std::vector<std::string> Extra;
    int Width, Height;
    bool Green;
  } cases[] = {
      {{}, 1200, 800, false},
      {{"--size", "64x64"}, 64, 64, false},
      {{"--size=333x207", "--view", "green"}, 333, 207, true},
      {{"--view=green", "--language", "de"}, 1200, 800, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Extra));
    // Every case writes the same output path, so each run replaces the previous picture.
    const auto out = dir / "out.jpg";
    std::vector<std::string> args{"recording", "picture", in.string(), "--out", out.string()};
    args.insert(args.end(), c.Extra.begin(), c.Extra.end());
    const auto r = RunProcess(Cli(), args);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // A successful run prints nothing to stdout.
    EXPECT_EQ(r.Out, "");
    const TDecoded d = Decode(out);
    EXPECT_EQ(d.Width, c.Width);
    EXPECT_EQ(d.Height, c.Height);
    // The 64x64 case checks only the size; the colour counts apply to the larger pictures.
    if (c.Width > 64) {
      // At least 300 pixels of the expected curve colour and fewer than 50 of the other tell the
      // saved view from the stored one.
      EXPECT_GT(c.Green ? d.Green : d.Red, 300);
      EXPECT_LT(c.Green ? d.Red : d.Green, 50);
    }
  }
}

// Usage errors exit 2, unreadable input and unwritable output 3; none of
// them leaves a file, and an existing output stays as it was.
TEST(PictureCli, FailuresLeaveNoFile) {
  const auto dir = TempDir("picturefail");
  const auto in = WriteRecording(dir);
  const auto out = dir / "out.jpg";
  // A file that already exists and must survive every failing run unchanged, whether it is named
  // as the output or given as an input that is not a recording.
  SafeWriteFile(dir / "old.jpg", "old");
  // Width 63 is one below the 64 the other test accepts and height 16385 is too large. A single
  // number, a negative size, an unknown option, a missing --out and an unknown view are also usage
  // errors. A missing file, a file that is not a recording and an output path below a plain file
  // give exit 3.
  struct Case {
    std::vector<std::string> Args;
    int Code;
  } cases[] = {
      {{in.string(), "--out", out.string(), "--size", "63x100"}, 2},
      {{in.string(), "--out", out.string(), "--size", "100x16385"}, 2},
      {{in.string(), "--out", out.string(), "--size", "100"}, 2},
      {{in.string(), "--out", out.string(), "--size", "-100x100"}, 2},
      {{in.string(), "--out", out.string(), "--colour", "red"}, 2},
      {{in.string()}, 2},
      {{in.string(), "--out", out.string(), "--view", "nosuch"}, 2},
      {{in.string(), "--out", (dir / "old.jpg").string(), "--view", "nosuch"}, 2},
      {{(dir / "missing.cvrf").string(), "--out", out.string()}, 3},
      {{(dir / "old.jpg").string(), "--out", out.string()}, 3},
      {{in.string(), "--out", (dir / "old.jpg" / "p.jpg").string()}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    std::vector<std::string> args{"recording", "picture"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const auto r = RunProcess(Cli(), args);
    EXPECT_EQ(r.ExitCode, c.Code) << r.Err;
    // Every failure explains itself on stderr.
    EXPECT_FALSE(r.Err.empty());
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(ReadWholeFile(dir / "old.jpg"), "old");
    // Only in.cvrf and old.jpg remain, so no temporary file is left behind either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
  }
}
