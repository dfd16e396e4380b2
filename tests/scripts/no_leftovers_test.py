#!/usr/bin/env python3
"""Tests of scripts/lib/no_leftovers, the play scripts' keeper: a script that leaves a process running fails under it
and the process is ended, a clean one passes with its own status, and a signal to the keeper reaches the script.

This process takes in the orphans of its descendants itself, so that a leftover that escaped the keeper comes here
and is ended by the test instead of running on.
"""

import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

KEEPER = Path(__file__).resolve().parents[2] / "scripts" / "lib" / "no_leftovers"
PR_SET_CHILD_SUBREAPER = 36
# Only a hang takes this long.
HANG_SECONDS = 60
# The keeper's grace after the script ends, short so that each case is quick.
GRACE_SECONDS = "0.2"

# The leftover: writes its process id to the file named by its argument and sleeps, as a server started in the
# background would; with IGNORE_TERM set it also ignores a request to end.
LEFTOVER = """\
[ -z "${IGNORE_TERM:-}" ] || trap '' TERM
echo $$ > "$1.new" && mv "$1.new" "$1"
exec sleep 1000
"""
# Leaves the leftover as an orphan in a session of its own: a middle process starts it and ends at once, and the
# script ends with STATUS once it has its process id.
ORPHANING = """\
sh -c 'setsid sh "$0" "$1" &' "$DIR/leftover.sh" "$DIR/leftover"
while [ ! -s "$DIR/leftover" ]; do sleep 0.01; done
exit "$STATUS"
"""
# Ends with the status that its signal chose, each signal that the keeper passes on written down. Short sleeps in the
# foreground, after each of which the shell runs the trap of a signal that came: one that came just before the shell
# waited for a child of the background could wait with it.
SIGNALLED = """\
trap 'echo INT > "$DIR/heard"; exit 5' INT
trap 'echo TERM > "$DIR/heard"; exit 7' TERM
trap 'echo HUP > "$DIR/heard"; exit 9' HUP
echo ready > "$DIR/ready"
while :; do sleep 0.05; done
"""


def descendants():
    """This process's running descendants, the orphans that it took in among them."""
    by_parent = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        fields = text[text.rindex(")") + 2:].split()
        if fields[0] not in ("Z", "X"):
            by_parent.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [os.getpid()]
    while todo:
        for child in by_parent.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def running(pid):
    """Whether the process runs; one that ended as an orphan taken in here is reaped."""
    try:
        os.waitpid(pid, os.WNOHANG)
    except ChildProcessError:
        pass
    try:
        with open(f"/proc/{pid}/stat") as stat:
            text = stat.read()
    except FileNotFoundError:
        return False
    return text[text.rindex(")") + 2] not in "ZX"


class NoLeftovers(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="no-leftovers-"))
        (self.dir / "leftover.sh").write_text(LEFTOVER)

    def tearDown(self):
        # What the keeper let run on came to this process, and ends here.
        for pid in descendants():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        while True:
            try:
                os.waitpid(-1, 0)
            except ChildProcessError:
                break
        for entry in self.dir.iterdir():
            entry.unlink()
        self.dir.rmdir()

    def keep(self, script, **environment):
        """The keeper started over `sh -c script`, with DIR and `environment` set for it."""
        env = dict(os.environ, DIR=str(self.dir), GRACE=GRACE_SECONDS, **environment)
        env.pop("NO_LEFTOVERS", None)
        # To a file, as a pipe would stay open in a leftover that escaped the keeper.
        with open(self.dir / "said", "w") as said:
            return subprocess.Popen([str(KEEPER), "sh", "-c", script], env=env, stderr=said)

    def finish(self, keeper):
        """The keeper's status and what it said, once it has ended."""
        try:
            code = keeper.wait(timeout=HANG_SECONDS)
        except subprocess.TimeoutExpired:
            keeper.kill()
            raise
        return code, (self.dir / "said").read_text()

    def test_a_clean_script_ends_with_its_own_status_and_knows_that_it_runs_under_the_keeper(self):
        for status in (0, 3):
            with self.subTest(status=status):
                # A child of its own that it waits for is no leftover.
                code, said = self.finish(
                    self.keep(f'[ "$NO_LEFTOVERS" = "$PPID" ] || exit 99; sleep 0.1 & wait; exit {status}')
                )
                self.assertEqual(code, status, said)
                self.assertNotIn("left running", said)

    def test_an_orphan_in_a_session_of_its_own_fails_the_script_is_named_and_ended(self):
        # The script's own failure is kept; a success becomes one.
        for status, ending, ignore_term in ((0, 1, ""), (3, 3, ""), (0, 1, "1")):
            with self.subTest(status=status, ignores_term=bool(ignore_term)):
                (self.dir / "leftover").unlink(missing_ok=True)
                keeper = self.keep(ORPHANING, STATUS=str(status), IGNORE_TERM=ignore_term)
                code, said = self.finish(keeper)
                pid = int((self.dir / "leftover").read_text())
                self.assertFalse(running(pid), f"the leftover {pid} runs on after the keeper ended")
                self.assertEqual(code, ending, said)
                self.assertIn(f"left running: {pid} sleep 1000", said)

    def test_a_signal_to_the_keeper_reaches_the_script_which_decides_how_it_ends(self):
        for name, status in (("INT", 5), ("TERM", 7), ("HUP", 9)):
            with self.subTest(signal=name):
                for entry in ("ready", "heard"):
                    (self.dir / entry).unlink(missing_ok=True)
                keeper = self.keep(SIGNALLED)
                deadline = time.monotonic() + HANG_SECONDS
                while not (self.dir / "ready").exists() and time.monotonic() < deadline:
                    time.sleep(0.01)
                keeper.send_signal(getattr(signal, f"SIG{name}"))
                code, said = self.finish(keeper)
                self.assertEqual(code, status, said)
                self.assertEqual((self.dir / "heard").read_text().strip(), name)
                self.assertNotIn("left running", said)


if __name__ == "__main__":
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit(f"cannot take in orphans: {os.strerror(ctypes.get_errno())}")
    unittest.main(verbosity=2)
