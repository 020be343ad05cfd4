#!/usr/bin/env python3
"""xmrender --play under a pseudo-terminal, on SDL's disk audio driver (the
device writes what it plays into a file, in real time).

Usage: xmrender_play.py XMRENDER SONG_CHECK WORK_DIR

- the status line moves on; Space pauses ("paused") and resumes; Right goes
  to the next order and Left back; Escape ends it with status 0, the
  terminal restored;
- q ends it with status 0, and what the device played is the render's start;
- Ctrl-C ends it too (status 130), the terminal restored;
- with standard output not a terminal: nothing on it, and the song to its end;
- a MOD song plays as it renders;
- with no sound device: a clear error and status 1.
"""
import os
import pty
import select
import subprocess
import sys
import termios
import time

XMRENDER, SONG_CHECK, WORK = sys.argv[1:4]
os.makedirs(WORK, exist_ok=True)
SONG = os.path.join(WORK, "eight.xm")
subprocess.run([SONG_CHECK, "eight-fixture", SONG], check=True)
failures = []


def environment(recording):
    env = dict(os.environ)
    env["SDL_AUDIODRIVER"] = "disk"
    env["SDL_DISKAUDIOFILE"] = recording
    return env


class Session:
    """xmrender --play on a pseudo-terminal of its own (its controlling one)."""

    def __init__(self, recording, *extra):
        if os.path.exists(recording):
            os.remove(recording)
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.execve(XMRENDER, [XMRENDER, "--play", SONG, "--quiet", *extra], environment(recording))
        self.screen = ""
        self.mode = termios.tcgetattr(self.master)[3]

    def read_for(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.master], [], [], max(0, end - time.monotonic()))
            if ready:
                try:
                    self.screen += os.read(self.master, 4096).decode(errors="replace")
                except OSError:
                    return

    def lines(self):
        """The status lines shown so far, each as written over the one before."""
        return [line.strip() for line in self.screen.replace("\n", "\r").split("\r") if "order" in line]

    def key(self, keys):
        os.write(self.master, keys)

    def wait(self, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.read_for(0.05)
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                return os.waitstatus_to_exitcode(status)
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        return None

    def restored(self):
        mode = termios.tcgetattr(self.master)[3]
        return mode & (termios.ICANON | termios.ECHO) == self.mode & (termios.ICANON | termios.ECHO)

    def close(self):
        os.close(self.master)


# The status line moves on, the keys work, Escape ends it.
session = Session(os.path.join(WORK, "keys.raw"))
session.read_for(1.5)
if len(set(session.lines())) < 3:
    failures.append("the status line does not move on: %r" % session.lines())
session.key(b" ")
session.read_for(0.6)
paused = session.lines()[-1] if session.lines() else ""
session.read_for(0.5)
if "paused" not in paused or session.lines()[-1] != paused:
    failures.append("Space does not pause: %r" % session.lines()[-3:])
session.key(b" ")
session.read_for(0.6)
if "paused" in session.lines()[-1]:
    failures.append("Space does not resume: %r" % session.lines()[-1])
session.key(b"\x1b[C")
session.read_for(0.8)
if not session.lines()[-1].startswith("order 1/"):
    failures.append("Right does not go to the next order: %r" % session.lines()[-1])
session.key(b"\x1b[D")
session.read_for(0.8)
if not session.lines()[-1].startswith("order 0/"):
    failures.append("Left does not go back to the order before: %r" % session.lines()[-1])
session.key(b"\x1b")
status = session.wait()
if status != 0:
    failures.append("Escape ends with status %r" % status)
if not session.restored():
    failures.append("the terminal is not restored after Escape")
session.close()

# q ends it; the device played the render's start.
recording = os.path.join(WORK, "start.raw")
session = Session(recording)
session.read_for(2.0)
session.key(b"q")
status = session.wait()
if status != 0:
    failures.append("q ends with status %r" % status)
if not session.restored():
    failures.append("the terminal is not restored after q")
session.close()


def check_render_start(song, recording, name):
    """What the device played (the recording) is the render's start, a second of it at least."""
    render = os.path.join(WORK, name + ".wav")
    subprocess.run([XMRENDER, song, render, "--quiet", "--seconds", "10"], check=True)
    with open(render, "rb") as file:
        rendered = file.read()[44:]
    with open(recording, "rb") as file:
        played = file.read()
    # The device may play some silence before the ring starts: find where the
    # song's first sound lies in the recording.
    first = next(i for i in range(0, len(rendered), 2) if rendered[i:i + 2] != b"\0\0")
    first -= first % 4
    at = played.find(rendered[first:first + 8192])
    offset = at - first
    compared = min(len(played) - offset, len(rendered))
    if at < 0 or offset < 0 or compared < 44100 * 4:
        failures.append("%s: the recording (%d bytes) does not hold the render's start" % (name, len(played)))
    elif played[offset:offset + compared] != rendered[:compared] or any(played[:offset]):
        failures.append("%s: the recording differs from the render's start" % name)


check_render_start(SONG, recording, "start")

# Ctrl-C, through the terminal.
session = Session(os.path.join(WORK, "interrupt.raw"))
session.read_for(0.8)
session.key(b"\x03")
status = session.wait()
if status != 130:
    failures.append("Ctrl-C ends with status %r" % status)
if not session.restored():
    failures.append("the terminal is not restored after Ctrl-C")
session.close()

# Standard output not a terminal: nothing but errors, and the song to its end.
recording = os.path.join(WORK, "quiet.raw")
result = subprocess.run([XMRENDER, "--play", SONG, "--quiet", "--seconds", "1"], env=environment(recording),
                        stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
if result.returncode != 0 or result.stdout:
    failures.append("without a terminal: status %d, output %r" % (result.returncode, result.stdout[:200]))
if os.path.getsize(recording) < 44100 * 4:
    failures.append("without a terminal the song does not play on")

# A MOD song plays on the device as it renders.
MOD = os.path.join(WORK, "vibrato.mod")
subprocess.run([SONG_CHECK, "mod-fixture", MOD], check=True)
recording = os.path.join(WORK, "mod.raw")
result = subprocess.run([XMRENDER, "--play", MOD, "--quiet", "--seconds", "1.5"], env=environment(recording),
                        stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
if result.returncode != 0 or b"xmrender:" in result.stderr:
    failures.append("a MOD: status %d, %r" % (result.returncode, result.stderr[:200]))
else:
    check_render_start(MOD, recording, "mod")

# No sound device.
env = dict(os.environ)
env["SDL_AUDIODRIVER"] = "no-such-driver"
result = subprocess.run([XMRENDER, "--play", SONG, "--quiet"], env=env, stdin=subprocess.DEVNULL,
                        capture_output=True, timeout=20)
if result.returncode != 1 or b"xmrender: no sound device: " not in result.stderr:
    failures.append("no sound device: status %d, %r" % (result.returncode, result.stderr))

if failures:
    print("xmrender --play:\n  " + "\n  ".join(failures))
    sys.exit(1)
print("xmrender --play: all well")
