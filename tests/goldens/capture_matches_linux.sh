#!/bin/sh
# The golden capture of a cross-built intro-capture (Windows under Wine, the
# browser build under node; PPM frames, their only format): the scripted run
# of tests/goldens/golden_capture.sh gives byte for byte the chosen frames of
# the same run of the Linux intro-capture, and the sound of the goldens;
# asked for PNG frames it says it has none.
#
#   capture_matches_linux.sh LINUX_INTRO_CAPTURE OTHER_INTRO_CAPTURE RUNNER GOLDEN_FILE
#
# RUNNER runs the other build's program (build-windows/wine-run,
# build-web-tests/node-run); GOLDEN_FILE is tests/goldens/capture.sha256,
# whose audio.wav line the sound must match.
LINUX_CAPTURE="$1"
OTHER_CAPTURE="$2"
RUNNER_PROGRAM="$3"
GOLDEN="$4"
GOLDEN_CAPTURE="$(dirname "$0")/../goldens/golden_capture.sh"
[ -f "$GOLDEN" ] && [ -x "$RUNNER_PROGRAM" ] || {
    echo "usage: capture_matches_linux.sh LINUX_INTRO_CAPTURE OTHER_INTRO_CAPTURE RUNNER GOLDEN_FILE" >&2
    exit 2
}
[ -x "$LINUX_CAPTURE" ] || { echo "the Linux intro-capture $LINUX_CAPTURE is not built (make test-windows and make test-web build it)" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# PPM is the other build's only frame format: asking for PNG frames is
# refused at once, with the way out.
"$RUNNER_PROGRAM" "$OTHER_CAPTURE" --out "$WORK/png" --frames 1 >/dev/null 2>"$WORK/png.err"
status=$?
if [ $status -ne 2 ] || ! grep -q "no PNG frames.*use --ppm" "$WORK/png.err" || [ -e "$WORK/png" ]; then
    echo "the other intro-capture asked for PNG frames: exit $status, $(cat "$WORK/png.err")" >&2
    exit 1
fi

# Both runs at once: the other one waits for its runner much of its time.
"$GOLDEN_CAPTURE" --ppm "$LINUX_CAPTURE" >"$WORK/linux" 2>"$WORK/linux.err" &
linux_run=$!
RUNNER="$RUNNER_PROGRAM" "$GOLDEN_CAPTURE" --ppm "$OTHER_CAPTURE" >"$WORK/other" 2>"$WORK/other.err"
other_status=$?
wait $linux_run
linux_status=$?
[ $linux_status -eq 0 ] || { echo "the Linux capture failed:" >&2; cat "$WORK/linux.err" >&2; exit 1; }
[ $other_status -eq 0 ] || { echo "the other build's capture failed:" >&2; cat "$WORK/other.err" >&2; exit 1; }

failed=0
if diff -u "$WORK/linux" "$WORK/other"; then
    echo "the other build's capture's frames and sound are the Linux capture's"
else
    echo "the other build's capture differs from the Linux capture (above: - Linux, + other)" >&2
    failed=1
fi
if grep -qxF "$(grep ' audio.wav$' "$WORK/other")" "$GOLDEN"; then
    echo "the other build's capture's sound matches $GOLDEN"
else
    echo "the other build's capture's sound is not the golden one: $(grep ' audio.wav$' "$WORK/other")" >&2
    failed=1
fi
exit $failed
