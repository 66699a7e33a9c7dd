#pragma once
// A raw pseudo-terminal published under a symbolic link: what every
// line front-end of the simulator opens.

#include <string>

namespace plova::sim {

// Opens a raw, non-blocking pseudo-terminal and points linkPath at its
// slave side (made beside the path and renamed over it, so a client
// reopening the path after a cut never finds it missing). Both descriptors
// are close-on-exec; the slave stays open so the master never sees EIO
// before a client connects. Raises std::runtime_error and leaves nothing
// open on failure.
void OpenLinkedPty(const std::string& linkPath, int& master, int& slave);

} // namespace plova::sim
