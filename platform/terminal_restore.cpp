#include "platform/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace terminal {
namespace {

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// What the handler needs, kept in plain storage: a handler may only make
// async-signal-safe calls.
volatile sig_atomic_t g_armed = 0;
int g_in_fd = -1;
int g_out_fd = -1;
termios g_modes;
char g_reset[256];
size_t g_reset_length = 0;
void (*g_on_resize)() = nullptr;
struct sigaction g_old[kSignalCount];
struct sigaction g_old_winch;

void OnFatalSignal(int sig) {
  if (g_armed) {
    g_armed = 0;
    if (g_reset_length > 0) {
      ssize_t ignored = write(g_out_fd, g_reset, g_reset_length);
      (void)ignored;
    }
    tcsetattr(g_in_fd, TCSAFLUSH, &g_modes);
  }
  // The handler was installed to run once (SA_RESETHAND): the signal, raised
  // again, now has its default effect as soon as this handler returns.
  raise(sig);
}

void OnResize(int) {
  if (g_on_resize != nullptr) g_on_resize();
}

}  // namespace

void SetResetBytes(const std::string& reset) {
  size_t length = reset.size() < sizeof g_reset ? reset.size() : 0;
  std::memcpy(g_reset, reset.data(), length);
  g_reset_length = length;
}

void ArmRestore(int in_fd, const termios& modes, int out_fd, void (*on_resize)()) {
  g_in_fd = in_fd;
  g_out_fd = out_fd;
  g_modes = modes;
  g_reset_length = 0;
  g_on_resize = on_resize;

  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND;
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kFatalSignals[i], &action, &g_old[i]);
    // A signal the process was told to ignore (a background job's SIGINT)
    // stays ignored.
    if (g_old[i].sa_handler == SIG_IGN) sigaction(kFatalSignals[i], &g_old[i], nullptr);
  }
  struct sigaction winch;
  std::memset(&winch, 0, sizeof winch);
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = OnResize;
  // Other calls of the program carry on through a resize; the key wait's
  // poll is never restarted, so it still sees the change.
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &g_old_winch);
  g_armed = 1;
}

void DisarmRestore() {
  if (!g_armed) return;
  g_armed = 0;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kFatalSignals[i], &g_old[i], nullptr);
  sigaction(SIGWINCH, &g_old_winch, nullptr);
}

}  // namespace terminal

