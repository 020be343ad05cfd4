#!/bin/sh
# The golden renders: the SHA-256 of xmrender's WAV of a song, until its first
# loop: the intro's song in the default mode, and with --full a song that uses
# every effect family in complete mode (tests/goldens/complete.xm). A change
# of either is a deliberate update of the goldens.
#
#   golden_render.sh XMRENDER SONG [--full]                 print the hash
#   golden_render.sh XMRENDER SONG [--full] --check FILE    compare it with FILE
#
# RUNNER, when set, is a program that runs XMRENDER (build-windows/wine-run
# for the Windows build under Wine, build-web-tests/node-run for the browser
# build under node).
XMRENDER="$1"
SONG="$2"
shift 2 2>/dev/null
FULL=""
if [ "$1" = "--full" ]; then
    FULL="--full"
    shift
fi
{ [ -x "$XMRENDER" ] || { [ -n "$RUNNER" ] && [ -f "$XMRENDER" ]; }; } && [ -f "$SONG" ] || { echo "usage: golden_render.sh XMRENDER SONG [--full] [--check FILE]" >&2; exit 2; }
# shellcheck disable=SC2086
hash=$($RUNNER "$XMRENDER" "$SONG" - $FULL | sha256sum | cut -d' ' -f1) || exit 1
line="$hash  $(basename "$SONG") rendered by xmrender${FULL:+ $FULL}"
if [ "$1" = "--check" ]; then
    if [ "$line" = "$(cat "$2")" ]; then
        echo "xmrender's render matches the golden hash"
        exit 0
    fi
    echo "xmrender's render changed: $line; expected $(cat "$2"). If the change is meant, run scripts/update-goldens" >&2
    exit 1
fi
echo "$line"
