#!/bin/sh
# intro-capture's ends, counted by --count (a run without frames or sound):
# Escape opens the wipe (201 frames) onto the end picture (201 more), so a
# run is its Escape's frame and 402; --escape-after-text presses it once the
# 16th pair is wiped, which the project's text reaches after its opening
# hold and 16 pairs, so later than a minute and earlier than five; a key's
# Escape before then ends the run there. --still and --gif come only with
# --video.
#   capture_run_end.sh INTRO_CAPTURE
CAPTURE=$1
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
count() { "$CAPTURE" --count "$@" 2>&1; }
frames() { echo "$1" | sed -n 's/.*the run is \([0-9]*\) frames.*/\1/p'; }

# A table: the options, then the frames the run must flip.
while read -r options expected; do
    [ -n "$options" ] || continue
    # shellcheck disable=SC2086
    got=$(frames "$(count $(echo "$options" | tr ',' ' '))")
    [ "$got" = "$expected" ] || fail "$options: the run is $got frames, not $expected"
done <<'TABLE'
--escape-after,20 1602
--key,5:escape 407
--key,5:escape,--escape-after-text 407
--escape-after,1,--key,600:escape 462
TABLE

text=$(count --escape-after-text)
escape=$(echo "$text" | sed -n 's/.*Escape at frame \([0-9]*\).*/\1/p')
total=$(frames "$text")
if [ -z "$escape" ] || [ "$total" != $((escape + 402)) ]; then
    fail "--escape-after-text: $text"
elif [ "$escape" -lt 3600 ] || [ "$escape" -gt 18000 ]; then
    fail "--escape-after-text: the Escape at frame $escape, not within one to five minutes"
fi

if "$CAPTURE" --out "${TMPDIR:-/tmp}/capture_run_end.$$" --frames 2 --still x.png >/dev/null 2>&1; then
    fail "--still without --video was accepted"
fi
rm -rf "${TMPDIR:-/tmp}/capture_run_end.$$"
[ "$FAILED" -eq 0 ] && echo "ok: the runs end where they should (the text's Escape at frame $escape of $total)"
exit "$FAILED"
