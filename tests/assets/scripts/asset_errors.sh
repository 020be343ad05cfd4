#!/bin/sh
# What the build refuses in an asset folder, each with its message: the
# embedder runs on a one-line list per case (as the build runs it on the
# whole list) and must fail, write nothing and say FILE:LINE: or the file and
# what is wrong. Then scripts/assets-info on a bad version.
#
#   asset_errors.sh EMBED SOURCE_DIR WORK
set -u
EMBED=$1 SOURCE=$2 WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0

# case NAME LIST_LINE EXPECTED_MESSAGE_PATTERN (grep -E); the case's files are in $WORK/NAME.
check() {
    name=$1 line=$2 pattern=$3
    printf '%s\n' "$line" >"$WORK/$name/resources.list"
    if "$EMBED" "$WORK/$name/resources.list" "$WORK/$name/out.cpp" 2>"$WORK/$name/errors"; then
        echo "$name: embed accepted it" >&2
        failures=$((failures + 1))
    elif [ -e "$WORK/$name/out.cpp" ]; then
        echo "$name: embed failed but wrote its output" >&2
        failures=$((failures + 1))
    elif ! grep -Eq "$pattern" "$WORK/$name/errors"; then
        echo "$name: the message \"$(cat "$WORK/$name/errors")\" does not match \"$pattern\"" >&2
        failures=$((failures + 1))
    else
        echo "$name: $(cat "$WORK/$name/errors")"
    fi
}
folder() { mkdir -p "$WORK/$1"; }

folder too_wide
printf '\nshort\nWWWWWWWWWWWWWWWWWWWWWWWW\n' >"$WORK/too_wide/scroller.txt"
check too_wide "TEXT BITMAP scroller.txt" \
    "/too_wide/scroller.txt:3: the line is [0-9]+ pixels wide, [0-9]+ more than the 258 the text area holds"

folder missing_glyph
printf 'fine\nKanji \346\274\242 here\n' >"$WORK/missing_glyph/scroller.txt"
check missing_glyph "TEXT BITMAP scroller.txt" \
    "/missing_glyph/scroller.txt:2: the scroller's font has no character U\\+6F22"

folder too_many_lines
i=1
while [ $i -le 33 ]; do echo "line $i"; i=$((i + 1)); done >"$WORK/too_many_lines/scroller.txt"
check too_many_lines "TEXT BITMAP scroller.txt" \
    "/too_many_lines/scroller.txt:33: 33 lines; the scroller shows 32"

folder not_utf8
printf 'caf\351\n' >"$WORK/not_utf8/scroller.txt"
check not_utf8 "TEXT BITMAP scroller.txt" "/not_utf8/scroller.txt:1: not UTF-8 text: the byte 0xE9"

folder png_size
cp "$SOURCE/tests/assets/kit/texture.png" "$WORK/png_size/logo.png"
check png_size "LOGO BITMAP logo.png" "/png_size/logo.png \\(LOGO\\): 256 x 256 pixels; the intro needs 320 x 100"

folder not_png
echo "a text, not a picture" >"$WORK/not_png/logo.png"
check not_png "LOGO BITMAP logo.png" "/not_png/logo.png \\(LOGO\\): not a PNG file"

folder text_not_text
cp "$SOURCE/assets/scroller.txt" "$WORK/text_not_text/words.txt"
check text_not_text "LOGO BITMAP words.txt" "only the scroller's text, TEXT, is drawn from a .txt file"

folder bad_version
check bad_version "version 1.2" "/bad_version/resources.list:1: version is three numbers, X.Y.Z"
if "$SOURCE/scripts/assets-info" "$WORK/bad_version" version >/dev/null 2>"$WORK/bad_version/info"; then
    echo "bad_version: assets-info accepted it" >&2
    failures=$((failures + 1))
elif ! grep -q "resources.list:1: version is three numbers" "$WORK/bad_version/info"; then
    echo "bad_version: assets-info said \"$(cat "$WORK/bad_version/info")\"" >&2
    failures=$((failures + 1))
fi

[ $failures -eq 0 ] || exit 1
rm -rf "$WORK"
