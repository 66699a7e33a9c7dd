#include "ui/recording/PrintCommands.h"

namespace plova {

namespace {
// Menu items whose commands work; each joins the list when it is built.
constexpr std::span<const std::string_view> kBuilt{};
} // namespace

bool TPrintCommands::IsBuilt(std::string_view objectName) { return ListedIn(kBuilt, objectName); }

void TPrintCommands::Print() {}

} // namespace plova
