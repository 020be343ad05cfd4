#!/bin/sh
# The Windows intro built from a kit whose song is a MOD, under Wine on a
# virtual X server with a PulseAudio null sink: its picture settles, and the
# sound that reached the sink over a few seconds is xmrender's render of the
# MOD (a two-second stretch of it correlates); a close request ends it with
# status 1.
#   kit_mod_e2e.sh INTRO_EXE X_PROBE E2E_MATCH INTRO_CAPTURE XMRENDER SONG.mod
# X_PROBE, E2E_MATCH, INTRO_CAPTURE (carrying the same kit) and XMRENDER are
# the Linux build's. A missing tool or a display that does not come up
# fails the test; only ALLOW_TEST_SKIPS=1 turns that into a skip (exit 77).
# Wine's prefix is the one intro_e2e.sh keeps beside the intro (the two never
# run at once). Relies on: Xvfb, xdotool, wine, pulseaudio, pactl, parecord.
SETUP_TARGET=test-windows
. "$(dirname "$0")/../e2e/viewer_checks.sh" "$@"
XVFB_SCREEN=640x480
WINE_ROOT="$(dirname "$INTRO")/wine-e2e"
. "$(dirname "$0")/wine_checks.sh"
probe() { "$PROBE" --at 0 0 --scale 1 "$@"; }

start_intro
wait_for 60 settled && pass "the MOD kit's intro draws its picture" || fail "the MOD kit's intro drew no picture"
parecord --device=$SINK.monitor --raw --format=s16le --rate=44100 --channels=2 "$WORK/sound.raw" \
    2>"$WORK/parecord.log" &
RECORD_PID=$!
sleep 4
"$PROBE" close "$WINDOW"
wait_end 30
[ "$STATUS" = 1 ] && pass "a close request ends it with status 1" || fail "after a close request: status $STATUS"
kill "$RECORD_PID" 2>/dev/null
wait "$RECORD_PID" 2>/dev/null
RECORD_PID=""
if [ -s "$WORK/sound.raw" ]; then
    sound_matches "$WORK/sound.raw" "$(awk -v a="$STARTED" -v b="$(date +%s.%N)" 'BEGIN { printf "%d", b - a + 5 }')"
else
    fail "nothing was recorded from the sink: $(cat "$WORK/parecord.log")"
fi
[ "$FAILED" -eq 0 ] || exit 1
exit 0
