#include "ui/recording/TableCommands.h"

namespace plova {

namespace {
// Menu items whose commands work; each joins the list when it is built.
constexpr std::span<const std::string_view> kBuilt{};
} // namespace

bool TTableCommands::IsBuilt(std::string_view objectName) { return ListedIn(kBuilt, objectName); }

void TTableCommands::ShowTable() {}

} // namespace plova
