#!/bin/sh
# The intro with no display to open, DISPLAY unset or naming an X server that
# is not there, ends at its window's step: status 0, the window's message on
# stderr, and nothing of the sound, whether a sound device is there (SDL's
# dummy driver) or not (ALSA with no device configured). With a display (a
# virtual X server) and no sound device it ends at the sound's step instead;
# in no case do ALSA's own error lines reach stderr.
#   no_display.sh INTRO
# Xvfb missing or not coming up fails the test; only ALLOW_TEST_SKIPS=1 turns
# that into a skip (exit 77).
set -u
INTRO=$1
WORK=$(mktemp -d)
XVFB_PID=""
cleanup() {
    status=$?
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# No ALSA device at all, on any machine: a configuration that defines none.
: >"$WORK/no-devices.conf"

# A display number no X server holds (neither its lock nor its socket).
missing=97
while [ -e "/tmp/.X$missing-lock" ] || [ -e "/tmp/.X11-unix/X$missing" ]; do missing=$((missing + 1)); done

# run NAME DISPLAY SOUND: the intro with DISPLAY ("" for unset) and SOUND
# ("dummy", or "none" for ALSA without a device); nothing of the session's own
# Wayland or sound server reaches it. The timeout only ends a run that hangs.
run() {
    name=$1 display=$2 sound=$3
    if [ "$sound" = dummy ]; then
        set -- SDL_AUDIODRIVER=dummy
    else
        set -- SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$WORK/no-devices.conf"
    fi
    [ -n "$display" ] && set -- "$@" DISPLAY="$display"
    env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "$@" \
        timeout 120 "$INTRO" >"$WORK/$name.out" 2>"$WORK/$name.err"
    status=$?
    echo "--- $name: status $status"
    cat "$WORK/$name.err"
    if [ "$status" -eq 124 ]; then
        fail "$name: the intro was still running after two minutes"
    elif [ "$status" -ne 0 ]; then
        fail "$name: exit status $status, not 0"
    fi
    grep -q '^ALSA lib' "$WORK/$name.err" && fail "$name: ALSA's own lines on stderr"
}

# expect NAME TEXT: the error box's line on stderr, and no other box.
expect() {
    grep -qxF "ERROR: $2" "$WORK/$1.err" || fail "$1: no \"ERROR: $2\" on stderr"
    [ "$(grep -c '^ERROR: ' "$WORK/$1.err")" -le 1 ] || fail "$1: more than one error box"
}

WINDOW_TEXT="Failed To Register The Window Class."
for display in "" ":$missing"; do
    for sound in dummy none; do
        name="display${display:-unset}-sound-$sound"
        run "$name" "$display" "$sound"
        expect "$name" "$WINDOW_TEXT"
        grep -q 'No sound support' "$WORK/$name.err" && fail "$name: it got as far as the sound"
    done
done

# With a display, the same missing sound device is the sound's failure, told
# without ALSA's lines.
if command -v Xvfb >/dev/null 2>&1; then
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    for i in $(seq 1 300); do
        [ -s "$WORK/display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
fi
if [ -s "$WORK/display" ]; then
    run display-sound-none ":$(cat "$WORK/display")" none
    expect display-sound-none "No sound support detected!"
elif [ "${ALLOW_TEST_SKIPS:-0}" = 1 ]; then
    echo "SKIP: no virtual X server (Xvfb) for the run with a display"
    [ "$FAILED" -eq 0 ] && exit 77
else
    [ -f "$WORK/xvfb.log" ] && cat "$WORK/xvfb.log"
    fail "no virtual X server (Xvfb) came up for the run with a display"
fi
exit "$FAILED"
