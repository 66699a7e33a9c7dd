/*
 * Builds the lines of the device and folder file lists, each line's text starting with the style
 * letter 'B'. An empty list becomes one placeholder line. The lines are sorted by name or date,
 * and a TFileListSort remembers the direction for each list in four bits. Numbered file names are
 * found by trying numbers upward from 0.
 */
#include "ovra/sensor/FileListLines.h"

#include "base/DataUtils.h"
#include "base/DateTime.h"
#include "base/DateTimeFormat.h"
#include "base/FilenameParser.h"
#include "base/Texts.h"
#include "ovra/sensor/FormattedLines.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace plova {

namespace fs = std::filesystem;

namespace {

constexpr char kFileStyle = 'B';

// A missing column reads as empty text.
std::string Column(const TFileLine& line, size_t column) {
  std::vector<std::string> cols = LineColumns(LineBody(line.Text));
  return column < cols.size() ? cols[column] : std::string();
}

// A text that is a prefix of the other sorts first, so "ab" comes before "ABC".
int CompareNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The whole trimmed text must be an integer: "12" passes, "12a" and "" fail.
bool ReadInteger(const std::string& text, long long& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  return ec == std::errc() && end == t.data() + t.size();
}

TDateTime LineDate(const TFileLine& line, TFileListSort::TList list, const TFormatSettings& fs) {
  // The device list holds the date in column 2, the folder list in column 1; "---" and dates that
  // fail to parse give 0.
  std::string text = Trim(Column(line, list == TFileListSort::kDeviceList ? 2 : 1));
  if (text == "---") return 0;
  // The folder list puts two blanks between date and time.
  std::string single;
  // Runs of blanks shrink to one, so "01.02.2020  10:00" becomes "01.02.2020 10:00".
  for (char c : text)
    if (c != ' ' || single.empty() || single.back() != ' ') single += c;
  TDateTime t = 0;
  return TryStrToDateTime(single, fs, t) ? t : 0;
}

// An empty item matches every name; "txt" and ".txt" both match "a.TXT", and the name must be
// longer than the ending.
bool MatchesExtension(const std::string& name, const std::string& item) {
  if (item.empty()) return true;
  const std::string ending = item[0] == '.' ? item : "." + item;
  return name.size() >= ending.size() &&
         CompareNoCase(name.substr(name.size() - ending.size()), ending) == 0 && name.size() > ending.size();
}

// A failed stat gives 0; a leap second of 60 is held to 59 so encoding can succeed.
TDateTime FileTimeLocal(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  std::tm tm{};
  time_t secs = st.st_mtime;
  localtime_r(&secs, &tm);
  TDateTime t = 0;
  TDateTimeParts parts{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                       tm.tm_sec > 59 ? 59 : tm.tm_sec, 0};
  return TryEncodeDateTime(parts, t) ? t : 0;
}

} // namespace

// The tab makes the placeholder a line with an empty second column; ListHasFiles checks the first
// line against this exact text.
std::string FileListPlaceholder() { return GetText(txt::NoValidFiles) + "\t"; }

bool ListHasFiles(const std::vector<TFileLine>& lines) {
  return !lines.empty() && lines.front().Text != FileListPlaceholder();
}

// Each line keeps its index in the directory listing; the placeholder carries -1.
std::vector<TFileLine> DeviceFileLines(const std::vector<std::string>& directoryLines) {
  std::vector<TFileLine> lines;
  for (size_t i = 0; i < directoryLines.size(); ++i)
    lines.push_back({std::string(1, kFileStyle) + directoryLines[i], static_cast<int>(i)});
  if (lines.empty()) lines.push_back({FileListPlaceholder(), -1});
  return lines;
}

std::vector<TFileLine> ListFolderFiles(const fs::path& folder, const std::string& extensions,
                                       const TFormatSettings& fs, bool* found) {
  // "txt;csv" gives the items "txt" and "csv"; an empty text gives one empty item, which lets
  // every file through.
  std::vector<std::string> items;
  size_t from = 0;
  while (true) {
    const size_t semi = extensions.find(';', from);
    items.push_back(extensions.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  std::vector<TFileLine> lines;
  std::error_code ec;
  // An error while listing ends the loop quietly with the lines found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    if (name.empty() || name[0] == '.' || !it->is_regular_file(typeError) || typeError) continue;
    if (!std::any_of(items.begin(), items.end(), [&](const std::string& x) { return MatchesExtension(name, x); }))
      continue;
    const TDateTime t = FileTimeLocal(it->path());
    lines.push_back({std::string(1, kFileStyle) + name + "\t" + DateToStr(t, fs) + "  " + TimeToStr(t, fs), -1});
  }
  // Directory order means nothing to a person: names ascending until a
  // header says otherwise.
  std::sort(lines.begin(), lines.end(), [](const TFileLine& a, const TFileLine& b) { return a.Text < b.Text; });
  // found is set before the placeholder goes in, so it tells a real file from the placeholder.
  if (found) *found = !lines.empty();
  if (lines.empty()) lines.push_back({FileListPlaceholder(), -1});
  return lines;
}

std::string FileLineName(const TFileLine& line) {
  // Column 0 with trailing blanks dropped.
  std::string name = Column(line, 0);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

void SortFileLines(std::vector<TFileLine>& lines, TFileListSort::TList list, bool byDate, bool ascending,
                   const TFormatSettings& fs) {
  // The placeholder list is left as it is.
  if (!ListHasFiles(lines)) return;
  std::vector<TFileLine> sorted = lines;
  // The helper sorts strings: sort positions and look the lines up.
  std::vector<std::string> order;
  // The keys are decimal indexes into lines, which stays unchanged until the sorted copy replaces
  // it.
  for (size_t i = 0; i < lines.size(); ++i) order.push_back(std::to_string(i));
  auto at = [&](const std::string& k) -> const TFileLine& { return lines[std::stoul(k)]; };
  auto nameBefore = [&](const std::string& ka, const std::string& kb) {
    const TFileLine& a = at(ka);
    const TFileLine& b = at(kb);
    int c = CompareNoCase(Trim(FileLineName(a)), Trim(FileLineName(b)));
    if (c == 0) {
      long long va = 0, vb = 0;
      // Equal names fall back to column 1, compared as integers only when both columns parse as
      // integers.
      if (ReadInteger(Column(a, 1), va) && ReadInteger(Column(b, 1), vb)) c = va < vb ? -1 : (va > vb ? 1 : 0);
    }
    return ascending ? c < 0 : c > 0;
  };
  auto dateBefore = [&](const std::string& ka, const std::string& kb) {
    const TDateTime da = LineDate(at(ka), list, fs);
    const TDateTime db = LineDate(at(kb), list, fs);
    return ascending ? da < db : da > db;
  };
  if (byDate)
    SortStrings(order, dateBefore);
  else
    SortStrings(order, nameBefore);
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = at(order[i]);
  lines = std::move(sorted);
}

// Each list owns four bits starting at shift (0 for the device list, 4 for the folder list):
// sorted, by date, name direction and date direction. A first name click on the device list finds
// bit value 4 clear, sorts ascending and sets it; the next click finds it set, sorts descending
// and clears it again.
void TFileListSort::Click(TList list, bool byDate, std::vector<TFileLine>& lines, const TFormatSettings& fs) {
  const int shift = list == kDeviceList ? 0 : 4;
  const uint8_t sortedBit = static_cast<uint8_t>(1u << shift);
  const uint8_t byDateBit = static_cast<uint8_t>(1u << (shift + 1));
  const uint8_t directionBit = static_cast<uint8_t>(1u << (shift + (byDate ? 3 : 2)));
  const bool first = (FBits & directionBit) == 0;
  // First order: names ascending, dates newest first.
  const bool ascending = byDate ? !first : first;
  SortFileLines(lines, list, byDate, ascending, fs);
  FBits = static_cast<uint8_t>(first ? FBits | directionBit : FBits & ~directionBit);
  FBits |= sortedBit;
  FBits = static_cast<uint8_t>(byDate ? FBits | byDateBit : FBits & ~byDateBit);
}

// Does nothing before a first Click on this list; the direction bit holds whether the last click
// was a first one, so the same order comes back.
void TFileListSort::Reapply(TList list, std::vector<TFileLine>& lines, const TFormatSettings& fs) const {
  const int shift = list == kDeviceList ? 0 : 4;
  if ((FBits & (1u << shift)) == 0) return;
  const bool byDate = (FBits & (1u << (shift + 1))) != 0;
  const bool firstWasLast = (FBits & (1u << (shift + (byDate ? 3 : 2)))) != 0;
  const bool ascending = byDate ? !firstWasLast : firstWasLast;
  SortFileLines(lines, list, byDate, ascending, fs);
}

std::string NumberedName(const std::string& name, int number) {
  char digits[16];
  // "%5.5d" pads to five digits: ("log", 7) gives "log-00007".
  std::snprintf(digits, sizeof digits, "%5.5d", number);
  return name + "-" + digits;
}

int FirstFreeNumber(const fs::path& folder, const std::string& baseName, const std::string& extension,
                    int lineCount) {
  // The extension is appended only when baseName does not already contain its text.
  const bool withExtension = baseName.find(extension) == std::string::npos;
  for (int n = 0; n < lineCount; ++n) {
    std::string name = Trim(NumberedName(baseName, n) + (withExtension ? "." + extension : ""));
    std::error_code ec;
    fs::path candidate;
    try {
      candidate = PathInFolder(folder, name);
    } catch (const std::exception&) {
      continue;  // a name that would leave the folder is never free
    }
    // A name whose existence check fails with an error is not taken as free.
    if (!fs::exists(candidate, ec) && !ec) return n;
  }
  // When every number below lineCount is taken, lineCount itself comes back.
  return lineCount;
}

} // namespace plova
