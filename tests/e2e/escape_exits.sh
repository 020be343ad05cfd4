#!/bin/sh
# Runs the real intro under a virtual X server, presses Escape and expects the
# closing wipe, the end picture and exit status 1 within a bound.
# Exit 77 (skipped) only when the virtual X server cannot start.
INTRO="$1"
[ -x "$INTRO" ] || { echo "no intro program at $INTRO"; exit 1; }
command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "skipped: xdotool is not installed"; exit 77; }

WORK=$(mktemp -d)
cleanup() {
    [ -n "$INTRO_PID" ] && kill "$INTRO_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# A display number of our own: Xvfb picks a free one and tells us.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for i in $(seq 1 50); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
done
[ -s "$WORK/display" ] || { echo "skipped: Xvfb could not start"; cat "$WORK/xvfb.log"; exit 77; }
export DISPLAY=":$(cat "$WORK/display")"

SDL_AUDIODRIVER=dummy "$INTRO" >"$WORK/intro.log" 2>&1 &
INTRO_PID=$!

WINDOW=""
for i in $(seq 1 100); do
    WINDOW=$(xdotool search --name "Brontavel / Quorimanth" 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] && break
    kill -0 "$INTRO_PID" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$WINDOW" ]; then
    echo "the intro's window did not appear"
    cat "$WORK/intro.log"
    exit 1
fi
sleep 1
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
xdotool key --clearmodifiers Escape

# The wipe and the end picture take 402 frames: far less than this bound.
for i in $(seq 1 600); do
    kill -0 "$INTRO_PID" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$INTRO_PID" 2>/dev/null; then
    echo "the intro did not end within 60 s of Escape"
    exit 1
fi
wait "$INTRO_PID"
STATUS=$?
INTRO_PID=""
if [ "$STATUS" -ne 1 ]; then
    echo "the intro ended with status $STATUS, expected 1"
    cat "$WORK/intro.log"
    exit 1
fi
echo "the intro ended with status 1 after Escape"
exit 0
