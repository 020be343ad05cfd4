#!/bin/sh
# The Windows intro under Wine as a viewer meets it, on a virtual X server with
# a PulseAudio null sink: the tunnel, border, logo band and text area are
# drawn; the tunnel moves; the arrow keys steer it; Space shows the counter;
# Escape leads to the end picture and exit status 1, the flips paced to 60 a
# second so that the wipe and the end picture take their 6.7 s; the sound that
# reached the sink is not silent; a close request ends a second run with status
# 1; with no sound server a third run shows the error box "No sound support
# detected!", which a key dismisses, and ends with status 0.
#   intro_e2e.sh INTRO_EXE X_PROBE
# Exit 77 (skipped) only when the virtual X server cannot start.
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
[ -f "$INTRO" ] && [ -x "$PROBE" ] || { echo "usage: intro_e2e.sh INTRO_EXE X_PROBE"; exit 1; }
command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
for tool in xdotool wine wineserver pulseaudio pactl parecord timeout; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed"; exit 1; }
done
INTRO=$(cd "$(dirname "$INTRO")" && pwd)/$(basename "$INTRO")
PROBE=$(cd "$(dirname "$PROBE")" && pwd)/$(basename "$PROBE")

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
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
pass() { echo "ok: $*"; }
# at_least VALUE LIMIT: VALUE >= LIMIT (decimals)
at_least() { awk -v v="$1" -v l="$2" 'BEGIN { exit !(v >= l) }'; }
# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds or the time is up.
wait_for() {
    limit=$(($(date +%s) + $1))
    shift
    while ! "$@"; do
        [ "$(date +%s)" -lt "$limit" ] || return 1
        sleep 0.1
    done
}

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
display_up() { [ -s "$WORK/display" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; }
wait_for 30 display_up
[ -s "$WORK/display" ] || { echo "skipped: Xvfb could not start"; exit 77; }
export DISPLAY=":$(cat "$WORK/display")"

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
shot() { probe shot "$WORK/$1.ppm" || fail "screenshot $1"; }
lit() { probe lit "$WORK/$1.ppm" $2; }
diff_of() { probe diff "$WORK/$1.ppm" "$WORK/$2.ppm" $3; }
keys() { for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.05; done; }
running() { kill -0 "$INTRO_PID" 2>/dev/null; }

TUNNEL="10 5 300 135"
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
# waits for its window; WINDOW holds its id. Wine returns the program's own
# exit status.
start_intro() {
    env "$@" wine "$INTRO" >"$WORK/intro.log" 2>&1 &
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

# First run: the picture, the keys, Escape, and the sound recorded throughout.
parecord --device=$SINK.monitor --raw --format=s16le --rate=44100 --channels=2 "$WORK/sound.raw" \
    2>"$WORK/parecord.log" &
RECORD_PID=$!
start_intro
# Every part of the screen is drawn once the mode has changed. Under Wine the
# first frames are followed by a blank moment while the desktop shrinks: the
# picture counts when it is there twice, a second apart.
settled() { drawn && sleep 1 && drawn; }
wait_for 60 settled
parts_lit now report || FAILED=1
cp "$WORK/now.ppm" "$WORK/a.ppm"
# The desktop has shrunk to the intro's mode and the window covers it.
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
[ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = 320 ] && [ "$HEIGHT" = 240 ] &&
    pass "the window covers the 320x240 display" || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"
xdotool windowfocus "$WINDOW" 2>/dev/null

# A second later the tunnel has moved.
sleep 1
shot b
moving=$(diff_of a b "$TUNNEL")
at_least "$moving" 0.5 && pass "the tunnel moves ($moving of it changed in a second)" || fail "the tunnel barely changed: $moving"

# The arrows steer: both speeds brought to 0 freeze the tunnel (only the text
# and the flares over it still change), one more Down sets it travelling again.
keys Left Left Left Left Left Left Right Right Right Up Up Up Up Up Up Down Down Down
sleep 0.5; shot c; sleep 0.5; shot d
frozen=$(diff_of c d "$TUNNEL")
keys Down
sleep 0.5; shot e; sleep 0.5; shot f
travel=$(diff_of e f "$TUNNEL")
# The text and the flares go on changing over the frozen tunnel: the gap
# between the two is what tells.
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

# Escape: the circle opens onto the end picture, which stays, then the end.
# The probe watches the screen from the key on for a picture that stands
# still (the counter's rows aside), is lit and is not one flat colour (the
# desktop left behind after the end), and that differs from the effects
# before it. Paced to 60 a second, the 201 frames of the wipe and the 201 of
# the end picture take 6.7 s; a machine under load only makes that longer.
escape_at=$(date +%s.%N)
keys Escape
probe still "$WORK/j.ppm" 0 10 320 230 30000 >"$WORK/still.log" 2>&1 || cp "$WORK/g.ppm" "$WORK/j.ppm"
wait_end 60
took=$(awk -v a="$escape_at" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
[ "$STATUS" = 1 ] && pass "Escape ends the intro with status 1" || fail "after Escape: status $STATUS"
at_least "$took" 6 && pass "the wipe and the end picture took $took s (paced to 60 frames a second)" ||
    fail "from Escape to the end took only $took s: the flips are not paced to 60 a second"
end_lit=$(lit j "0 0 320 240")
from_effects=$(diff_of g j "$TUNNEL")
at_least "$end_lit" 0.5 && at_least "$from_effects" 0.5 &&
    pass "the end picture was shown ($end_lit lit, standing still; $from_effects changed from the effects)" ||
    fail "end picture: $end_lit lit, $from_effects changed from the effects; $(cat "$WORK/still.log")"

# The sound reached the sink and is not silence: at least a second's worth
# of nonzero bytes. Its timing is not judged (Wine's first second stutters).
kill "$RECORD_PID" 2>/dev/null
wait "$RECORD_PID" 2>/dev/null
RECORD_PID=""
sound_bytes=$(wc -c <"$WORK/sound.raw" 2>/dev/null || echo 0)
nonzero=$(tr -d '\000' <"$WORK/sound.raw" 2>/dev/null | wc -c)
[ "$nonzero" -ge 176400 ] && pass "the sound is not silent ($nonzero of $sound_bytes bytes nonzero)" ||
    fail "the recorded sound is missing or silent ($nonzero of $sound_bytes bytes nonzero) $(cat "$WORK/parecord.log")"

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
