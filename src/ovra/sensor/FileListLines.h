#pragma once
// The two lists of a file page: the files a device keeps and the matching
// files of a workstation folder, as formatted lines ("B" + columns split by
// tabs) that remember the directory index they came from. Listing a folder,
// sorting by a column header and finding the first free file number live
// here, without a window, so that every rule can be checked on its own.

#include "base/FormatSettings.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace plova {

struct TFileLine {
  std::string Text;  // the formatted line
  int Index = -1;    // directory index of a device line; -1 otherwise
};

// " Keine gültigen Dateien vorhanden!" and a tab, in the user's language:
// what a list without files shows.
std::string FileListPlaceholder();
// A list has files unless it is empty or starts with the placeholder.
bool ListHasFiles(const std::vector<TFileLine>& lines);
// "B" + each directory line, carrying its index; the placeholder alone when
// there is none.
std::vector<TFileLine> DeviceFileLines(const std::vector<std::string>& directoryLines);

// The plain files of a folder whose names end in one of the ";"-separated
// extensions (an empty item takes every file, ".x" the ending ".x", "x" the
// ending ".x"): "B" + name, tab, modification date, two blanks, time. Hidden
// files and anything but plain files are skipped. found tells whether any
// file was listed (else the placeholder stands alone).
std::vector<TFileLine> ListFolderFiles(const std::filesystem::path& folder, const std::string& extensions,
                                       const TFormatSettings& fs, bool* found = nullptr);

// The first column of a line without its style letter (a file or entry
// name, with the blanks of the device listing trimmed off the end).
std::string FileLineName(const TFileLine& line);

// The sort state of a page: which list was sorted by which header and in
// which order, so "refresh" can sort the fresh lists the same way.
class TFileListSort {
public:
  enum TList { kDeviceList = 0, kFolderList = 1 };

  // A click on a header of a list (byDate: the date header, else the name
  // header). The first click on a header sorts names ascending or dates
  // newest first, the next the other way round, and so on.
  void Click(TList list, bool byDate, std::vector<TFileLine>& lines, const TFormatSettings& fs);
  // Sorts a fresh list as its last click did; nothing when it was never
  // sorted.
  void Reapply(TList list, std::vector<TFileLine>& lines, const TFormatSettings& fs) const;

  uint8_t Bits() const { return FBits; }

private:
  uint8_t FBits = 0;
};

// Sorts by name (first column, locale-like text compare without case; for
// equal names by the second column as integers when both read as integers)
// or by date (the date column read in the workstation format, "---" or an
// unreadable date counting as 0). The placeholder is never moved.
void SortFileLines(std::vector<TFileLine>& lines, TFileListSort::TList list, bool byDate, bool ascending,
                   const TFormatSettings& fs);

// The first n for which folder/"<base>-<n in 5 digits>.<extension>" does not
// exist, trying n below lineCount (the lines of the folder's list); lineCount
// when all exist. When the base already holds the extension text the names
// get no extension.
int FirstFreeNumber(const std::filesystem::path& folder, const std::string& baseName, const std::string& extension,
                    int lineCount);

// "<name>-<number in 5 digits>".
std::string NumberedName(const std::string& name, int number);

} // namespace plova
