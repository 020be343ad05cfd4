#!/bin/sh
# The intro recorded from the tests' second asset folder: its window title is
# the folder's title, and a frame with a pair of text lines shown has the
# kit's logo in the logo band and those lines as the scroller draws them from
# the text picture made of the kit's scroller.txt (kit_check).
#
#   kit_capture.sh INTRO_CAPTURE_KIT EMBED KIT_CHECK KIT_DIR ASSETS_INFO WORK
set -eu
CAPTURE=$1 EMBED=$2 CHECK=$3 KIT=$4 INFO=$5 WORK=$6
rm -rf "$WORK" && mkdir -p "$WORK"
# Frame 550 (the 551st): the first pair with text, lines 3 and 4, is shown whole.
FRAME=550
"$CAPTURE" --out "$WORK/frames" --frames $((FRAME + 1)) --ppm >/dev/null
"$EMBED" --picture LOGO "$KIT/logo.png" "$WORK/logo.bmp"
"$EMBED" --picture TEXT "$KIT/scroller.txt" "$WORK/text.bmp"
"$CHECK" "$WORK/frames/$(printf 'frame-%06d.ppm' $FRAME)" "$WORK/logo.bmp" "$WORK/text.bmp"
want=$("$INFO" "$KIT" title)
got=$(cat "$WORK/frames/title.txt")
if [ "$got" != "$want" ]; then
    echo "kit_capture: the window's title is \"$got\", not the kit's \"$want\"" >&2
    exit 1
fi
echo "kit_capture: the window's title is \"$got\""
rm -rf "$WORK"
