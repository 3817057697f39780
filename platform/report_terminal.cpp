#include "platform/report_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/cp932.h"
#include "platform/text.h"

namespace {

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The controls that lay a report out on a terminal.
bool IsLayoutControl(unsigned char b) {
  return b == '\n' || b == '\r' || b == '\t' || b == '\f' || b == '\b';
}

// A single byte outside a pair: layout controls as they are, other controls
// and DEL as their glyphs, the rest as the code page has them.
void AppendSingle(int code_page, unsigned char b, std::string* out) {
  if (IsLayoutControl(b)) {
    out->push_back(static_cast<char>(b));
  } else if (b < 0x20 || b == 0x7F || code_page != 932) {
    AppendUtf8(Cp437ToUnicode(b), out);
  } else {
    char32_t c = Cp932ByteToUnicode(b);
    AppendUtf8(c != 0 ? c : U'?', out);
  }
}

}  // namespace

std::string ReportToUtf8::Feed(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (pending_lead_ >= 0) {
      auto lead = static_cast<unsigned char>(pending_lead_);
      pending_lead_ = -1;
      char32_t c = Cp932PairToUnicode(lead, b);
      if (c != 0) {
        AppendUtf8(c, &out);
        continue;
      }
      // No pair: the lead stands alone and this byte is read afresh.
      out.push_back('?');
    }
    if (code_page_ == 932 && IsSjisLead(b)) {
      pending_lead_ = b;
    } else {
      AppendSingle(code_page_, b, &out);
    }
  }
  return out;
}

std::string ReportToUtf8::Finish() {
  if (pending_lead_ < 0) return {};
  pending_lead_ = -1;
  return "?";
}

namespace {

// The converter between handle 1 and the terminal: a pipe whose reading end a
// thread empties into the terminal's own handle.
struct Converter {
  int from_program = -1;  // reading end of the pipe now on handle 1
  int terminal = -1;      // the terminal, as handle 1 was
  int wake[2] = {-1, -1}; // written once at exit: empty the pipe and stop
  pthread_t thread;
  ReportToUtf8* decoder = nullptr;
};
Converter g_converter;

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A terminal that is gone takes nothing more; the program carries on.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void* Pump(void*) {
  Converter& c = g_converter;
  char buffer[65536];
  bool stopping = false;
  for (;;) {
    if (!stopping) {
      pollfd fds[2] = {{c.from_program, POLLIN, 0}, {c.wake[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[1].revents != 0) {
        // Every write of the program has been made: what is left is in the
        // pipe, and is read without waiting from now on.
        stopping = true;
        fcntl(c.from_program, F_SETFL, fcntl(c.from_program, F_GETFL) | O_NONBLOCK);
      }
    }
    ssize_t n = read(c.from_program, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0 && errno == EAGAIN && !stopping) continue;
      break;
    }
    WriteAll(c.terminal, c.decoder->Feed(std::string_view(buffer, static_cast<size_t>(n))));
  }
  WriteAll(c.terminal, c.decoder->Finish());
  return nullptr;
}

void StopConverter() {
  Converter& c = g_converter;
  std::fflush(stdout);
  char byte = 1;
  ssize_t ignored = write(c.wake[1], &byte, 1);
  (void)ignored;
  pthread_join(c.thread, nullptr);
  // Handle 1 leads to the terminal again, for anything written after this.
  dup2(c.terminal, STDOUT_FILENO);
}

bool LocaleIsUtf8() {
  locale_t found = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (found == static_cast<locale_t>(0)) return false;
  bool utf8 = std::strcmp(nl_langinfo_l(CODESET, found), "UTF-8") == 0;
  freelocale(found);
  return utf8;
}

}  // namespace

bool ShowReportsAsUtf8(int code_page) {
  static bool started = false;
  if (started || !isatty(STDOUT_FILENO)) return false;
  const char* raw = std::getenv(kRawBytesVariable);
  if ((raw != nullptr && *raw != '\0') || !LocaleIsUtf8()) return false;

  Converter& c = g_converter;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  if (pipe2(c.wake, O_CLOEXEC) != 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return false;
  }
  std::fflush(stdout);
  c.terminal = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  c.from_program = pipe_fds[0];
  c.decoder = new ReportToUtf8(code_page);
  if (c.terminal < 0 || dup2(pipe_fds[1], STDOUT_FILENO) < 0 ||
      pthread_create(&c.thread, nullptr, Pump, nullptr) != 0) {
    if (c.terminal >= 0) {
      dup2(c.terminal, STDOUT_FILENO);
      close(c.terminal);
    }
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    close(c.wake[0]);
    close(c.wake[1]);
    delete c.decoder;
    return false;
  }
  close(pipe_fds[1]);
  started = true;
  std::atexit(StopConverter);
  return true;
}
