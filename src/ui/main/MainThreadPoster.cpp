/*
 * Gives SetMainThreadPoster a poster that queues each function on the application object, so Qt's
 * event loop runs it in that object's thread; Remove sets the poster back to null.
 */
#include "ui/main/MainThreadPoster.h"

#include "base/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace plova {

void InstallQtMainThreadPoster() {
  SetMainThreadPoster([](std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
  });
}

void RemoveQtMainThreadPoster() { SetMainThreadPoster(nullptr); }

} // namespace plova
