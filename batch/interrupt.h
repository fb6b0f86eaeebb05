#pragma once
// Stopping a long computation by a signal: Ctrl-C (SIGINT), SIGTERM (kill, timeout),
// SIGHUP (a terminal that closes), SIGPIPE (a reader that went away), and every other
// signal whose default would end the process from outside it: SIGQUIT, SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU (a CPU-time limit), SIGPOLL, SIGPWR and the
// real-time signals. The first of them only raises a flag that the computation polls, so
// that it can stop between rows, remove its temporaries and exit with 128 + the signal. A
// second one, for a row that takes too long to finish, removes the registered
// temporaries from within the handler and ends the process by that signal. SIGXFSZ (a
// file past `ulimit -f`) is ignored, so that the write fails with EFBIG and is reported.
//
// A signal that comes while the program waits in a system call that may never return (an
// InterruptibleWait: opening a FIFO that no one opens, writing to a pipe that no one
// empties) ends the process at once, after removing the temporaries, with the status of
// an orderly stop: the handler is installed with SA_RESTART, so the wait would otherwise
// go on and the flag never be seen.

namespace gxeplan {

// The shell's status for a process stopped by SIGINT: 128 + 2.
inline constexpr int kInterruptedStatus = 130;

// Installs the handler for those signals, and ignores SIGXFSZ, except for a signal whose
// disposition is already SIG_IGN (nohup ignores SIGHUP, a shell ignores SIGINT in
// background jobs, a parent may ignore SIGPIPE): that choice is the caller's; so is a
// handler installed before. With SA_RESTART, so that system calls of the rest of the
// program are not cut short. Calling it again is harmless.
void install_interrupt_handler();

// True once one of the signals has arrived since the handler was installed or the flag
// cleared.
bool interrupted();

// 128 + the first signal that arrived (130 for Ctrl-C); 0 while none has.
int interrupted_status();

// Lowers the flag, for a program that goes on after an interruption, and for tests.
void clear_interrupt();

// A temporary file that the handler removes when it ends the process. Returns a slot to
// give back to unregister_temporary, or -1 when the path is too long or every slot is
// taken (the temporary is then only removed on the orderly path).
int register_temporary(const char* path);
void unregister_temporary(int slot);

// Marks a system call that may wait without end, for the life of the object:
//
//   InterruptibleWait wait;
//   if (!wait.may_begin()) ...stop, as after any interruption...
//   const ssize_t written = ::write(fd, data, size);
//
// A signal before the object is made raises the flag as usual, and may_begin() says so;
// one after it ends the process from the handler. Checked in this order, no signal falls
// between the two.
class InterruptibleWait {
 public:
  InterruptibleWait();
  ~InterruptibleWait();
  InterruptibleWait(const InterruptibleWait&) = delete;
  InterruptibleWait& operator=(const InterruptibleWait&) = delete;

  bool may_begin() const { return !interrupted(); }
};

}  // namespace gxeplan
