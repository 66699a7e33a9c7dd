#pragma once
// The watchdog's idle-link question as the one message dialog: Yes, No and
// Cancel, closing by itself (as Cancel) when nobody answers in time.

#include "connection/Connection.h"

class QWidget;

namespace plova {

class TIdleQuestionBox : public TOvraIdleQuestion {
public:
  explicit TIdleQuestionBox(QWidget* parent = nullptr) : FParent(parent) {}
  TOvraIdleAnswer AskEndIdleLink(int textId, int autoCloseMs) override;

private:
  QWidget* FParent;
};

} // namespace plova
