/*
 * Exact, case-sensitive linear search of an area's built menu item names.
 */
#include "ui/common/AreaCommands.h"

#include <algorithm>

namespace plova {

bool TAreaCommands::ListedIn(std::span<const std::string_view> built, std::string_view name) {
  return std::find(built.begin(), built.end(), name) != built.end();
}

} // namespace plova
