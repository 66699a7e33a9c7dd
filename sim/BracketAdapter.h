#pragma once
// The bracket-text CAN bridge: one frame per "[S<len>:<id, 4 hex>:<data>]"
// or "[E<len>:<id, 8 hex>:<data>]" (no data part for an empty frame), no
// terminator and no acknowledgement of its own. Malformed frames are dropped.

#include "CanAdapter.h"

namespace plova::sim {

class TBracketAdapter : public TCanAdapter {
public:
  void FromWire(const uint8_t* bytes, size_t count) override;
  void Reset() override;

protected:
  std::string FormatFrame(uint32_t id, const std::vector<uint8_t>& data) const override;

private:
  void Frame(const std::string& text);

  std::string FText;
  bool FInFrame = false;
};

} // namespace plova::sim
