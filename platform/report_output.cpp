#include "platform/report_output.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/result_codes.h"

namespace {

struct ReportSink {
  int fd = STDOUT_FILENO;
  // The code of the first write that failed; 0 while all went well.
  uint16_t failed = 0;
};

ReportSink g_sink;
std::FILE* g_stream = nullptr;

// The reader of the pipe has gone: nobody is left to tell, so the program
// ends as the pipe's signal ends it, also when the signal was ignored or
// blocked by whoever started us.
[[noreturn]] void EndAtClosedPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_only, nullptr);
  raise(SIGPIPE);
  _exit(128 + SIGPIPE);
}

ssize_t WriteReport(void* cookie, const char* data, size_t size) {
  auto* sink = static_cast<ReportSink*>(cookie);
  // After a failure nothing more is written: a later write that works
  // would leave a gap in the report.
  if (sink->failed != 0) return static_cast<ssize_t>(size);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(sink->fd, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A handle left non-blocking by a shell: wait until it takes more.
      struct pollfd wait = {sink->fd, POLLOUT, 0};
      poll(&wait, 1, -1);
      continue;
    }
    if (n < 0 && errno == EPIPE) EndAtClosedPipe();
    sink->failed = n < 0 ? CodeFromErrno(errno, nullptr, IoDirection::kWrite) : rc::kWriteFault;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

void UseReportStream() {
  if (g_stream != nullptr) return;
  cookie_io_functions_t functions = {};
  functions.write = WriteReport;
  std::FILE* stream = fopencookie(&g_sink, "w", functions);
  if (stream == nullptr) return;
  // A terminal shows each line as it is finished, as standard output does.
  if (isatty(g_sink.fd)) std::setvbuf(stream, nullptr, _IOLBF, BUFSIZ);
  g_stream = stream;
  stdout = stream;
}

void WriteReportBlock(std::FILE* out, const char* data, size_t size) {
  if (out != g_stream) {
    std::fwrite(data, 1, size, out);
    return;
  }
  std::fflush(out);
  // A failure is kept in the sink, for EndReport.
  WriteReport(&g_sink, data, size);
}

uint16_t EndReport(std::FILE* out, std::FILE* err, const char* message) {
  errno = 0;
  const bool flushed = std::fflush(out) == 0;
  const int flush_errno = errno;
  if (!std::ferror(out) && !(out == g_stream && g_sink.failed != 0)) return 0;
  uint16_t code = rc::kWriteFault;
  if (out == g_stream && g_sink.failed != 0) {
    code = g_sink.failed;
  } else if (!flushed && flush_errno != 0) {
    code = CodeFromErrno(flush_errno, nullptr, IoDirection::kWrite);
  }
  std::fprintf(err, message, code);
  std::fflush(err);
  return code;
}
