#include "view/JpegFile.h"

#include "base/Errors.h"
#include "base/SafeFile.h"
#include "common/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plova;

namespace {
std::vector<uint8_t> Stripes(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w * h * 3));
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i / 3 % static_cast<size_t>(w)) < 8 ? 255 : 0);
  return rgb;
}
} // namespace

TEST(JpegFile, WritesABaselineFile) {
  const auto dir = test::TempDir("jpeg");
  const auto rgb = Stripes(70, 33);
  WriteJpegFile(dir / "a.jpg", rgb.data(), 70, 33, 70 * 3);
  const std::string bytes = ReadWholeFile(dir / "a.jpg");
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
  // Baseline: a start-of-frame 0 marker, no progressive one.
  EXPECT_NE(bytes.find("\xFF\xC0"), std::string::npos);
  EXPECT_EQ(bytes.find("\xFF\xC2"), std::string::npos);
  // Nothing else was left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

// A failure raises EFileError and leaves the folder as it was: no partial
// file, an existing picture untouched.
TEST(JpegFile, FailureLeavesNoFile) {
  const auto dir = test::TempDir("jpegfail");
  const auto rgb = Stripes(16, 16);
  SafeWriteFile(dir / "old.jpg", "old");
  EXPECT_THROW(WriteJpegFile(dir / "old.jpg", rgb.data(), 0, 16, 48), EFileError);  // libjpeg refuses
  EXPECT_EQ(ReadWholeFile(dir / "old.jpg"), "old");

  // A folder that cannot hold files (a plain file stands in its place;
  // folder modes would not stop a test run as root).
  const auto notAFolder = dir / "plain";
  SafeWriteFile(notAFolder, "x");
  try {
    WriteJpegFile(notAFolder / "p.jpg", rgb.data(), 16, 16, 48);
    ADD_FAILURE() << "no error";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find("plain"), std::string::npos) << e.what();
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}
