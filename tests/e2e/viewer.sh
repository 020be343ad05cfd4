#!/bin/sh
# The intro as a viewer meets it, on a virtual X server with SDL's disk audio
# driver: it covers the screen; the tunnel, border, logo band and text area are
# drawn, and what every moment of the effects shows is the headless capture's
# picture, pixel for pixel, at the window's whole scale; the tunnel moves; the
# arrow keys steer it; Space shows the counter and hides it again; Alt+Enter
# makes a window of it, the picture crisp and centred at the window's whole
# scale, and back; hiding and showing the window keeps it running; Escape
# opens the circle onto the end picture (assets/herz.bmp, or for other assets
# the capture's), exactly, standing still, and exit status 1; a close request ends a second run with status 1;
# the sound written to disk is xmrender's render of the song (a two-second
# stretch of it correlates, each side with its own, as loud).
#   viewer.sh INTRO X_PROBE E2E_MATCH INTRO_CAPTURE XMRENDER SONG
# The project's end picture is compared with assets/herz.bmp as SDL decodes
# it; the window's title is the capture's.
# A missing tool or a display that does not come up fails the test; only
# ALLOW_TEST_SKIPS=1 turns that into a skip (exit 77).
SETUP_TARGET=test
. "$(dirname "$0")/viewer_checks.sh" "$@"
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null 2>&1 || cannot_run "$tool is not installed"
done

WORK=$(mktemp -d)
INTRO_PID=""
cleanup() {
    status=$?
    [ -n "$INTRO_PID" ] && kill "$INTRO_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    finish_work "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# -noreset: a server that resets when its last client leaves (each xdotool
# and x_probe call is one) refuses connections meanwhile, and an intro that
# starts then finds no X server.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for i in $(seq 1 300); do
    [ -s "$WORK/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$WORK/display" ]; then
    echo "--- Xvfb's log"; cat "$WORK/xvfb.log"
    cannot_run "the virtual X server did not come up wait_for 30 seconds"
fi
export DISPLAY=":$(cat "$WORK/display")"

make_effects_reference
FIRST_LIT=$(wanted 0.5 0 0 320 240)

# Starts the intro and waits for its window; WINDOW holds its id.
# SDL makes the window anew when the renderer starts (the first one has no
# OpenGL visual), half a second after the first or, on a busy machine or a
# cold start, much later: the window to use is the one there once the
# screen shows the first picture, which only the renderer draws.
start_intro() {
    echo "--- the run writing $(basename "$1"), started $(date +%T.%N)" >>"$WORK/intro.log"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1" "$INTRO" >>"$WORK/intro.log" 2>&1 &
    INTRO_PID=$!
    wait_for_window 30
    first_picture() {
        "$PROBE" shot "$WORK/first.ppm" 2>/dev/null && at_least "$("$PROBE" lit "$WORK/first.ppm" 0 0 320 240)" "$FIRST_LIT" &&
            WINDOW=$(xdotool search --name "$(title_pattern)" 2>/dev/null) &&
            [ "$(echo "$WINDOW" | wc -l)" = 1 ]
    }
    wait_for 30 first_picture || { echo "FAIL: no picture on the screen 30 s after the window appeared"; exit 1; }
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null
}

# Waits up to $1 seconds for the intro to end; STATUS holds its exit status.
wait_end() {
    for i in $(seq 1 $(($1 * 10))); do
        kill -0 "$INTRO_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$INTRO_PID" 2>/dev/null; then STATUS=timeout; return; fi
    wait "$INTRO_PID"
    STATUS=$?
    INTRO_PID=""
}

probe() { "$PROBE" "$@"; }
running() { kill -0 "$INTRO_PID" 2>/dev/null; }

start_intro "$WORK/sound.raw"

# The window covers the screen.
covers() { eval "$(xdotool getwindowgeometry --shell "$WINDOW")"; [ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 768 ]; }
wait_for 10 covers && pass "the window covers the 1024x768 screen" || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"

# Every part of the screen is drawn, and where the capture's frames are all
# alike (the border, the logo band away from the flares) the screen shows
# exactly those pixels. The first frames may take a while on a loaded machine.
# Each part is wanted as lit as the capture shows it (0.9 of the project's).
drawn() {
    shot a
    for part in "tunnel:$TUNNEL" "border:0 0 320 5" "logo band:0 140 320 100" "text area:30 43 260 55"; do
        at_least "$(lit a "${part#*:}")" "$(wanted 0.9 ${part#*:})" || return 1
    done
    exact a "$WORK/steady.ppm" --mask "$WORK/steady.pgm" >/dev/null 2>&1
}
wait_for 30 drawn
for part in "tunnel:$TUNNEL" "border:0 0 320 5" "logo band:0 140 320 100" "text area:30 43 260 55"; do
    name=${part%%:*}
    share=$(lit a "${part#*:}")
    want=$(wanted 0.9 ${part#*:})
    at_least "$share" "$want" && pass "$name drawn ($share lit, $want wanted)" || fail "$name only $share lit ($want wanted)"
done
result=$(exact a "$WORK/steady.ppm" --mask "$WORK/steady.pgm" 2>&1) &&
    pass "the effects show the capture's picture: $result" || fail "the effects differ from the capture: $result"

check_moving
check_steering
check_counter

# Alt+Enter: a window three times the picture's size, centred, showing the
# picture crisp at that scale; resized, the picture takes the largest whole
# scale that fits, centred, black around it; Alt+Enter again covers the screen.
# geometry: the window's X, Y, WIDTH and HEIGHT.
geometry() { eval "$(xdotool getwindowgeometry --shell "$WINDOW")"; }
# in_window SHOT LEFT TOP SCALE: the shot shows the capture's steady pixels at
# that place and scale, and nothing lit in the window around the picture.
in_window() {
    geometry
    probe --at "$2" "$3" --scale "$4" crop "$WORK/$1.ppm" "$WORK/$1-intro.ppm" 2>/dev/null &&
        "$MATCH" same "$WORK/$1-intro.ppm" "$WORK/steady.ppm" --mask "$WORK/steady.pgm" >"$WORK/$1.log" 2>&1 &&
        box=$(probe lit_box "$WORK/$1.ppm" "$X" "$Y" "$WIDTH" "$HEIGHT") &&
        awk -v b="$box" -v l="$2" -v t="$3" -v k="$4" 'BEGIN { split(b, v, " ");
            exit !(v[1] >= l && v[2] >= t && v[1] + v[3] <= l + 320 * k && v[2] + v[4] <= t + 240 * k) }'
}
keys alt+Return
windowed() { geometry; [ "$WIDTH" = 960 ] && [ "$HEIGHT" = 720 ] && [ "$X" = 32 ] && [ "$Y" = 24 ] && shot w1 && in_window w1 32 24 3; }
wait_for 20 windowed && pass "Alt+Enter makes a 960x720 window in the middle, the picture at 3x: $(cat "$WORK/w1.log")" ||
    fail "Alt+Enter: window at $X,$Y size ${WIDTH}x$HEIGHT; $(cat "$WORK/w1.log" 2>/dev/null)"
xdotool windowsize --sync "$WINDOW" 700 560 2>/dev/null
resized() { geometry && shot w2 && in_window w2 $((X + 30)) $((Y + 40)) 2; }
wait_for 20 resized && pass "resized to 700x560, the picture is 2x, centred, black around: $(cat "$WORK/w2.log")" ||
    fail "resized window at $X,$Y size ${WIDTH}x$HEIGHT: $(cat "$WORK/w2.log" 2>/dev/null); lit $box"
keys alt+Return
covering() { geometry; [ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 768 ] && shot w3 &&
    exact w3 "$WORK/steady.ppm" --mask "$WORK/steady.pgm" >"$WORK/w3.log" 2>&1; }
wait_for 20 covering && pass "Alt+Enter again covers the screen: $(cat "$WORK/w3.log")" ||
    fail "after Alt+Enter again: window at $X,$Y size ${WIDTH}x$HEIGHT; $(cat "$WORK/w3.log" 2>/dev/null)"
xdotool windowfocus --sync "$WINDOW" 2>/dev/null

# Hidden and shown again (as minimizing and restoring does), it keeps running.
xdotool windowunmap --sync "$WINDOW"
sleep 1
xdotool windowmap --sync "$WINDOW"
runs_on() { running && tunnel_change h i 0.5 && at_least "$MOVED" "$(moves_wanted 0.3)"; }
wait_for 20 runs_on && pass "hidden and shown, it runs on ($MOVED changed)" || fail "after restoring: $MOVED changed"

xdotool windowfocus --sync "$WINDOW" 2>/dev/null
check_escape

# The sound written to the disk driver is the song as xmrender renders it.
if [ -s "$WORK/sound.raw" ]; then
    sound_matches "$WORK/sound.raw" $(( $(wc -c <"$WORK/sound.raw") / 176400 + 5 ))
else
    fail "the disk audio file is missing or empty"
fi

# A close request from the desktop ends a second run cleanly.
start_intro "$WORK/sound2.raw"
"$PROBE" close "$WINDOW"
wait_end 10
[ "$STATUS" = 1 ] && pass "a close request ends it with status 1" || fail "after a close request: status $STATUS"

[ "$FAILED" -eq 0 ] || exit 1
exit 0
