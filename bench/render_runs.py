# render_runs.py - how bench/faithfulness and bench/faithfulness-rules run
# the players: each command with a time limit, a refusal told by its reason
# (without the song's path, which the reports never print), the peers'
# renders and openmpt123's --info kept in a cache, and songs measured in
# parallel.
#
# The cache (a folder of the build folder) keeps each peer render under a
# key made of the song's bytes, the player's version (its --version line)
# and the render's options, so a run after a change to our player renders
# only ours again. A peer that refused a song is kept as refused, with its
# reason, under the same key.
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import wave

TIMEOUT_BASE = 120.0  # seconds a render may take on top of TIMEOUT_PER_SECOND per second rendered
TIMEOUT_PER_SECOND = 5.0


def default_jobs():
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:
        return max(1, os.cpu_count() or 1)


def player_version(program):
    """The first line of `program --version`, or "" where it tells none."""
    try:
        done = subprocess.run([program, "--version"], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return ""
    for line in (done.stdout + done.stderr).splitlines():
        if line.strip():
            return line.strip()
    return ""


def song_digest(path):
    with open(path, "rb") as song:
        return hashlib.sha256(song.read()).hexdigest()


def reason(text, song):
    """A player's complaint as one line, without the song's path or name and
    without the program's name in front."""
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    if not lines:
        return "failed without a message"
    # The last line that says something of the song wins over usage notes.
    line = lines[-1]
    for candidate in reversed(lines):
        if song in candidate or os.path.basename(song) in candidate or "rror" in candidate:
            line = candidate
            break
    for name in (song, os.path.basename(song)):
        if name:
            line = line.replace(name, "SONG")
    line = re.sub(r"^[\w.+-]+: ", "", line)  # the program's name
    line = re.sub(r"^SONG: ", "", line)
    return line or "failed without a message"


def run(command, song, seconds):
    """Runs a render or a query: (True, output) or (False, reason)."""
    try:
        # A song's title or tracker field may hold any bytes: they never end the run.
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, encoding="utf-8",
                              errors="replace", timeout=TIMEOUT_BASE + TIMEOUT_PER_SECOND * seconds)
    except subprocess.TimeoutExpired:
        return False, "still running after %d s" % (TIMEOUT_BASE + TIMEOUT_PER_SECOND * seconds)
    except OSError as error:
        return False, "cannot run %s: %s" % (command[0], error.strerror)
    if done.returncode != 0:
        return False, reason(done.stderr + "\n" + done.stdout, song)
    return True, done.stdout + done.stderr


def empty(path):
    """Whether a WAV holds no sound at all (a peer that cannot load a song may
    still end with status 0, having written only the header)."""
    try:
        with wave.open(path, "rb") as wav:
            return wav.getnframes() == 0
    except (OSError, EOFError, wave.Error):
        return True


def rendered(command, song, out, seconds):
    """Runs a render: None, or the reason it played nothing."""
    ok, said = run(command, song, seconds)
    if not ok:
        return said
    if not os.path.isfile(out):
        return "wrote no render"
    if empty(out):
        return reason(said, song) if said.strip() else "rendered nothing"
    return None


def render(command, song, out, seconds):
    """Renders with our player (never cached): None, or the reason it refused."""
    return rendered(command, song, out, seconds)


class Cache:
    """The peers' renders and openmpt123's reports, by song, version and options."""

    def __init__(self, folder, versions):
        self.folder = folder
        self.versions = versions
        os.makedirs(folder, exist_ok=True)

    def key(self, player, digest, options):
        text = "\0".join([player, self.versions.get(player, ""), digest] + list(options))
        return player + "-" + hashlib.sha256(text.encode()).hexdigest()[:32]

    def _store(self, path, text):
        partial = "%s.%d.part" % (path, os.getpid())
        with open(partial, "w", encoding="utf-8") as stored:
            stored.write(text)
        os.replace(partial, path)

    def render(self, player, digest, options, command_for, song, out, seconds):
        """The peer's render: (None, the cached WAV) or (the reason it
        refused, None); out, where given, gets a copy of the WAV."""
        base = os.path.join(self.folder, self.key(player, digest, options))
        if not os.path.isfile(base + ".wav") and not os.path.isfile(base + ".refused"):
            partial = "%s.%d.part.wav" % (base, os.getpid())
            said = rendered(command_for(partial), song, partial, seconds)
            if said is None:
                os.replace(partial, base + ".wav")
            else:
                if os.path.exists(partial):
                    os.remove(partial)
                self._store(base + ".refused", said + "\n")
        if os.path.isfile(base + ".refused"):
            with open(base + ".refused", encoding="utf-8") as refused:
                return refused.read().strip(), None
        if out is not None:
            shutil.copyfile(base + ".wav", out)
        return None, base + ".wav"

    def output(self, player, digest, options, command, song):
        """A query's output (openmpt123 --info), or None where it failed."""
        base = os.path.join(self.folder, self.key(player, digest, options))
        if not os.path.isfile(base + ".txt") and not os.path.isfile(base + ".refused"):
            ok, said = run(command, song, 0)
            self._store(base + (".txt" if ok else ".refused"), said)
        if os.path.isfile(base + ".refused"):
            return None
        with open(base + ".txt", encoding="utf-8") as text:
            return text.read()


def in_parallel(function, tasks, jobs):
    """function(task) for every task, jobs processes at once: the results,
    in the tasks' order, each as soon as it and those before it are done."""
    if jobs <= 1 or len(tasks) <= 1:
        for task in tasks:
            yield function(task)
        return
    with concurrent.futures.ProcessPoolExecutor(max_workers=min(jobs, len(tasks))) as pool:
        yield from pool.map(function, tasks)
