# The set-up and the checks the Windows end-to-end tests share, sourced, not
# run, after tests/e2e/viewer_checks.sh. The sourcing script sets INTRO,
# PROBE, MATCH, CAPTURE, XMRENDER and SONG, then XVFB_SCREEN (the virtual
# screen's size, e.g. 640x480), WINE_ROOT and, for a prefix without the
# virtual desktop, WINE_DESKTOP=none; it defines probe (x_probe placed where
# its intro shows) after sourcing.
#
# This makes the scratch folder WORK, the virtual X server, the effects'
# reference, the Wine prefix and a sound server of the test's own with a null
# sink SINK as the default output; each is ended by its own id when the
# script exits, Wine's processes by their server, which belongs to this
# test's prefix alone. Relies on: Xvfb, xdotool, wine, pulseaudio, pactl,
# parecord, timeout.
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
    status=$?
    [ -n "$INTRO_PID" ] && kill "$INTRO_PID" 2>/dev/null
    [ -n "$RECORD_PID" ] && kill "$RECORD_PID" 2>/dev/null
    [ -n "$WINE_READY" ] && timeout 30 wineserver -k 2>/dev/null
    [ -n "$PULSE_PID" ] && kill "$PULSE_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    finish_work "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# -noreset: the server stays up between clients (each xdotool call is one),
# so a program never meets it resetting.
Xvfb -displayfd 3 -screen 0 ${XVFB_SCREEN}x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
display_up() { [ -s "$WORK/display" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; }
wait_for 30 display_up
if [ ! -s "$WORK/display" ]; then
    echo "--- Xvfb's log"; cat "$WORK/xvfb.log"
    cannot_run "the virtual X server did not come up within 30 seconds"
fi
export DISPLAY=":$(cat "$WORK/display")"

make_effects_reference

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
            want=$(wanted 0.9 ${part#*:})
            if at_least "$share" "$want"; then
                [ -n "$2" ] && pass "${part%%:*} drawn ($share lit, $want wanted)"
            else
                [ -n "$2" ] && echo "FAIL: ${part%%:*} only $share lit ($want wanted)"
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
    echo "--- a run started $(date +%T.%N) $*" >>"$WORK/intro.log"
    env PULSE_LATENCY_MSEC=1000 "$@" wine "$INTRO" >>"$WORK/intro.log" 2>&1 &
    INTRO_PID=$!
    wait_for_window 120
}

# Waits up to $1 seconds for the intro to end; STATUS holds its exit status.
wait_end() {
    stopped() { ! running; }
    if ! wait_for "$1" stopped; then STATUS=timeout; return; fi
    wait "$INTRO_PID"
    STATUS=$?
    INTRO_PID=""
}

# Every part of the screen is drawn once the mode has changed. Under Wine the
# first frames may be followed by a blank moment while the desktop shrinks:
# the picture counts when it is there twice, a second apart.
settled() { drawn && sleep 1 && drawn; }
# shows_capture NAME: a shot NAME.ppm shows the effects as the capture does,
# where probe reads them; what the last try found is in NAME.log. Polled where
# the picture has just moved (another mode, a window).
shows_capture() {
    probe shot "$WORK/$1.ppm" && exact "$1" "$WORK/steady.ppm" --mask "$WORK/steady.pgm" >"$WORK/$1.log" 2>&1
}

