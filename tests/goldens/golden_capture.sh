#!/bin/sh
# The golden capture: a short scripted run of the intro (steered both ways,
# the counter on, Escape, the wipe and the end picture), recorded by
# intro-capture. Prints the SHA-256 of chosen frames and of the sound.
#
#   golden_capture.sh [--ppm] INTRO_CAPTURE                 print the hashes
#   golden_capture.sh [--ppm] INTRO_CAPTURE --check FILE    compare them with FILE
#
# With --ppm the frames are recorded as PPM (the same pixels; the only format
# of the Windows build), so their hashes are not those of the PNG goldens.
# RUNNER, when set, is a program that runs INTRO_CAPTURE (build-windows/wine-run
# for the Windows build under Wine, build-web-tests/node-run for the browser
# build under node).
#
# A change of picture or sound is a deliberate update of the goldens:
# scripts/update-goldens rewrites tests/goldens/capture.sha256.
FORMAT=png
if [ "$1" = "--ppm" ]; then
    FORMAT=ppm
    shift
fi
CAPTURE="$1"
{ [ -x "$CAPTURE" ] || { [ -n "$RUNNER" ] && [ -f "$CAPTURE" ]; }; } || { echo "usage: golden_capture.sh [--ppm] INTRO_CAPTURE [--check FILE]" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

FORMAT_OPTION=""
[ "$FORMAT" = ppm ] && FORMAT_OPTION=--ppm
# shellcheck disable=SC2086
$RUNNER "$CAPTURE" --out "$WORK" --fps 60 --key 20:left --key 40:up --key 60:space --key 120:right --key 121:right \
    --key 140:down --key 200:escape $FORMAT_OPTION >/dev/null || exit 1

FRAMES="0 1 59 60 61 119 150 199 250 300 350 401 402 500 601"
(
    cd "$WORK" || exit 1
    for n in $FRAMES; do sha256sum "$(printf "frame-%06d.$FORMAT" "$n")"; done
    sha256sum audio.wav
    echo "$(ls frame-*."$FORMAT" | wc -l) frames"
) >"$WORK/hashes" || exit 1

if [ "$2" = "--check" ]; then
    if diff -u "$3" "$WORK/hashes"; then
        echo "the golden capture matches $3"
        exit 0
    fi
    echo "the capture differs from the goldens above; if the change is meant, run scripts/update-goldens" >&2
    exit 1
fi
cat "$WORK/hashes"
