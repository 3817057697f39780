// Puts a terminal back as it was found when the process is ended by a signal
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crash signals); for the keyboard
// and screen files of the platform layer.
#pragma once

#include <termios.h>

#include <string>

namespace terminal {

// From now on a fatal signal first writes the reset bytes (see
// SetResetBytes; none at first) to `out_fd`, sets `modes` on `in_fd`, and
// then ends the process by the signal as it would have. `on_resize` (may be
// nullptr) is called from the SIGWINCH handler; it must only set a flag.
void ArmRestore(int in_fd, const termios& modes, int out_fd, void (*on_resize)());
// The bytes that put the terminal's screen back (at most 256; longer ones are
// not written).
void SetResetBytes(const std::string& reset);
// Puts the signal handlers back as they were before ArmRestore.
void DisarmRestore();

}  // namespace terminal
