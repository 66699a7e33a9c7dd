#include "ui/recording/TableCommands.h"

#include "export/TableView.h"
#include "ui/common/SystemFormat.h"
#include "ui/recording/RecordingManagerApi.h"
#include "ui/recording/TableFrame.h"

#include <QLayout>

#include <array>

namespace plova {

namespace {
// Menu items whose commands work; each joins the list when it is built.
constexpr std::array<std::string_view, 1> kBuiltItems{"x16xViewTableMenuItem"};
constexpr std::span<const std::string_view> kBuilt{kBuiltItems};
} // namespace

bool TTableCommands::IsBuilt(std::string_view objectName) { return ListedIn(kBuilt, objectName); }

TTableCommands::TTableCommands(const TCommandContext& context)
    : TAreaCommands(context), FTable(std::make_unique<TTableView>()) {
  FTable->SetFormatSettings(SystemFormatSettings());
}

TTableCommands::~TTableCommands() {
  // The frame (a child of the main window) would outlive these commands by a
  // moment; it must not draw from a model that is gone.
  delete FFrame.data();
}

TTableFrame* TTableCommands::Frame() const { return FFrame.data(); }

void TTableCommands::BuildFrame(QWidget* host) {
  FFrame = new TTableFrame(*FTable, host);
  if (host->layout()) host->layout()->addWidget(FFrame);
}

bool TTableCommands::FrameShown() const {
  return FFrame && FFrame->parentWidget() && !FFrame->parentWidget()->isHidden();
}

void TTableCommands::SetRecording(TRecording* recording) {
  if (recording != FTable->Recording()) FTable->SetRecording(recording);
  if (FrameShown()) FFrame->ShowTable(true);
}

void TTableCommands::ShowTable() {
  if (Context().Recordings) SetRecording(Context().Recordings->CurrentRecording());
  if (FFrame) FFrame->ShowTable(true);
}

} // namespace plova
