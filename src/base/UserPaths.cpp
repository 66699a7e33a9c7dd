/*
 * Works out per-user folders from the XDG variables with home-folder fallbacks, creates private
 * folders, and gives the user and host names. The home folder comes from $HOME, then the password
 * entry, then /tmp.
 */
#include "base/UserPaths.h"

#include "base/Errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plova {

namespace fs = std::filesystem;

namespace {

fs::path HomeFolder() {
  const char* h = std::getenv("HOME");
  if (h && *h) return h;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

// An unset or empty variable falls back as well, so with XDG_CONFIG_HOME=conf the result is
// ~/.config/plova; every result ends in a plova folder.
fs::path XdgFolder(const char* var, const fs::path& fallback) {
  const char* v = std::getenv(var);
  // Relative values are invalid and must be ignored.
  if (v && *v == '/') return fs::path(v) / "plova";
  return fallback / "plova";
}

} // namespace

fs::path ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", HomeFolder() / ".config"); }
fs::path StateFolder() { return XdgFolder("XDG_STATE_HOME", HomeFolder() / ".local" / "state"); }

fs::path RuntimeFolder() {
  const char* v = std::getenv("XDG_RUNTIME_DIR");
  if (v && *v == '/') return fs::path(v) / "plova";
  return fs::path("/tmp") / ("plova-" + std::to_string(getuid()));
}

void EnsurePrivateFolder(const fs::path& dir) {
  std::error_code ec;
  if (!dir.parent_path().empty()) fs::create_directories(dir.parent_path(), ec);
  // An existing folder is accepted here; the checks below decide whether it may be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    throw EFileError("Cannot create folder \"" + dir.string() + "\": " + std::strerror(errno));
  struct stat st {};
  // lstat does not follow links, so a symbolic link standing in place of the folder fails the
  // S_ISDIR test.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw EFileError("\"" + dir.string() + "\" is not a folder");
  if (st.st_uid != getuid())
    throw EFileError("Folder \"" + dir.string() + "\" belongs to another user");
  // chmod runs only when group or others hold any permission bit.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    throw EFileError("Cannot make folder \"" + dir.string() + "\" private: " + std::strerror(errno));
}

std::string UserName() {
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  if (const char* u = std::getenv("USER"); u && *u) return u;
  return std::to_string(getuid());
}

std::string ComputerName() {
  char buf[256] = {};
  // buf starts zeroed and gethostname may fill at most 255 bytes, so the last byte stays a
  // terminator.
  if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
  return buf;
}

} // namespace plova
