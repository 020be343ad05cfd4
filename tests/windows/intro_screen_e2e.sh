#!/bin/sh
# The Windows intro under Wine without a virtual desktop, on a virtual X
# server that offers no 320x240 mode (its one mode is its own screen size), as
# a viewer with such a display meets it:
# - on a 1024x768 screen (no 320x240, no 640x480) the picture is the headless
#   capture's, pixel for pixel, each pixel a crisp 3x3 block, centred (32 and
#   24 pixels of black on each side); the tunnel moves, the arrows steer it,
#   Space shows and hides the counter, Escape opens the circle onto the end
#   picture, paced to 60 a second, then exit status 1;
# - Alt+Enter turns it into a 960x720 window (three times the picture), the
#   picture still drawn and moving in it; resized to 700x600 it shows the
#   picture twice its size, centred, black around; Alt+Enter again goes back
#   to full screen, the picture still drawn; a close request then ends it
#   with status 1;
# - on a 640x480 screen the exclusive 640x480 mode shows each pixel as a 2x2
#   block filling the screen, and Escape ends it on the end picture with
#   status 1.
# The exclusive 320x240 mode is intro_e2e.sh's (a virtual desktop grants it).
#   intro_screen_e2e.sh INTRO_EXE X_PROBE E2E_MATCH INTRO_CAPTURE XMRENDER SONG
# X_PROBE, E2E_MATCH, INTRO_CAPTURE and XMRENDER are the Linux build's. A
# missing tool or a display that does not come up fails the test; only
# ALLOW_TEST_SKIPS=1 turns that into a skip (exit 77).
#
# Wine runs in a prefix of its own without the virtual desktop
# (wine-e2e-screen/ beside the intro). x_probe reads the picture where the
# intro puts it on the whole screen: the largest whole factor that fits,
# centred. Relies on: Xvfb, xdotool, wine, pulseaudio, pactl, parecord.
SETUP_TARGET=test-windows
. "$(dirname "$0")/../e2e/viewer_checks.sh" "$@"
XVFB_SCREEN=1024x768
WINE_ROOT="$(dirname "$INTRO")/wine-e2e-screen"
WINE_DESKTOP=none
. "$(dirname "$0")/wine_checks.sh"
probe() { "$PROBE" "$@"; }
# on_screen COMMAND...: x_probe with rectangles in blocks of 4x4 screen
# pixels from the top-left corner, each read at its centre.
on_screen() { "$PROBE" --at 0 0 --scale 4 "$@"; }

# window_is X Y WIDTH HEIGHT: the intro's window lies there now (- for any);
# X, Y, WIDTH and HEIGHT then hold where it is.
window_is() {
    eval "$(xdotool getwindowgeometry --shell "$WINDOW" 2>/dev/null)"
    { [ "$1" = - ] || [ "$X" = "$1" ]; } && { [ "$2" = - ] || [ "$Y" = "$2" ]; } &&
        [ "$WIDTH" = "$3" ] && [ "$HEIGHT" = "$4" ]
}

# The effects' picture in the last shot: the capture's, read at the intro's
# place and scale (x_probe's crop refuses a block that is not one colour).
shows_effects() {
    result=$(exact "$1" "$WORK/steady.ppm" --mask "$WORK/steady.pgm" 2>&1) &&
        pass "$2: $result" || fail "$2 differs: $result"
}

# Run 1: 1024x768 refuses 320x240 and 640x480: the desktop's mode, x3.
start_intro
wait_for 60 settled || fail "the intro drew no picture on the 1024x768 screen"
parts_lit now report || FAILED=1
cp "$WORK/now.ppm" "$WORK/a.ppm"
shows_effects a "the picture, each pixel a 3x3 block at (32, 24), is the capture's"
window_is 0 0 1024 768 && pass "the window covers the 1024x768 screen" ||
    fail "window at $X,$Y size ${WIDTH}x$HEIGHT"
# The black around: the strips of the screen outside the 960x720 picture
# (left, right, top, bottom), in blocks of 4x4.
BORDERS="0 0 8 192
248 0 8 192
8 0 240 6
8 186 240 6"
dark=$(echo "$BORDERS" | while read -r rect; do on_screen lit "$WORK/a.ppm" $rect; done | tr '\n' ' ')
[ "$dark" = "0.0000 0.0000 0.0000 0.0000 " ] && pass "black around the picture" ||
    fail "the strips around the picture are lit: $dark"
xdotool windowfocus "$WINDOW" 2>/dev/null
check_moving
check_steering
check_counter
check_escape

# Run 2: Alt+Enter into a window three times the picture's size and back.
start_intro
wait_for 60 settled || fail "the second run drew no picture"
xdotool windowfocus "$WINDOW" 2>/dev/null
keys alt+Return
windowed() { window_is - - 960 720; }
if wait_for 30 windowed; then
    pass "Alt+Enter makes a 960x720 window at $X,$Y"
    # probe reads the window's picture: at its client area, x3.
    probe() { "$PROBE" --at "$WINDOW_X" "$WINDOW_Y" --scale 3 "$@"; }
    WINDOW_X=$X
    WINDOW_Y=$Y
    wait_for 30 shows_capture w && pass "in the window, the picture x3: $(cat "$WORK/w.log")" ||
        fail "the window's picture x3: $(cat "$WORK/w.log")"
    wait_for 20 moves && pass "the tunnel moves in the window ($MOVED of it changed in a second)" ||
        fail "the tunnel barely changed in the window: $MOVED"
    # Resized to 700x600, the window shows the picture x2 (x3 no longer
    # fits), centred: 30 pixels of black at the sides, 60 above and below.
    xdotool windowsize "$WINDOW" 700 600
    resized() { window_is "$WINDOW_X" "$WINDOW_Y" 700 600; }
    probe() { "$PROBE" --at $((WINDOW_X + 30)) $((WINDOW_Y + 60)) --scale 2 "$@"; }
    if wait_for 30 resized && wait_for 30 shows_capture r; then
        pass "a 700x600 window shows the picture x2 at (30, 60) in it: $(cat "$WORK/r.log")"
        # The strips around it, in blocks of 3x3 from the window's corner:
        # left, top, right, bottom.
        dark=$(printf '0 0 10 200\n10 0 213 20\n224 0 9 200\n10 180 213 20\n' | while read -r rect; do
            "$PROBE" --at "$WINDOW_X" "$WINDOW_Y" --scale 3 lit "$WORK/r.ppm" $rect
        done | tr '\n' ' ')
        [ "$dark" = "0.0000 0.0000 0.0000 0.0000 " ] && pass "black around the picture in the window" ||
            fail "the strips around the picture in the window are lit: $dark"
    else
        fail "the 700x600 window at $X,$Y size ${WIDTH}x$HEIGHT: $(cat "$WORK/r.log" 2>/dev/null)"
    fi
    probe() { "$PROBE" "$@"; }
    keys alt+Return
    full() { window_is 0 0 1024 768; }
    wait_for 30 full && pass "Alt+Enter again fills the screen" ||
        fail "after Alt+Enter again the window is at $X,$Y size ${WIDTH}x$HEIGHT"
    wait_for 30 shows_capture v && pass "back in full screen, the picture x3: $(cat "$WORK/v.log")" ||
        fail "back in full screen, the picture x3: $(cat "$WORK/v.log")"
else
    fail "after Alt+Enter the window is at $X,$Y size ${WIDTH}x$HEIGHT"
fi
"$PROBE" close "$WINDOW"
wait_end 30
[ "$STATUS" = 1 ] && pass "a close request ends it with status 1" || fail "after a close request: status $STATUS"

# Run 3: a 640x480 screen: each pixel 2x2 from the top-left corner.
timeout 30 wineserver -k 2>/dev/null
timeout 30 wineserver -w 2>/dev/null
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null
: >"$WORK/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
wait_for 30 display_up
[ -s "$WORK/display" ] || { echo "FAIL: the second virtual X server did not come up"; exit 1; }
export DISPLAY=":$(cat "$WORK/display")"
# Wine's DirectDraw trace tells the exclusive 640x480 mode with its flips from
# the desktop's mode, which would look the same here.
start_intro WINEDEBUG=-all,trace+ddraw
wait_for 60 settled || fail "the intro drew no picture on the 640x480 screen"
cp "$WORK/now.ppm" "$WORK/d.ppm"
shows_effects d "on 640x480, the picture, each pixel a 2x2 block, is the capture's"
grep -q 'SetDisplayMode iface [0-9A-F]*, width 640, height 480, bpp 32' "$WORK/intro.log" &&
    grep -q 'Flip iface' "$WORK/intro.log" && pass "it is the exclusive 640x480 mode, flipped" ||
    fail "no exclusive 640x480 mode with flips in Wine's trace"
xdotool windowfocus "$WINDOW" 2>/dev/null
keys Escape
watch_end_picture
wait_end 60
[ "$STATUS" = 1 ] && pass "Escape ends the intro with status 1" || fail "after Escape: status $STATUS"

[ "$FAILED" -eq 0 ] || exit 1
exit 0
