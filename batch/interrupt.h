#pragma once
// Ctrl-C during a long computation: the first SIGINT only raises a flag that the
// computation polls, so it can stop between rows, remove its temporaries and exit with
// kInterruptedStatus. A second SIGINT, for a row that takes too long to finish, removes
// the registered temporaries from within the handler and ends the process by SIGINT.

namespace gxeplan {

// The shell's status for a process stopped by SIGINT: 128 + 2.
inline constexpr int kInterruptedStatus = 130;

// Installs the SIGINT handler (with SA_RESTART, so that system calls of the rest of the
// program are not cut short). Calling it again is harmless.
void install_interrupt_handler();

// True once SIGINT has arrived since the handler was installed or the flag cleared.
bool interrupted();

// Lowers the flag, for a program that goes on after an interruption, and for tests.
void clear_interrupt();

// A temporary file that the second SIGINT removes. Returns a slot to give back to
// unregister_temporary, or -1 when the path is too long or every slot is taken (the
// temporary is then only removed on the orderly path).
int register_temporary(const char* path);
void unregister_temporary(int slot);

}  // namespace gxeplan
