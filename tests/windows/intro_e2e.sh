#!/bin/sh
# The Windows intro under Wine as a viewer meets it, on a virtual X server with
# a PulseAudio null sink: the tunnel, border, logo band and text area are
# drawn, and what every moment of the effects shows is the headless capture's
# picture, pixel for pixel; the tunnel moves; the arrow keys steer it; Space
# shows the counter and hides it again; Escape opens the circle onto the end
# picture, assets/herz.bmp exactly, standing still, then exit status 1, the
# flips paced to 60 a second so that the wipe and the end picture take their
# 6.7 s; the sound that reached the sink is xmrender's render of the song (a
# two-second stretch of it correlates); in a second run Alt+Enter leaves the
# mode for a window showing the same picture and Alt+Enter again comes back to
# the mode, the picture drawn anew, then a close request ends it with status
# 1; with no sound server a third run shows the error box "No sound support
# detected!", which a key dismisses, and ends with status 0.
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
SETUP_TARGET=test-windows
. "$(dirname "$0")/../e2e/viewer_checks.sh" "$@"
XVFB_SCREEN=640x480
WINE_ROOT="$(dirname "$INTRO")/wine-e2e"
. "$(dirname "$0")/wine_checks.sh"
probe() { "$PROBE" --at 0 0 --scale 1 "$@"; }

# First run: the picture, the keys, Escape, and the sound.
start_intro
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

# The tunnel moves and steers, Space shows and hides the counter, Escape
# opens onto the end picture.
check_moving
check_steering
check_counter
check_escape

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

# Second run: Alt+Enter leaves the mode for a window on the 640x480 desktop
# (there the picture at its own size: three times would not fit), and
# Alt+Enter again takes the 320x240 mode back, the pictures made anew; the
# effects are the capture's in both. Then a close request from the desktop
# ends the run cleanly.
start_intro
wait_for 60 settled || fail "the second run drew no picture"
xdotool windowfocus "$WINDOW" 2>/dev/null
keys alt+Return
# The window with its frame, smaller than the desktop (leaving the mode, the
# popup first covers the whole desktop again); its client area is the
# picture, the window centred on the desktop, its frame as wide at the sides
# as at the bottom.
framed() {
    eval "$(xdotool getwindowgeometry --shell "$WINDOW" 2>/dev/null)"
    [ "$WIDTH" -gt 320 ] && [ "$HEIGHT" -gt 240 ] && [ "$WIDTH" -lt 640 ] && [ "$HEIGHT" -lt 480 ] || return 1
    side=$(((WIDTH - 320) / 2))
    client_x=$(((640 - WIDTH) / 2 + side))
    client_y=$(((480 - HEIGHT) / 2 + HEIGHT - 240 - side))
}
# The window shows the capture's picture (the last try's differences in
# window.log).
window_shows_effects() {
    framed || { echo "no framed window: at $X,$Y size ${WIDTH}x$HEIGHT" >"$WORK/window.log"; return 1; }
    "$PROBE" --at "$client_x" "$client_y" --scale 1 shot "$WORK/w.ppm" &&
        "$PROBE" --at "$client_x" "$client_y" --scale 1 crop "$WORK/w.ppm" "$WORK/w-intro.ppm" &&
        "$MATCH" same "$WORK/w-intro.ppm" "$WORK/steady.ppm" --mask "$WORK/steady.pgm" >"$WORK/window.log" 2>&1
}
if wait_for 30 window_shows_effects; then
    pass "Alt+Enter: a window with its picture at ($client_x, $client_y) shows the capture's: $(cat "$WORK/window.log")"
    keys alt+Return
    exclusive() {
        eval "$(xdotool getwindowgeometry --shell "$WINDOW" 2>/dev/null)"
        [ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = 320 ] && [ "$HEIGHT" = 240 ]
    }
    if wait_for 30 exclusive && wait_for 30 shows_capture x; then
        pass "Alt+Enter again: the 320x240 mode shows the capture's picture: $(cat "$WORK/x.log")"
    else
        fail "after Alt+Enter again: window at $X,$Y size ${WIDTH}x$HEIGHT, picture: $(cat "$WORK/x.log" 2>/dev/null)"
    fi
else
    fail "Alt+Enter: no window showing the picture: $(cat "$WORK/window.log")"
fi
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

[ "$FAILED" -eq 0 ] || exit 1
exit 0
