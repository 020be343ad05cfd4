#!/bin/sh
# The golden capture of the Windows build: the scripted run of
# tests/goldens/golden_capture.sh recorded by the Windows intro-capture (under
# Wine, PPM frames) gives byte for byte the chosen frames of the same run of
# the Linux intro-capture, and the sound of the goldens; asked for PNG frames
# it says it has none.
#
#   capture_matches_linux.sh LINUX_INTRO_CAPTURE WINDOWS_INTRO_CAPTURE RUNNER GOLDEN_FILE
#
# RUNNER runs a Windows program (build-windows/wine-run); GOLDEN_FILE is
# tests/goldens/capture.sha256, whose audio.wav line the sound must match.
LINUX_CAPTURE="$1"
WINDOWS_CAPTURE="$2"
RUNNER_PROGRAM="$3"
GOLDEN="$4"
GOLDEN_CAPTURE="$(dirname "$0")/../goldens/golden_capture.sh"
[ -f "$GOLDEN" ] && [ -x "$RUNNER_PROGRAM" ] || {
    echo "usage: capture_matches_linux.sh LINUX_INTRO_CAPTURE WINDOWS_INTRO_CAPTURE RUNNER GOLDEN_FILE" >&2
    exit 2
}
[ -x "$LINUX_CAPTURE" ] || { echo "the Linux intro-capture $LINUX_CAPTURE is not built (make test-windows builds it)" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# PPM is the Windows build's only frame format: asking for PNG frames is
# refused at once, with the way out.
"$RUNNER_PROGRAM" "$WINDOWS_CAPTURE" --out "$WORK/png" --frames 1 >/dev/null 2>"$WORK/png.err"
status=$?
if [ $status -ne 2 ] || ! grep -q "no PNG frames.*use --ppm" "$WORK/png.err" || [ -e "$WORK/png" ]; then
    echo "the Windows intro-capture asked for PNG frames: exit $status, $(cat "$WORK/png.err")" >&2
    exit 1
fi

# Both runs at once: the Windows one waits for Wine most of its time.
"$GOLDEN_CAPTURE" --ppm "$LINUX_CAPTURE" >"$WORK/linux" 2>"$WORK/linux.err" &
linux_run=$!
RUNNER="$RUNNER_PROGRAM" "$GOLDEN_CAPTURE" --ppm "$WINDOWS_CAPTURE" >"$WORK/windows" 2>"$WORK/windows.err"
windows_status=$?
wait $linux_run
linux_status=$?
[ $linux_status -eq 0 ] || { echo "the Linux capture failed:" >&2; cat "$WORK/linux.err" >&2; exit 1; }
[ $windows_status -eq 0 ] || { echo "the Windows capture failed:" >&2; cat "$WORK/windows.err" >&2; exit 1; }

failed=0
if diff -u "$WORK/linux" "$WORK/windows"; then
    echo "the Windows capture's frames and sound are the Linux capture's"
else
    echo "the Windows capture differs from the Linux capture (above: - Linux, + Windows)" >&2
    failed=1
fi
if grep -qxF "$(grep ' audio.wav$' "$WORK/windows")" "$GOLDEN"; then
    echo "the Windows capture's sound matches $GOLDEN"
else
    echo "the Windows capture's sound is not the golden one: $(grep ' audio.wav$' "$WORK/windows")" >&2
    failed=1
fi
exit $failed
