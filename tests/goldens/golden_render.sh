#!/bin/sh
# The golden render: the SHA-256 of xmrender's WAV of the intro's song, until
# its first loop. A change of it is a deliberate update of the goldens.
#
#   golden_render.sh XMRENDER SONG                 print the hash
#   golden_render.sh XMRENDER SONG --check FILE    compare it with FILE
#
# RUNNER, when set, is a program that runs XMRENDER (build-windows/wine-run
# for the Windows build under Wine, build-web-tests/node-run for the browser
# build under node).
XMRENDER="$1"
SONG="$2"
{ [ -x "$XMRENDER" ] || { [ -n "$RUNNER" ] && [ -f "$XMRENDER" ]; }; } && [ -f "$SONG" ] || { echo "usage: golden_render.sh XMRENDER SONG [--check FILE]" >&2; exit 2; }
# shellcheck disable=SC2086
hash=$($RUNNER "$XMRENDER" "$SONG" - | sha256sum | cut -d' ' -f1) || exit 1
line="$hash  music.xm rendered by xmrender"
if [ "$3" = "--check" ]; then
    if [ "$line" = "$(cat "$4")" ]; then
        echo "xmrender's render matches the golden hash"
        exit 0
    fi
    echo "xmrender's render changed: $line; expected $(cat "$4"). If the change is meant, run scripts/update-goldens" >&2
    exit 1
fi
echo "$line"
