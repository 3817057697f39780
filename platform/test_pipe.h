// A pipe that a child process fills, named as a shell names one ("<(cmd)"
// gives /dev/fd/63): input with no size to ask for, for the readers' tests.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class ChildPipe {
 public:
  // The child writes `text` `times` times and ends; a reader that stops
  // early cuts it off.
  ChildPipe(const std::string& text, size_t times) {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      signal(SIGPIPE, SIG_IGN);
      for (size_t i = 0; i < times; ++i) {
        for (size_t done = 0; done < text.size();) {
          ssize_t n = write(ends[1], text.data() + done, text.size() - done);
          if (n <= 0) _exit(1);
          done += static_cast<size_t>(n);
        }
      }
      _exit(0);
    }
    close(ends[1]);
    read_end_ = ends[0];
  }
  ~ChildPipe() { WroteAll(); }
  ChildPipe(const ChildPipe&) = delete;
  ChildPipe& operator=(const ChildPipe&) = delete;

  std::string Path() const { return "/dev/fd/" + std::to_string(read_end_); }

  // Closes the parent's end and waits for the child: true when it wrote
  // every byte, false when the reader went away first.
  bool WroteAll() {
    if (read_end_ >= 0) close(read_end_);
    read_end_ = -1;
    if (pid_ <= 0) return wrote_all_;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    wrote_all_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return wrote_all_;
  }

 private:
  pid_t pid_ = -1;
  int read_end_ = -1;
  bool wrote_all_ = false;
};
