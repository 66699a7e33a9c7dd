#pragma once
// The mouse pointers of the graph tools: the platform's cross, hand and
// resize shapes where they fit, small drawn pictures for the magnifiers, the
// trackers, the caliper and the remark tool. The UI thread (needs a
// QGuiApplication).

#include "view/GraphTools.h"

#include <QCursor>

namespace plova {

QCursor ToolCursor(TPointerShape shape);

} // namespace plova
