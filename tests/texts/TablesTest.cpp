#include "base/Texts.h"

#include <gtest/gtest.h>

using namespace plova;

TEST(TextTables, EnglishMainWindowCaption) { EXPECT_EQ(GetTextIn(TLanguage::English, 71), "File"); }
