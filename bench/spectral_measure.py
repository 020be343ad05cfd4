# spectral_measure.py - the measures bench/faithfulness and
# bench/faithfulness-rules share: how closely one 16-bit stereo 44100 Hz
# render sounds like a reference, and how loud it is beside it.
#
# The spectrum, per channel (left with left, right with right): the
# short-time magnitude spectrum of both renders (Hann windows of 2048
# samples, hop 1024, all 1025 bins) on the 16-bit scale, and two Pearson
# correlations of all those values (every window and bin) taken as one
# series:
# - plain magnitudes, which weigh each window by how loud it is, as a
#   listener does: 1 is the same sound up to loudness; a wrong note, a
#   missing slide or a volume that stays up where the reference fades lowers
#   it;
# - log magnitudes, log(1 + |S| / 100), which weigh quiet passages and the
#   soft partials of loud ones nearly as much as the loud parts, so a fade, a
#   release or a quiet channel played wrong shows too.
# Phase and start offsets of a few samples count in neither. Both renders
# silent counts as 1, one silent as 0.
#
# Loudness: the RMS of all samples of both channels over the compared
# length, and a render's level against the reference's in dB. Clipping: the
# samples at the WAV's full scale (+32767, -32767 or -32768 in 16 bits),
# which a mix that overflows and is clamped leaves behind.
#
# Also the commands that render a song with openmpt123 (the reference, run
# as a program with linear interpolation), xmp and xmrender, and what
# openmpt123 tells of a song (the tracker that saved it, its length).
import os
import re
import sys
import wave

import numpy

RATE = 44100
WINDOW = 2048
HOP = 1024
LOG_SCALE = 100.0  # the log measure's knee, on the 16-bit scale
FULL_SCALE = 32768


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


def log_magnitudes(values):
    """The log measure's values of magnitudes on the 16-bit scale."""
    return numpy.log1p(values / LOG_SCALE)


def pearson(a, b):
    """The correlation of two series of the same length; two flat series
    (silence) agree (1), one flat and one not do not (0)."""
    a = numpy.asarray(a, dtype=numpy.float64).ravel()
    b = numpy.asarray(b, dtype=numpy.float64).ravel()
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


def correlation(ours, reference):
    """The plain measure of one channel."""
    return pearson(magnitudes(ours), magnitudes(reference))


def log_correlation(ours, reference):
    """The log measure of one channel."""
    return pearson(log_magnitudes(magnitudes(ours)), log_magnitudes(magnitudes(reference)))


def both_correlations(ours, reference):
    """(plain, log) of one channel, from one pass of transforms."""
    a = magnitudes(ours)
    b = magnitudes(reference)
    return pearson(a, b), pearson(log_magnitudes(a), log_magnitudes(b))


def rms(samples):
    samples = numpy.asarray(samples, dtype=numpy.float64)
    if samples.size == 0:
        return 0.0
    return float(numpy.sqrt(numpy.mean(samples * samples)))


def level_db(ours, reference):
    """How much louder ours is than the reference, in dB of RMS; None where
    either is silent (no level to compare)."""
    a = rms(ours)
    b = rms(reference)
    if a == 0 or b == 0:
        return None
    return 20.0 * numpy.log10(a / b)


def clipped(samples, full_scale=FULL_SCALE):
    """How many samples sit at the WAV's full scale (either sign; for 16
    bits +32767, -32767 and -32768)."""
    samples = numpy.asarray(samples)
    return int(numpy.count_nonzero(numpy.abs(samples) >= full_scale - 1))


def measure(ours, reference, pad=False):
    """Everything one render is scored by against the reference, over the
    length both have (pad: over the reference's length, ours padded with
    silence if it stopped earlier, so that stopping early counts against
    it): plain (left, right), log (left, right), the level in dB against
    the reference and the seconds compared."""
    if pad:
        length = len(reference)
        if len(ours) < length:
            ours = numpy.concatenate([ours, numpy.zeros((length - len(ours), 2))])
    else:
        length = min(len(ours), len(reference))
    ours = ours[:length]
    reference = reference[:length]
    pairs = [both_correlations(ours[:, c], reference[:, c]) for c in (0, 1)]
    return {"plain": (pairs[0][0], pairs[1][0]), "log": (pairs[0][1], pairs[1][1]),
            "db": level_db(ours, reference), "seconds": length / RATE}


def openmpt_info(text):
    """The fields of openmpt123 --info's report (Tracker, Duration, ...)."""
    fields = {}
    for line in text.splitlines():
        found = re.match(r"^([A-Za-z][A-Za-z ]*?)\.*: ?(.*)$", line)
        if found:
            fields[found.group(1).strip()] = found.group(2).strip()
    return fields


def tracker_of(fields):
    """The tracker that saved the song as openmpt123 names it, "unknown"
    where it names none."""
    return fields.get("Tracker") or "unknown"


def duration_of(fields):
    """The song's length in seconds from openmpt123 --info, or None."""
    found = re.match(r"^(?:(\d+):)?(\d+):(\d+(?:\.\d+)?)$", fields.get("Duration", ""))
    if not found:
        return None
    hours, minutes, seconds = found.groups()
    return int(hours or 0) * 3600 + int(minutes) * 60 + float(seconds)
