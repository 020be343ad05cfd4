#!/bin/sh
# The intro built from a kit whose song is a MOD, recorded for four seconds:
# its sound is xmrender's render of the song from its start, byte for byte
# (the intro plays a MOD in complete mode, as ProTracker plays it).
#
#   kit_mod_capture.sh INTRO_CAPTURE_MODKIT XMRENDER SONG.mod WORK [RUNNER]
# RUNNER, where given, runs the capture (Wine's runner for the Windows
# build's, node's for the browser build's); XMRENDER is the Linux build's.
set -eu
CAPTURE=$1 XMRENDER=$2 SONG=$3 WORK=$4 RUNNER=${5:-}
rm -rf "$WORK" && mkdir -p "$WORK"
# Each step that fails says so, with its status, before the script ends.
status=0
if [ -n "$RUNNER" ]; then
    "$RUNNER" "$CAPTURE" --out "$WORK/frames" --frames 240 --ppm >/dev/null || status=$?
else
    "$CAPTURE" --out "$WORK/frames" --frames 240 --ppm >/dev/null || status=$?
fi
if [ "$status" -ne 0 ]; then
    echo "kit_mod_capture: the capture $CAPTURE${RUNNER:+ (run by $RUNNER)} failed with status $status" >&2
    exit 1
fi
"$XMRENDER" --quiet --seconds 4 "$SONG" "$WORK/render.wav" || {
    echo "kit_mod_capture: xmrender could not render $SONG (status $?)" >&2
    exit 1
}
# Both start with the song's first frame: the sound is the render, header
# aside, and the render holds something to hear.
recorded=$(tail -c +45 "$WORK/frames/audio.wav" | head -c 705600 | sha256sum)
rendered=$(tail -c +45 "$WORK/render.wav" | head -c 705600 | sha256sum)
if [ "$(tail -c +45 "$WORK/frames/audio.wav" | wc -c)" -lt 705600 ] || [ "$recorded" != "$rendered" ]; then
    echo "kit_mod_capture: the intro's sound is not xmrender's render of $SONG" >&2
    exit 1
fi
if [ -z "$(tail -c +45 "$WORK/render.wav" | head -c 705600 | tr -d '\000' | head -c 1)" ]; then
    echo "kit_mod_capture: the render of $SONG is silent" >&2
    exit 1
fi
echo "kit_mod_capture: the intro plays the MOD as xmrender renders it"
rm -rf "$WORK"
