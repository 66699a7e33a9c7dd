// The payload forms both routes share, and the bounded reader under them.
#include "base/Errors.h"
#include "ovra/link/PayloadReader.h"
#include "ovra/link/ServiceForms.h"

#include <gtest/gtest.h>

namespace plova {
namespace {

TEST(ServiceForms, CreateFileNamesAreBlankPadded32Characters) {
  std::vector<uint8_t> r = CreateFileRequest(2, "setup", 7, 0x01020304, 300);
  ASSERT_EQ(r.size(), 48u);
  EXPECT_EQ(std::string(r.begin() + 4, r.begin() + 36), "setup" + std::string(27, ' '));
  EXPECT_EQ(r[2], 2);
  EXPECT_EQ(r[36], 7);
  EXPECT_EQ(r[40], 0x04);
  EXPECT_EQ(r[44], 300 & 0xFF);
  EXPECT_EQ(r[45], 300 >> 8);
  // A long name is cut, never allowed to push the fields behind it.
  std::vector<uint8_t> cut = CreateFileRequest(1, std::string(40, 'n'), 1, 2, 3);
  ASSERT_EQ(cut.size(), 48u);
  EXPECT_EQ(cut[36], 1);
}

TEST(ServiceForms, ShortAnswersOfTheSmallServices) {
  EXPECT_FALSE(ProgressResult({1, 0, 2}).Total);                  // not exactly 4: both 0
  EXPECT_FALSE(DateTimeSetResult({1, 2, 3, 4, 5}, 0x04030201));   // 5 bytes: not a time answer
  EXPECT_TRUE(DateTimeSetResult({1, 2, 3, 4}, 0x04030201));
  EXPECT_FALSE(DateTimeResult({1, 2, 3, 4}).Extra.has_value());
  EXPECT_THROW(DateTimeResult({1, 2, 3}), EOvraError);
  EXPECT_THROW(BusAddressResult({'A'}), EOvraError);
  EXPECT_THROW(BusAddressResult({}), EOvraError);
}

TEST(ServiceForms, ReaderRefusesFieldsBeyondTheEndAndTreatsPartialOptionalsAsAbsent) {
  std::vector<uint8_t> data{1, 0, 3, 0, 'a', 'b'};
  TOvraPayloadReader r(data);
  EXPECT_EQ(r.U16("first"), 1);
  EXPECT_FALSE(r.OptionalCountedText().has_value());  // says 3, only 2 follow
  EXPECT_EQ(r.Position(), 2u);                        // and nothing was consumed
  try {
    r.Text(5, "name");
    ADD_FAILURE();
  } catch (const EOvraError& e) {
    EXPECT_STREQ(e.what(), "Answer too short for name (5 bytes at offset 2 of 6)");
  }
  EXPECT_EQ(r.OptionalU32(), 0x62610003u);
  EXPECT_FALSE(r.OptionalU16().has_value());
  EXPECT_TRUE(r.AtEnd());
}

} // namespace
} // namespace plova
