# tracker_groups.py - the reports of bench/faithfulness and
# bench/faithfulness-rules: the songs grouped by the tracker that saved them
# (as openmpt123's --info names it), and per group and over all songs the
# median of each measure, how many songs reach a threshold, the loudness
# against openmpt123, how many clip and how many each player refused.
#
# A song's result is a plain dict:
#   group    the tracker that saved it
#   refused  {render: reason} for each player that refused it ("mpt" is
#            openmpt123, the reference: a song it refuses is measured for none)
#   figures  {render: {"plain": (left, right), "log": (left, right),
#            "db": level against openmpt123 or None}} for each render measured
#   clips    {render: clipped samples}, samples {render: samples read}
# A song's figure on a measure is its lower channel's.
import statistics

import numpy

MEASURES = ("plain", "log")
CLIP_SHARE = 0.001  # a render clipping on more than this share of its samples clips badly


def figure(result, kind, measure):
    """The song's figure (its lower channel) for one render and measure, or None."""
    got = result["figures"].get(kind)
    return None if got is None else min(got[measure])


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def percentile(values, share):
    values = [v for v in values if v is not None]
    return float(numpy.percentile(values, share)) if values else None


def by_group(results):
    """[(group, results)], the largest group first, then by name."""
    groups = {}
    for result in results:
        groups.setdefault(result["group"], []).append(result)
    return sorted(groups.items(), key=lambda item: (-len(item[1]), item[0]))


def summary(results, kind, threshold):
    """One render's figures over some songs: per measure the median and how
    many reach the threshold; the median level in dB; songs measured,
    refused and clipping."""
    got = {"songs": len(results),
           "measured": sum(1 for r in results if kind in r["figures"]),
           "refused": sum(1 for r in results if kind in r["refused"]),
           "db": median(r["figures"][kind]["db"] for r in results if kind in r["figures"]),
           "clipping": sum(1 for r in results if r["clips"].get(kind, 0) > 0)}
    for measure in MEASURES:
        values = [figure(r, kind, measure) for r in results]
        got[measure] = median(values)
        got[measure + " good"] = sum(1 for v in values if v is not None and v >= threshold)
    return got


def _number(value, form):
    return ("%" + form) % value if value is not None else "-"


def group_lines(results, kinds, labels, threshold):
    """The per-tracker table of both measures: median and songs at the
    threshold or more, for each render."""
    groups = by_group(results) + [("all", results)]
    width = max([len("saved by")] + [len(g) for g, _ in groups])
    cell = "%-6s %4s  %-6s %4s"
    head = "%-*s %5s  " % (width, "", "") + "  ".join("%-*s" % (len(cell % ("", "", "", "")), labels[k]) for k in kinds)
    sub = "%-*s %5s  " % (width, "saved by", "songs") + "  ".join(
        cell % ("plain", "n", "log", "n") for _ in kinds)
    lines = [head.rstrip(), sub]
    for group, members in groups:
        cells = []
        for kind in kinds:
            s = summary(members, kind, threshold)
            cells.append(cell % (_number(s["plain"], ".3f"), s["plain good"], _number(s["log"], ".3f"), s["log good"]))
        lines.append("%-*s %5d  %s" % (width, group, len(members), "  ".join(cells)))
    return lines


def loudness_lines(results, kinds, labels):
    """The per-tracker table of the level against openmpt123 (median dB),
    the songs that clip in each player, and the songs each refused."""
    groups = by_group(results) + [("all", results)]
    width = max([len("saved by")] + [len(g) for g, _ in groups])
    shown = list(kinds) + ["mpt"]

    def columns(names):
        return " ".join("%10s" % name for name in names)

    lines = ["%-*s %5s  %-*s  %-*s  %s" % (
        width, "", "", 11 * len(kinds) - 1, "median dB against openmpt123", 11 * len(shown) - 1, "songs that clip",
        "songs refused"),
        "%-*s %5s  %s  %s  %s" % (width, "saved by", "songs", columns(labels[k] for k in kinds),
                                  columns(labels[k] for k in shown), columns(labels[k] for k in shown))]
    for group, members in groups:
        level = [summary(members, k, 1.0)["db"] for k in kinds]
        clipping = [sum(1 for r in members if r["clips"].get(k, 0) > 0) for k in shown]
        refused = [sum(1 for r in members if k in r["refused"]) for k in shown]
        lines.append("%-*s %5d  %s  %s  %s" % (
            width, group, len(members), columns(_number(v, "+.1f") for v in level), columns(clipping),
            columns(refused)))
    return lines


def loudness_summary(results, kinds, labels):
    """One line: per render the median level against openmpt123 and the 95th
    percentile of its distance; then the songs that clip in each player."""
    parts = []
    for kind in kinds:
        levels = [r["figures"][kind]["db"] for r in results if kind in r["figures"]]
        parts.append("%s median %s dB, 95th percentile of |difference| %s dB" % (
            labels[kind], _number(median(levels), "+.1f"),
            _number(percentile([abs(v) for v in levels if v is not None], 95), ".1f")))
    clipping = []
    for kind in list(kinds) + ["mpt"]:
        some = sum(1 for r in results if r["clips"].get(kind, 0) > 0)
        badly = sum(1 for r in results if r["clips"].get(kind, 0) > CLIP_SHARE * max(1, r["samples"].get(kind, 0)))
        clipping.append("%s %d (%d on more than 1 sample in %d)" % (labels[kind], some, badly, round(1 / CLIP_SHARE)))
    return ["loudness against openmpt123: " + "; ".join(parts),
            "songs that clip: " + ", ".join(clipping)]


def refusal_lines(results, kinds, labels):
    """Each player's refusals by reason and tracker group, without names."""
    lines = []
    for kind in list(kinds) + ["mpt"]:
        reasons = {}
        for result in results:
            if kind in result["refused"]:
                key = (result["refused"][kind], result["group"])
                reasons[key] = reasons.get(key, 0) + 1
        for (said, group), count in sorted(reasons.items(), key=lambda item: (-item[1], item[0])):
            lines.append("%s refused %d saved by %s: %s" % (labels[kind], count, group, said))
    return lines
