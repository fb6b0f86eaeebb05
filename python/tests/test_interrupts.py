"""A long solve lets the interpreter's other threads run, and Ctrl-C stops it.

Driven by the solve's own progress, never by a clock: another thread watches the count of
the solve's stop checks (gxeplan._core._stop_checks) and, once it has seen TICKS values of
it, sends SIGINT. A solve that holds the GIL gives that thread no turn until it has
finished, so it sees two values at most (before the solve and after it), sends nothing,
and the solve ends unstopped: the test fails. Uninterrupted, each solve below takes 15 to
20 seconds here; stopped, a tenth of one, on one loaded core as on many.
"""

from __future__ import annotations

import signal
import threading

import numpy as np
import pytest

import gxeplan
from gxeplan import _core

TICKS = 10
CARRIER = dict(k=4, probg=0.3, c=1, or_e=1.5, or_g=2)

LONG_SOLVES = {
    # Stop checks between chunks of simulated studies, of designs one by one.
    "simulated designs": lambda: gxeplan.power(ncases=np.full(200, 500), ror=2, simulate=20000,
                                               **CARRIER),
    # The same checks in a grid's rows.
    "a simulated grid": lambda: gxeplan.grid(ncases=500, ror=np.linspace(1.5, 2.5, 200),
                                             simulate=20000, **CARRIER),
    # Stop checks between designs alone: 25,000 searches of the likelihood-ratio test.
    "designs without simulation": lambda: gxeplan.detectable_ror(
        ncases=np.arange(100, 25100), power=0.8, test="lrt", k=100, probg=0.3, c=1, or_e=1.5,
        or_g=2),
}


@pytest.mark.parametrize("solve", list(LONG_SOLVES))
def test_another_thread_runs_during_a_solve_and_its_ctrl_c_stops_it(solve):
    main = threading.main_thread().ident
    solving = True
    seen: list[int] = []
    done = threading.Event()

    def on_sigint(signum, frame):
        # Only the solve is stopped: a signal handled after it, however late, is dropped.
        if solving:
            raise KeyboardInterrupt

    def watch():
        sent = False
        while not done.is_set():
            checks = _core._stop_checks()
            if not seen or checks != seen[-1]:
                seen.append(checks)
                if len(seen) >= TICKS and not sent:
                    signal.pthread_kill(main, signal.SIGINT)
                    sent = True

    previous = signal.signal(signal.SIGINT, on_sigint)
    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            try:
                LONG_SOLVES[solve]()
            finally:
                solving = False
    finally:
        done.set()
        watcher.join()
        signal.signal(signal.SIGINT, previous)
    assert len(seen) >= TICKS
    # The stop is forgotten once its solve has returned: the next one runs whole.
    assert 0 <= gxeplan.power(ncases=500, ror=2, simulate=10, **CARRIER)["sim_power"] <= 1

