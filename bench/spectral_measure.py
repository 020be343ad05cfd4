# spectral_measure.py - the measure bench/faithfulness and bench/rules share:
# how closely one 16-bit stereo 44100 Hz render sounds like a reference.
#
# Per channel (left with left, right with right): the short-time magnitude
# spectrum of both renders (Hann windows of 2048 samples, hop 1024, all 1025
# bins), and the Pearson correlation of all those magnitudes (every window
# and bin) taken as one series. 1 is the same sound up to loudness; a wrong
# note, a missing slide or a volume that stays up where the reference fades
# lowers it. Plain magnitudes (no logarithm) weigh each window by how loud it
# is, as a listener does; phase and start offsets of a few samples do not
# count. Both renders silent counts as 1, one silent as 0.
#
# Also the commands that render a song with openmpt123 (the reference, run
# as a program with linear interpolation) and with xmrender.
import os
import re
import subprocess
import sys
import wave

import numpy

RATE = 44100
WINDOW = 2048
HOP = 1024


def fail(message):
    print("%s: %s" % (os.path.basename(sys.argv[0]), message), file=sys.stderr)
    sys.exit(1)


def openmpt_command(song, out, seconds, first_subsong=False):
    """openmpt123's command. By default it plays every subsong one after the
    other (rows no jump reaches form subsongs of their own); first_subsong
    plays only what the song plays from its first order, as a tracker does."""
    return ["openmpt123", "--batch", "--quiet", "--filter", "2", "--samplerate", str(RATE), "--channels", "2",
            "--no-float", "--dither", "0"] + (["--subsong", "0"] if first_subsong else []) + [
            "--end-time", "%d" % int(seconds + 0.999), "--output", out, "--force", song]


def openmpt_duration(song, first_subsong=False):
    """The song's length in seconds as openmpt123 reckons it (its render
    goes on a little past that), or None if it does not tell."""
    command = ["openmpt123", "--info"] + (["--subsong", "0"] if first_subsong else []) + [song]
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    found = re.search(r"Duration\.*: *(?:(\d+):)?(\d+):(\d+(?:\.\d+)?)", done.stdout + done.stderr)
    if done.returncode != 0 or not found:
        return None
    hours, minutes, seconds = found.groups()
    return int(hours or 0) * 3600 + int(minutes) * 60 + float(seconds)


def xmrender_command(xmrender, song, out, seconds=None, full=True):
    """xmrender's command; without seconds the render ends where the song loops."""
    command = [xmrender, song, out, "--quiet"]
    if seconds is not None:
        command += ["--seconds", "%d" % int(seconds + 0.999)]
    return command + (["--full"] if full else [])


def xmp_command(song, out, seconds):
    return ["xmp", "--quiet", "--nocmd", "--norc", "--interpolation", "linear", "--frequency", str(RATE),
            "--time", "%d" % int(seconds + 0.999), "--driver", "wav", "--output-file", out, song]


def read_wav(path, seconds):
    """The first seconds of a 16-bit stereo WAV as a (frames, 2) float array."""
    with wave.open(path, "rb") as wav:
        if wav.getnchannels() != 2 or wav.getsampwidth() != 2 or wav.getframerate() != RATE:
            fail("%s is not 16-bit stereo at %d Hz" % (path, RATE))
        frames = min(wav.getnframes(), int(seconds * RATE))
        data = wav.readframes(frames)
    return numpy.frombuffer(data, dtype="<i2").reshape(-1, 2).astype(numpy.float64)


def magnitudes(channel):
    count = 1 + (len(channel) - WINDOW) // HOP
    if count < 1:
        return numpy.zeros((0, WINDOW // 2 + 1))
    window = numpy.hanning(WINDOW)
    index = numpy.arange(WINDOW)[None, :] + HOP * numpy.arange(count)[:, None]
    return numpy.abs(numpy.fft.rfft(channel[index] * window, axis=1))


def correlation(ours, reference):
    a = magnitudes(ours).ravel()
    b = magnitudes(reference).ravel()
    if len(a) == 0:
        return 0.0
    a = a - a.mean()
    b = b - b.mean()
    na = numpy.sqrt(numpy.dot(a, a))
    nb = numpy.sqrt(numpy.dot(b, b))
    if na == 0 and nb == 0:
        return 1.0
    if na == 0 or nb == 0:
        return 0.0
    return float(numpy.dot(a, b) / (na * nb))


def compare(ours, reference):
    """Left and right correlations over the length both renders have."""
    length = min(len(ours), len(reference))
    return tuple(correlation(ours[:length, c], reference[:length, c]) for c in (0, 1)), length / RATE


def compare_over_reference(ours, reference):
    """Left and right correlations over the reference's length: ours is cut
    there, or padded with silence if it stopped earlier, so that a render
    which stops early counts against it."""
    length = len(reference)
    if len(ours) < length:
        ours = numpy.concatenate([ours, numpy.zeros((length - len(ours), 2))])
    return tuple(correlation(ours[:length, c], reference[:, c]) for c in (0, 1)), length / RATE
