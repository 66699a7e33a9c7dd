/*
 * Runs a program as a child whose stdin, stdout and stderr are three pipes, hands it the given
 * input, and collects both outputs until each reaches end of file before reaping the child. The
 * exit code is the child's own status, 127 when execv fails, or 128 plus the signal number when
 * the child was killed by a signal.
 */
#include "common/Process.h"

#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace plova::test {

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child keeps only descriptors 0 to 2; if it held the write end of its own stdin, it would
    // never see end of file there.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  // The parent drops the child's ends; while it held out[1] or err[1], the reads below would never
  // return 0.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (!input.empty()) {
    ssize_t n = write(in[1], input.data(), input.size());
    (void)n;
  }
  // Closing this tells the child that its input is complete.
  close(in[1]);
  TProcessResult r;
  // Both outputs are read as data arrives, so a child that fills one pipe is not blocked while the
  // other pipe is waited on.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      // End of file or a read error retires that stream; setting fd to -1 makes poll skip it.
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? r.Out : r.Err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by signal 9 gives 137.
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

} // namespace plova::test
