#!/usr/bin/python3
# The arithmetic of the faithfulness measures (bench/spectral_measure.py,
# bench/tracker_groups.py, bench/render_runs.py) on hand-made signals and
# results: the two spectral correlations, the level in dB, clip counting,
# what openmpt123's --info report is read as, a refusal's reason, and the
# tracker groups' medians, counts and loudness summary. No player runs.
#
# Runs under /usr/bin/python3, as the bench tools do, with Debian's
# python3-numpy, which scripts/setup installs.
import math
import os
import sys
import unittest

import numpy

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import render_runs  # noqa: E402
import spectral_measure  # noqa: E402
import tracker_groups  # noqa: E402

RATE = spectral_measure.RATE


def tone(hz, amplitude, seconds=1.0):
    t = numpy.arange(int(seconds * RATE)) / RATE
    return amplitude * numpy.sin(2 * numpy.pi * hz * t)


def stereo(channel):
    return numpy.stack([channel, channel], axis=1)


class SpectralCorrelation(unittest.TestCase):
    def test_log_values_by_hand(self):
        got = spectral_measure.log_magnitudes(numpy.array([0.0, 100.0, 900.0]))
        for value, expected in zip(got, (0.0, math.log(2), math.log(10))):
            self.assertAlmostEqual(value, expected, places=12)

    def test_pearson_by_hand(self):
        cases = [  # (a, b, correlation)
            ([1, 2, 3], [2, 4, 6], 1.0),
            ([1, 2, 3], [3, 2, 1], -1.0),
            ([1, 0, 0, 1], [0, 1, 1, 0], -1.0),
            ([1, 2, 3, 4], [1, 3, 2, 4], 0.8),
            ([0, 0, 0], [0, 0, 0], 1.0),  # both silent agree
            ([0, 0, 0], [1, 2, 3], 0.0),  # one silent does not
            ([], [], 0.0),  # nothing to compare
        ]
        for a, b, expected in cases:
            with self.subTest(a=a, b=b):
                self.assertAlmostEqual(spectral_measure.pearson(a, b), expected, places=12)

    def test_what_each_measure_hears(self):
        loud = tone(1000, 20000)
        same_quiet = numpy.concatenate([loud, tone(440, 200)])
        other_quiet = numpy.concatenate([loud, tone(3000, 200)])
        cases = [  # (ours, reference, plain at least/at most, log at least/at most)
            (same_quiet, same_quiet, (1.0, 1.0), (1.0, 1.0)),
            # louder by 6 dB: the same sound to the plain measure, nearly so to the log one
            (2 * same_quiet, same_quiet, (1.0, 1.0), (0.99, 0.9999)),
            # a quiet passage played at another pitch: the plain measure hardly hears it
            (other_quiet, same_quiet, (0.999, 1.0), (0.0, 0.9)),
            (numpy.zeros(RATE), numpy.zeros(RATE), (1.0, 1.0), (1.0, 1.0)),
            (numpy.zeros(RATE), tone(440, 1000), (0.0, 0.0), (0.0, 0.0)),
        ]
        for number, (ours, reference, plain, log) in enumerate(cases):
            with self.subTest(case=number):
                got_plain, got_log = spectral_measure.both_correlations(ours, reference)
                self.assertGreaterEqual(got_plain, plain[0] - 1e-9)
                self.assertLessEqual(got_plain, plain[1] + 1e-9)
                self.assertGreaterEqual(got_log, log[0] - 1e-9)
                self.assertLessEqual(got_log, log[1] + 1e-9)
                self.assertAlmostEqual(spectral_measure.correlation(ours, reference), got_plain, places=12)
                self.assertAlmostEqual(spectral_measure.log_correlation(ours, reference), got_log, places=12)

    def test_measure_pads_or_cuts(self):
        reference = stereo(tone(440, 8000, 2.0))
        half = reference[:RATE]
        cut = spectral_measure.measure(half, reference)
        padded = spectral_measure.measure(half, reference, pad=True)
        self.assertAlmostEqual(cut["seconds"], 1.0)
        self.assertAlmostEqual(min(cut["plain"]), 1.0, places=9)
        self.assertAlmostEqual(cut["db"], 0.0, places=9)
        self.assertAlmostEqual(padded["seconds"], 2.0)
        self.assertLess(max(padded["plain"]), 0.9)  # stopping early counts against it
        self.assertAlmostEqual(padded["db"], 20 * math.log10(math.sqrt(0.5)), places=2)


class Loudness(unittest.TestCase):
    def test_level_against_the_reference(self):
        reference = tone(440, 10000)
        cases = [  # (ours, dB)
            (reference, 0.0),
            (0.5 * reference, -6.0206),
            (10 * reference, 20.0),
            (-reference, 0.0),
            (numpy.full(RATE, 10000 / math.sqrt(2)), 0.0),  # the same RMS, another sound
            (numpy.zeros(RATE), None),  # silent: no level to compare
        ]
        for number, (ours, expected) in enumerate(cases):
            with self.subTest(case=number):
                got = spectral_measure.level_db(ours, reference)
                if expected is None:
                    self.assertIsNone(got)
                else:
                    self.assertAlmostEqual(got, expected, places=3)
        self.assertIsNone(spectral_measure.level_db(reference, numpy.zeros(RATE)))

    def test_rms_by_hand(self):
        self.assertAlmostEqual(spectral_measure.rms(numpy.array([[3.0, -4.0], [0.0, 0.0]])), math.sqrt(25 / 4))
        self.assertEqual(spectral_measure.rms(numpy.zeros((0, 2))), 0.0)

    def test_clipped_samples(self):
        cases = [  # (samples, full scale, clipped)
            ([32767, -32768, -32767, 32766, 0, -32766], 32768, 3),
            ([[32767, 32767], [100, -32768]], 32768, 3),
            ([], 32768, 0),
            ([127, -128, -127, 126], 128, 3),  # an 8-bit WAV's full scale
        ]
        for samples, full_scale, expected in cases:
            with self.subTest(samples=samples):
                self.assertEqual(spectral_measure.clipped(numpy.array(samples, dtype=numpy.float64), full_scale),
                                 expected)


class OpenmptReport(unittest.TestCase):
    REPORT = ("openmpt123 v0.6.9, libopenmpt 0.6.9\n\nFilename...: a.xm\n"
              "Type.......: xm (FastTracker 2 v1.04)\nTracker....: MilkyTracker\n"
              "Title......: A: B\nDuration...: 02:22.369\n")

    def test_fields(self):
        fields = spectral_measure.openmpt_info(self.REPORT)
        self.assertEqual(spectral_measure.tracker_of(fields), "MilkyTracker")
        self.assertEqual(fields["Type"], "xm (FastTracker 2 v1.04)")  # not the Tracker inside "FastTracker"
        self.assertEqual(fields["Title"], "A: B")
        cases = [("02:22.369", 142.369), ("1:02:03.5", 3723.5), ("00:00.000", 0.0), ("", None), ("soon", None)]
        for text, seconds in cases:
            with self.subTest(duration=text):
                got = spectral_measure.duration_of({"Duration": text})
                if seconds is None:
                    self.assertIsNone(got)
                else:
                    self.assertAlmostEqual(got, seconds)
        self.assertEqual(spectral_measure.tracker_of(spectral_measure.openmpt_info("Tracker....: \n")), "unknown")

    def test_refusal_reasons_name_no_song(self):
        song = "/corpus/mod/0042.mod"
        cases = [
            ("xmrender: /corpus/mod/0042.mod: not an Extended Module\n", "not an Extended Module"),
            ("xmp: /corpus/mod/0042.mod: Unrecognized file format", "Unrecognized file format"),
            ("warning\nerror playing '/corpus/mod/0042.mod': error loading file\n",
             "error playing 'SONG': error loading file"),
            ("", "failed without a message"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(render_runs.reason(text, song), expected)


def song(group, full=None, xmp=None, refused=(), clips=None, samples=1000):
    """A song's result: full and xmp are (plain, log, dB) with both channels alike but the left lower by 0.01."""
    result = {"group": group, "refused": {k: "no" for k in refused}, "figures": {}, "clips": clips or {},
              "samples": {k: samples for k in ("full", "xmp", "mpt")}}
    for kind, got in (("full", full), ("xmp", xmp)):
        if got is not None:
            plain, log, db = got
            result["figures"][kind] = {"plain": (plain - 0.01, plain), "log": (log - 0.01, log), "db": db}
    return result


class TrackerGroups(unittest.TestCase):
    RESULTS = [
        song("B", full=(0.99, 0.97, 1.0), xmp=(0.95, 0.90, -1.0), clips={"full": 3}),
        song("A", full=(0.97, 0.95, 3.0), xmp=(0.99, 0.99, 0.0)),
        song("B", full=(0.91, 0.81, 2.0), xmp=(0.97, 0.93, 0.5), clips={"full": 2, "mpt": 1}),
        song("B", xmp=(0.96, 0.96, None), refused=("full",)),
        song("C", refused=("full", "xmp", "mpt")),
    ]

    def test_groups_largest_first(self):
        groups = tracker_groups.by_group(self.RESULTS)
        self.assertEqual([(g, len(m)) for g, m in groups], [("B", 3), ("A", 1), ("C", 1)])

    def test_group_figures(self):
        b = dict(tracker_groups.by_group(self.RESULTS))["B"]
        cases = [  # (render, key, expected): a song's figure is its lower channel; refusals are not measured
            ("full", "songs", 3), ("full", "measured", 2), ("full", "refused", 1),
            ("full", "plain", (0.98 + 0.90) / 2), ("full", "plain good", 1),
            ("full", "log", (0.96 + 0.80) / 2), ("full", "log good", 1),
            ("full", "db", 1.5), ("full", "clipping", 2),
            ("xmp", "plain", 0.95), ("xmp", "plain good", 2), ("xmp", "log good", 1),
            ("xmp", "db", -0.25),  # the song without a level is left out
        ]
        for kind, key, expected in cases:
            with self.subTest(kind=kind, key=key):
                self.assertAlmostEqual(tracker_groups.summary(b, kind, 0.95)[key], expected)
        self.assertIsNone(tracker_groups.summary(dict(tracker_groups.by_group(self.RESULTS))["C"], "full", 0.95)["plain"])

    def test_medians_and_percentiles(self):
        cases = [([3, 1, 2], 2), ([4, 1, 3, 2], 2.5), ([None, 5], 5), ([], None), ([None], None)]
        for values, expected in cases:
            with self.subTest(values=values):
                self.assertEqual(tracker_groups.median(values), expected)
        self.assertAlmostEqual(tracker_groups.percentile(list(range(101)), 95), 95.0)
        self.assertAlmostEqual(tracker_groups.percentile([0, 10], 95), 9.5)
        self.assertIsNone(tracker_groups.percentile([], 95))

    def test_reports(self):
        labels = {"full": "ours", "xmp": "xmp", "mpt": "openmpt123"}
        lines = tracker_groups.group_lines(self.RESULTS, ("full", "xmp"), labels, 0.95)
        self.assertEqual(lines[2].split(), ["B", "3", "0.940", "1", "0.880", "1", "0.950", "2", "0.920", "1"])
        self.assertEqual(lines[-1].split()[:2], ["all", "5"])
        loud = tracker_groups.loudness_lines(self.RESULTS, ("full", "xmp"), labels)
        self.assertEqual(loud[2].split(), ["B", "3", "+1.5", "-0.2", "2", "0", "1", "1", "0", "0"])
        summary = tracker_groups.loudness_summary(self.RESULTS, ("full", "xmp"), labels)
        # ours: levels 1, 3, 2 (median 2, |95th| 2.9); xmp: -1, 0, 0.5
        self.assertIn("ours median +2.0 dB, 95th percentile of |difference| 2.9 dB", summary[0])
        self.assertIn("xmp median +0.0 dB, 95th percentile of |difference| 0.9 dB", summary[0])
        self.assertIn("ours 2 (2 on more than 1 sample in 1000)", summary[1])
        self.assertIn("openmpt123 1 (0 on more than 1 sample in 1000)", summary[1])
        refusals = tracker_groups.refusal_lines(self.RESULTS, ("full", "xmp"), labels)
        self.assertEqual(refusals, ["ours refused 1 saved by B: no", "ours refused 1 saved by C: no",
                                    "xmp refused 1 saved by C: no", "openmpt123 refused 1 saved by C: no"])


if __name__ == "__main__":
    unittest.main(verbosity=1)
