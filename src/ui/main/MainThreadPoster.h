#pragma once
// Completion of worker-thread jobs in the desktop program: each job is
// queued to the application object and runs in the UI thread's event loop.

namespace plova {

// Installs the poster for PostToMainThread; needs a Q(Core)Application.
void InstallQtMainThreadPoster();
// Removes it again before the application object goes.
void RemoveQtMainThreadPoster();

} // namespace plova
