/*
 * Asks the watchdog's idle-link question through the shared message dialog and turns the dialog's
 * result into the connection's three-way answer.
 */
#include "ui/connection/IdleQuestionBox.h"

#include "base/Texts.h"
#include "ui/common/DialogStyle.h"
#include "ui/common/MessageDialog.h"

namespace plova {

TOvraIdleAnswer TIdleQuestionBox::AskEndIdleLink(int textId, int autoCloseMs) {
  TMessageOptions options;
  options.TimeoutMs = autoCloseMs;
  options.TimeoutResult = mr::Cancel;
  const int result = ShowMessageDialog(GetText(textId), ApplicationTitle(), TMsgIcon::Question,
                                       mb::Yes | mb::No | mb::Cancel, options, FParent);
  if (result == mr::Yes) return TOvraIdleAnswer::Yes;
  if (result == mr::No) return TOvraIdleAnswer::No;
  // A timeout already yields Cancel, and any other result, such as closing the window, counts as
  // Cancel too.
  return TOvraIdleAnswer::Cancel;
}

} // namespace plova
