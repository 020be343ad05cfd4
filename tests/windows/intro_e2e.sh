#!/bin/sh
# The Windows intro under Wine as a viewer meets it, on a virtual X server with
# a PulseAudio null sink: the tunnel, border, logo band and text area are
# drawn, and what every moment of the effects shows is the headless capture's
# picture, pixel for pixel; the tunnel moves; the arrow keys steer it; Space
# shows the counter and hides it again; Escape opens the circle onto the end
# picture, assets/herz.bmp exactly, standing still, then exit status 1, the
# flips paced to 60 a second so that the wipe and the end picture take their
# 6.7 s; the sound that reached the sink is xmrender's render of the song (a
# two-second stretch of it correlates); a close request ends a second run with
# status 1; with no sound server a third run shows the error box "No sound
# support detected!", which a key dismisses, and ends with status 0.
#   intro_e2e.sh INTRO_EXE X_PROBE E2E_MATCH INTRO_CAPTURE XMRENDER SONG
# X_PROBE, E2E_MATCH, INTRO_CAPTURE and XMRENDER are the Linux build's: the
# references come from the headless capture and the offline renderer, which
# run the same passes and the same player as the intro.
# A missing tool or a display that does not come up fails the test; only
# ALLOW_TEST_SKIPS=1 turns that into a skip (exit 77).
#
# Wine runs in a prefix of its own beside the intro (wine-e2e/, made by
# wine_env.sh on the first run), so its server and virtual desktop belong to
# this test alone. The desktop is 640x480; the intro's mode change shrinks it
# to 320x240 at the screen's top-left corner, unscaled, which is where the
# probe reads the intro's pixels. Wine's Flip waits for no blank: the intro
# paces its flips by the clock there, at 60 a second. Relies on: Xvfb,
# xdotool, wine, pulseaudio, pactl, parecord.
INTRO="$1"
PROBE="$2"
MATCH="$3"
CAPTURE="$4"
XMRENDER="$5"
SONG="$6"
USAGE="usage: intro_e2e.sh INTRO_EXE X_PROBE E2E_MATCH INTRO_CAPTURE XMRENDER SONG"
[ -f "$INTRO" ] || { echo "$USAGE"; exit 1; }
for program in "$PROBE" "$MATCH" "$CAPTURE" "$XMRENDER"; do
    [ -x "$program" ] || { echo "$USAGE"; exit 1; }
done
[ -f "$SONG" ] || { echo "intro_e2e.sh: no song at $SONG"; exit 1; }
SETUP_TARGET=test-windows
. "$(dirname "$0")/../e2e/viewer_checks.sh"
for tool in Xvfb xdotool wine wineserver pulseaudio pactl parecord timeout; do
    command -v "$tool" >/dev/null 2>&1 || cannot_run "$tool is not installed"
done
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
INTRO=$(absolute "$INTRO")
PROBE=$(absolute "$PROBE")
MATCH=$(absolute "$MATCH")

WORK=$(mktemp -d)
INTRO_PID=""
XVFB_PID=""
PULSE_PID=""
RECORD_PID=""
WINE_READY=""
# Each child is ended by its own id; Wine's processes (the intro, its desktop
# and services) by their server, which belongs to this test's prefix alone.
cleanup() {
    [ -n "$INTRO_PID" ] && kill "$INTRO_PID" 2>/dev/null
    [ -n "$RECORD_PID" ] && kill "$RECORD_PID" 2>/dev/null
    [ -n "$WINE_READY" ] && timeout 30 wineserver -k 2>/dev/null
    [ -n "$PULSE_PID" ] && kill "$PULSE_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    if [ -n "$KEEP_WORK" ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
display_up() { [ -s "$WORK/display" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; }
wait_for 30 display_up
if [ ! -s "$WORK/display" ]; then
    echo "--- Xvfb's log"; cat "$WORK/xvfb.log"
    cannot_run "the virtual X server did not come up within 30 seconds"
fi
export DISPLAY=":$(cat "$WORK/display")"

make_effects_reference

WINE_ROOT="$(dirname "$INTRO")/wine-e2e"
. "$(dirname "$0")/wine_env.sh" || { echo "FAIL: cannot set up Wine in $WINE_ROOT"; exit 1; }
# A server left from an interrupted run would keep its desktop on a display
# that is gone.
timeout 30 wineserver -k 2>/dev/null
timeout 30 wineserver -w 2>/dev/null
WINE_READY=1

# The sound server: a daemon of this test's own, found through its socket
# alone, with one null sink as the default output; its monitor is recorded.
SINK=intro_e2e
mkdir -p "$WORK/pulse/run" "$WORK/pulse/state" && chmod 700 "$WORK/pulse/run"
export PULSE_RUNTIME_PATH="$WORK/pulse/run" PULSE_STATE_PATH="$WORK/pulse/state"
unset PULSE_SERVER
timeout 60 pulseaudio --start -n --load=module-native-protocol-unix --exit-idle-time=-1 \
    --log-target="file:$WORK/pulse.log" || { echo "FAIL: the sound server did not start"; cat "$WORK/pulse.log"; exit 1; }
PULSE_PID=$(cat "$WORK/pulse/run/pid" 2>/dev/null)
[ -n "$PULSE_PID" ] || { echo "FAIL: the sound server left no pid file"; exit 1; }
# Set only now: with it set, the daemon would not start.
export PULSE_SERVER="unix:$WORK/pulse/run/native"
timeout 30 pactl load-module module-null-sink sink_name=$SINK >/dev/null &&
    timeout 30 pactl set-default-sink $SINK || { echo "FAIL: the null sink could not be set up"; exit 1; }

probe() { "$PROBE" --at 0 0 --scale 1 "$@"; }
running() { kill -0 "$INTRO_PID" 2>/dev/null; }

# Each part of the screen as name:rectangle, one a line.
PARTS="tunnel:$TUNNEL
border:0 0 320 5
logo band:0 140 320 100
text area:30 43 260 55"
# parts_lit SHOT [report]: every part is drawn in the shot; with "report",
# says how much of each.
parts_lit() {
    echo "$PARTS" | {
        all=0
        while IFS= read -r part; do
            share=$(lit "$1" "${part#*:}")
            if at_least "$share" 0.9; then
                [ -n "$2" ] && pass "${part%%:*} drawn ($share lit)"
            else
                [ -n "$2" ] && echo "FAIL: ${part%%:*} only $share lit"
                all=1
            fi
        done
        exit $all
    }
}
drawn() { probe shot "$WORK/now.ppm" && parts_lit now; }

# Starts the intro (the rest of the arguments are extra environment) and
# waits for its window; WINDOW holds its id, STARTED the time it was started.
# Wine returns the program's own exit status.
#
# Wine's sound asks the server for the least latency it can get (half a
# millisecond on the null sink), so whenever its sound thread waits for the
# processor longer than the little it has written ahead, the stream runs
# dry: the server plays silence in between and the song goes on later, or
# some of it is lost. On a busy machine that happened several times a
# second. A second of buffering on the server's side (the client library's
# own setting) leaves a few such gaps in a run on a busy machine and none on
# a quiet one, so that whole two-second stretches remain to compare; the
# intro's ring holds two seconds, so it stays ahead of that buffer.
start_intro() {
    STARTED=$(date +%s.%N)
    env PULSE_LATENCY_MSEC=1000 "$@" wine "$INTRO" >"$WORK/intro.log" 2>&1 &
    INTRO_PID=$!
    WINDOW=""
    window_shown() {
        WINDOW=$(xdotool search --name "^Brontavel / Quorimanth\$" 2>/dev/null | head -n 1)
        [ -n "$WINDOW" ] || ! running
    }
    wait_for 120 window_shown
    [ -n "$WINDOW" ] || { echo "FAIL: the intro's window did not appear"; cat "$WORK/intro.log"; exit 1; }
}

# Waits up to $1 seconds for the intro to end; STATUS holds its exit status.
wait_end() {
    stopped() { ! running; }
    if ! wait_for "$1" stopped; then STATUS=timeout; return; fi
    wait "$INTRO_PID"
    STATUS=$?
    INTRO_PID=""
}

# First run: the picture, the keys, Escape, and the sound.
start_intro
# Every part of the screen is drawn once the mode has changed. Under Wine the
# first frames are followed by a blank moment while the desktop shrinks: the
# picture counts when it is there twice, a second apart.
settled() { drawn && sleep 1 && drawn; }
wait_for 60 settled
# The sound is recorded from here to the end of the run: Wine's sound
# stutters while the intro starts.
parecord --device=$SINK.monitor --raw --format=s16le --rate=44100 --channels=2 "$WORK/sound.raw" \
    2>"$WORK/parecord.log" &
RECORD_PID=$!
parts_lit now report || FAILED=1
cp "$WORK/now.ppm" "$WORK/a.ppm"
# Where the capture's frames are all alike (the border, the logo band away
# from the flares), the screen shows exactly those pixels.
result=$(exact a "$WORK/steady.ppm" --mask "$WORK/steady.pgm" 2>&1) &&
    pass "the effects show the capture's picture: $result" || fail "the effects differ from the capture: $result"
# The desktop has shrunk to the intro's mode and the window covers it.
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
[ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = 320 ] && [ "$HEIGHT" = 240 ] &&
    pass "the window covers the 320x240 display" || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"
xdotool windowfocus "$WINDOW" 2>/dev/null

# A second later the tunnel has moved.
moves() { tunnel_change a2 b 1; at_least "$MOVED" 0.5; }
wait_for 20 moves && pass "the tunnel moves ($MOVED of it changed in a second)" ||
    fail "the tunnel barely changed: $MOVED"

# The arrows steer: both speeds brought to 0 freeze the tunnel (only the text
# and the flares over it still change), one more Down sets it travelling again.
# The text and the flares go on changing over the frozen tunnel: the gap
# between the two is what tells.
keys Left Left Left Left Left Left Right Right Right Up Up Up Up Up Up Down Down Down
frozen() { tunnel_change c d 0.5; frozen=$MOVED; at_least 0.5 "$frozen"; }
wait_for 20 frozen
keys Down
travelling() { tunnel_change e f 0.5; travel=$MOVED; at_least "$travel" "$(awk -v f="$frozen" 'BEGIN { print f + 0.3 }')"; }
wait_for 20 travelling
awk -v f="$frozen" -v t="$travel" 'BEGIN { exit !(f < 0.5 && t > f + 0.3) }' &&
    pass "arrows stop the tunnel ($frozen changed) and start it again ($travel changed)" ||
    fail "arrows: stopped $frozen, travelling $travel"

# Space shows the counter in the top-left corner: white figures with their
# dark grey (10, 10, 10) outline.
before=$(probe count "$WORK/f.ppm" 0 0 170 8 10 10 10)
keys space
counter_shown() { probe shot "$WORK/g.ppm" && [ "$(probe count "$WORK/g.ppm" 0 0 170 8 10 10 10)" -gt $((before + 20)) ]; }
wait_for 10 counter_shown
after=$(probe count "$WORK/g.ppm" 0 0 170 8 10 10 10)
[ "$after" -gt $((before + 20)) ] && pass "Space shows the counter ($before -> $after outline pixels)" ||
    fail "Space: outline pixels $before -> $after"
# Space again hides it: its corner is the capture's border again.
keys space
counter_hidden() {
    probe shot "$WORK/g2.ppm" &&
        exact g2 "$WORK/steady.ppm" --mask "$WORK/steady.pgm" --rect 0 0 170 8 >"$WORK/hidden.log" 2>&1
}
wait_for 10 counter_hidden &&
    pass "Space again hides the counter: $(cat "$WORK/hidden.log")" ||
    fail "the counter's corner after Space again: $(cat "$WORK/hidden.log")"

# Escape: the circle opens onto the end picture, which stays; then the end.
# Paced to 60 a second, the 201 frames of the wipe and the 201 of the end
# picture take 6.7 s; a machine under load only makes that longer.
escape_at=$(date +%s.%N)
keys Escape
watch_end_picture
wait_end 60
took=$(awk -v a="$escape_at" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
[ "$STATUS" = 1 ] && pass "Escape ends the intro with status 1" || fail "after Escape: status $STATUS"
at_least "$took" 6 && pass "the wipe and the end picture took $took s (paced to 60 frames a second)" ||
    fail "from Escape to the end took only $took s: the flips are not paced to 60 a second"

# The sound that reached the sink is the song as xmrender renders it, as
# far as the intro has played it (from its start, with some to spare).
kill "$RECORD_PID" 2>/dev/null
wait "$RECORD_PID" 2>/dev/null
RECORD_PID=""
if [ -s "$WORK/sound.raw" ]; then
    sound_matches "$WORK/sound.raw" "$(awk -v a="$STARTED" -v b="$(date +%s.%N)" 'BEGIN { printf "%d", b - a + 5 }')"
else
    fail "nothing was recorded from the sink: $(cat "$WORK/parecord.log")"
fi

# A close request from the desktop ends a second run cleanly.
start_intro
wait_for 60 settled || fail "the second run drew no picture"
"$PROBE" close "$WINDOW"
wait_end 30
[ "$STATUS" = 1 ] && pass "a close request ends it with status 1" || fail "after a close request: status $STATUS"

# No sound server (and no sound card: ALSA is given an empty configuration):
# the error box, dismissed by a key, and status 0. Wine's message-box trace
# shows the text the box was given.
kill "$PULSE_PID"
# Gone means no longer answering (a daemon's id may linger as a zombie).
pulse_gone() { ! timeout 10 pactl info >/dev/null 2>&1; }
wait_for 30 pulse_gone || fail "the sound server did not stop"
PULSE_PID=""
: >"$WORK/no-alsa.conf"
start_intro ALSA_CONFIG_PATH="$WORK/no-alsa.conf" WINEDEBUG=-all,trace+msgbox
BOX=""
box_shown() { BOX=$(xdotool search --name "^ERROR\$" 2>/dev/null | head -n 1); [ -n "$BOX" ] || ! running; }
wait_for 60 box_shown
if [ -n "$BOX" ]; then
    grep -q 'MSGBOX_OnInit L"No sound support detected!"' "$WORK/intro.log" &&
        pass "with no sound server the box \"No sound support detected!\" appears" ||
        fail "the box appeared without the text: $(grep MSGBOX "$WORK/intro.log")"
    xdotool key Return
    wait_end 30
    [ "$STATUS" = 0 ] && pass "a key dismisses the box and the intro ends with status 0" ||
        fail "after the box: status $STATUS"
else
    fail "with no sound server no error box appeared"
fi

[ "$FAILED" -eq 0 ] || { echo "--- intro log"; cat "$WORK/intro.log"; exit 1; }
exit 0
