#pragma once
// The user's named saved views of one recording; saved with the recording
// as the "SnapshotCamera" element.

#include "base/DateTime.h"

#include <memory>
#include <string>
#include <vector>

namespace plova {

class TXmlReader;
class TXmlWriter;

struct TSnapshot {
  std::string Data;  // view-settings text
  std::string Name;
  std::string Description;
  TDateTime DateTime = 0;
};

class TSnapshotCam {
public:
  TSnapshot& AddSnapshot(const std::string& data, const std::string& name);
  int Count() const { return static_cast<int>(FItems.size()); }
  TSnapshot& Item(int i) { return *FItems.at(static_cast<size_t>(i)); }
  const TSnapshot& Item(int i) const { return *FItems.at(static_cast<size_t>(i)); }
  TSnapshot& LastItem() { return *FItems.back(); }
  void Delete(int i);
  void Remove(const TSnapshot* snapshot);
  void Move(int from, int to);
  void ExtendAll(const std::string& channelText);
  void Clear() { FItems.clear(); }

  int Version() const { return FVersion; }
  void SetVersion(int v) { FVersion = v; }

  // The reader stands on the "SnapshotCamera" tag. A start tag lists the
  // views up to its end tag; an empty element, or a start and end tag with
  // nothing between (which the reader returns as one text element), holds
  // none.
  void ReadXml(TXmlReader& reader);
  void WriteXml(TXmlWriter& writer) const;

private:
  std::vector<std::unique_ptr<TSnapshot>> FItems;
  int FVersion = 1;
};

} // namespace plova
