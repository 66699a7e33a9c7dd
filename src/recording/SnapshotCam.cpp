/*
 * Keeps an ordered list of named view snapshots, each stored on the heap so references returned to
 * callers stay valid while the list grows. Editing methods quietly ignore indexes or pointers that
 * do not match. ReadXml appends the "Snapshot" empty elements found inside a "SnapshotCamera"
 * element. WriteXml writes the same structure back.
 */
#include "recording/SnapshotCam.h"

#include "base/XmlStream.h"
#include "recording/History.h"

namespace plova {

// The timestamp is the local time of the call, and the Description starts empty.
TSnapshot& TSnapshotCam::AddSnapshot(const std::string& data, const std::string& name) {
  auto s = std::make_unique<TSnapshot>();
  s->Data = data;
  s->Name = name;
  s->DateTime = NowLocal();
  FItems.push_back(std::move(s));
  return *FItems.back();
}

void TSnapshotCam::Delete(int i) {
  // An out-of-range index is ignored, not reported.
  if (i < 0 || i >= Count()) return;
  FItems.erase(FItems.begin() + i);
}

// Matches by object identity, not by content. A pointer not in the list removes nothing.
void TSnapshotCam::Remove(const TSnapshot* snapshot) {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == snapshot) {
      FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void TSnapshotCam::Move(int from, int to) {
  // Bad indexes or from == to leave the order as it is.
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
  auto s = std::move(FItems[static_cast<size_t>(from)]);
  FItems.erase(FItems.begin() + from);
  // The insert index refers to the shortened list, so the item ends at position to. With A B C D,
  // Move(0, 2) gives B C A D.
  FItems.insert(FItems.begin() + to, std::move(s));
}

void TSnapshotCam::ExtendAll(const std::string& channelText) {
  // Each snapshot's Data is replaced by InsertChannelText's result for that text.
  for (auto& s : FItems) s->Data = InsertChannelText(s->Data, channelText);
}

namespace {
std::string AttrOr(const TXmlReader& r, const char* name, const std::string& def) {
  return r.HasAttr(name) ? XmlUnescape(r.GetRaw(name)) : def;
}
} // namespace

void TSnapshotCam::ReadXml(TXmlReader& reader) {
  // Version is read before the tag kind is checked, so an empty element still sets it.
  FVersion = static_cast<int>(reader.GetInt("Version", 1));
  // An empty element, or a text element, holds no views. Items already in the list stay, because
  // reading only appends.
  if (reader.TagKind() != TXmlTagKind::Open) return;
  for (;;) {
    reader.NextTag();
    if (reader.TagKind() == TXmlTagKind::Close && reader.TagName() == "SnapshotCamera") return;
    // Any tag other than an empty "Snapshot" is skipped, including nested elements' tags.
    if (reader.TagKind() != TXmlTagKind::Empty || reader.TagName() != "Snapshot") continue;
    auto s = std::make_unique<TSnapshot>();
    s->Data = AttrOr(reader, "Data", "");
    s->Description = AttrOr(reader, "Description", "");
    s->Name = AttrOr(reader, "Name", "");
    // A missing DateTime attribute becomes the time of reading.
    s->DateTime = reader.HasAttr("DateTime") ? reader.GetDateTime("DateTime", NowLocal()) : NowLocal();
    FItems.push_back(std::move(s));
  }
}

void TSnapshotCam::WriteXml(TXmlWriter& writer) const {
  // The Version attribute is written as 1, not as FVersion. Like the Snapshot attributes, it is
  // given before the element it belongs to.
  writer.AddAttrInt("Version", 1);
  writer.OpenElement("SnapshotCamera");
  for (const auto& s : FItems) {
    writer.AddAttrString("Data", s->Data);
    writer.AddAttrString("Description", s->Description);
    writer.AddAttrString("Name", s->Name);
    writer.AddAttrDateTime("DateTime", s->DateTime);
    writer.EmptyElement("Snapshot");
  }
  // Start and end tags are written even with no views; ReadXml treats that as an element holding
  // none.
  writer.CloseElement("SnapshotCamera");
}

} // namespace plova
