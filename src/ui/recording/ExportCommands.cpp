#include "ui/recording/ExportCommands.h"

namespace plova {

namespace {
// Menu items whose commands work; each joins the list when it is built.
constexpr std::span<const std::string_view> kBuilt{};
} // namespace

bool TExportCommands::IsBuilt(std::string_view objectName) { return ListedIn(kBuilt, objectName); }

void TExportCommands::Export() {}
void TExportCommands::ExportAll() {}

} // namespace plova
