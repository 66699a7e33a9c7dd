// The lists of a file page: folder listing, placeholder, header sorting and
// the first free file number.
#include "ovra/sensor/FileListLines.h"

#include "base/FormatSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utime.h>

namespace plova {
namespace {

namespace fs = std::filesystem;

// Removes whatever an earlier run left in the folder before creating it, so every test starts from
// an empty directory under HOME.
fs::path TempFolder(const std::string& name) {
  fs::path p = fs::path(std::getenv("HOME")) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Writes one byte so the file exists. An mtime of 0 keeps the time the write gave; any other value
// sets both access and modification time to those seconds.
void Touch(const fs::path& p, time_t mtime = 0) {
  std::ofstream(p) << "x";
  if (mtime) {
    utimbuf t{mtime, mtime};
    utime(p.c_str(), &t);
  }
}

std::vector<std::string> Names(const std::vector<TFileLine>& lines) {
  std::vector<std::string> out;
  for (const TFileLine& l : lines) out.push_back(FileLineName(l));
  return out;
}

TEST(FileListLines, FolderListingTakesTheExtensionsAndShowsThePlaceholderWhenEmpty) {
  const fs::path dir = TempFolder("listing");
  TFormatSettings f;
  // Starts as true, so the expectation below shows that ListFolderFiles cleared the flag itself.
  bool found = true;
  auto lines = ListFolderFiles(dir, "cvrf", f, &found);
  EXPECT_FALSE(found);
  // An empty folder still yields one line, the placeholder, and ListHasFiles counts that as no
  // files.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FALSE(ListHasFiles(lines));
  EXPECT_EQ(lines[0].Text, FileListPlaceholder());

  // Only regular, visible files count. The hidden file and the directory named like a match stay
  // out, and the extension matches regardless of case.
  Touch(dir / "b.cvrf");
  Touch(dir / "a.CVRF");
  Touch(dir / "c.txt");
  Touch(dir / ".hidden.cvrf");
  fs::create_directory(dir / "sub.cvrf");
  lines = ListFolderFiles(dir, "cvrf", f, &found);
  EXPECT_TRUE(found);
  EXPECT_TRUE(ListHasFiles(lines));
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"a.CVRF", "b.cvrf"}));
  // Each line starts with the style letter B, then the name and a tab.
  EXPECT_EQ(lines[0].Text.substr(0, 8), "Ba.CVRF\t");
  // Extensions are separated by semicolons and may carry a leading dot.
  EXPECT_EQ(Names(ListFolderFiles(dir, ".txt;cvrf", f)), (std::vector<std::string>{"a.CVRF", "b.cvrf", "c.txt"}));
  // An empty extension list takes every visible regular file: a.CVRF, b.cvrf and c.txt.
  EXPECT_EQ(ListFolderFiles(dir, "", f).size(), 3u);
}

TEST(FileListLines, DeviceEntriesSortByNameThenNumberAndByDate) {
  TFormatSettings f;
  // Fields are name, number and date, split by tabs. Index is the input position: PRESS 5 is 0,
  // PRESS 12 is 1, ALPHA is 2 and beta is 3. "---" stands for no date.
  auto lines = DeviceFileLines({"PRESS\t5\t01/02/2024  10:00:00", "PRESS\t12\t03/02/2024  10:00:00",
                                "ALPHA\t7\t02/02/2024  10:00:00", "beta\t1\t---"});
  TFileListSort sort;
  // false selects the name header. Names compare without case, so beta falls between ALPHA and
  // PRESS.
  sort.Click(TFileListSort::kDeviceList, false, lines, f);
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"ALPHA", "beta", "PRESS", "PRESS"}));
  EXPECT_EQ(lines[2].Index, 0);
  EXPECT_EQ(lines[3].Index, 1);  // PRESS 5 before PRESS 12: the numbers compare as integers
  EXPECT_EQ(sort.Bits(), 0b0101);
  // A second click on the same header reverses the order, so PRESS 12 now comes first.
  sort.Click(TFileListSort::kDeviceList, false, lines, f);
  EXPECT_EQ(lines[0].Index, 1);
  EXPECT_EQ(sort.Bits(), 0b0001);

  // The first click on the date header puts the newest first, "---" last.
  sort.Click(TFileListSort::kDeviceList, true, lines, f);
  EXPECT_EQ(lines.front().Index, 1);
  EXPECT_EQ(lines.back().Index, 3);
  EXPECT_EQ(sort.Bits(), 0b1011);
  sort.Click(TFileListSort::kDeviceList, true, lines, f);
  EXPECT_EQ(lines.front().Index, 3);
  EXPECT_EQ(lines.back().Index, 1);

  // A fresh list is sorted as the last click did; the folder list was never
  // sorted and stays as it is.
  auto fresh = DeviceFileLines({"A\t1\t03/02/2024  10:00:00", "B\t1\t01/02/2024  10:00:00"});
  sort.Reapply(TFileListSort::kDeviceList, fresh, f);
  EXPECT_EQ(Names(fresh), (std::vector<std::string>{"B", "A"}));
  // The copy already reads B, A, so this shows only that Reapply leaves a list with no click of
  // its own untouched.
  auto folder = fresh;
  sort.Reapply(TFileListSort::kFolderList, folder, f);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"B", "A"}));

  // An empty device list is the placeholder line, and a click keeps it as the only line.
  auto empty = DeviceFileLines({});
  sort.Click(TFileListSort::kDeviceList, false, empty, f);
  EXPECT_EQ(empty.size(), 1u);
  EXPECT_FALSE(ListHasFiles(empty));
}

TEST(FileListLines, FolderDatesSortNewestFirst) {
  const fs::path dir = TempFolder("dates");
  Touch(dir / "old.cvrf", 1000000000);
  Touch(dir / "new.cvrf", 1700000000);
  Touch(dir / "mid.cvrf", 1500000000);
  TFormatSettings f;
  auto lines = ListFolderFiles(dir, "cvrf", f);
  TFileListSort sort;
  sort.Click(TFileListSort::kFolderList, true, lines, f);
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"new.cvrf", "mid.cvrf", "old.cvrf"}));
  // The folder list's bits sit four places above the device list's: 0b1011 shifted left by four.
  EXPECT_EQ(sort.Bits(), 0b10110000);
}

TEST(FileListLines, FirstFreeNumber) {
  const fs::path dir = TempFolder("numbers");
  TFormatSettings f;
  // On the empty folder this counts 1, the placeholder line.
  auto count = [&] { return static_cast<int>(ListFolderFiles(dir, "cvrf", f).size()); };
  EXPECT_EQ(FirstFreeNumber(dir, "T", "cvrf", count()), 0);
  Touch(dir / "T-00001.cvrf");
  // T-00001 is taken, but 0 is still free.
  EXPECT_EQ(FirstFreeNumber(dir, "T", "cvrf", count()), 0);
  Touch(dir / "T-00000.cvrf");
  // Both 0 and 1 are taken now, so the answer is 2.
  EXPECT_EQ(FirstFreeNumber(dir, "T", "cvrf", count()), 2);
  // A base name that already holds the extension gets none.
  Touch(dir / "T.cvrf-00000");
  EXPECT_EQ(FirstFreeNumber(dir, "T.cvrf", "cvrf", 5), 1);
  // The number is padded to five digits after a hyphen.
  EXPECT_EQ(NumberedName("PRESS", 17), "PRESS-00017");
}

} // namespace
} // namespace plova
