#!/bin/sh
# The intro as a viewer meets it, on a virtual X server with SDL's disk audio
# driver: it covers the screen; the tunnel, border, logo band and text area are
# drawn, and what every moment of the effects shows is the headless capture's
# picture, pixel for pixel, at the window's whole scale; the tunnel moves; the
# arrow keys steer it; Space shows the counter and hides it again; hiding and
# showing the window keeps it running; Escape opens the circle onto the end
# picture, assets/herz.bmp exactly, standing still, and exit status 1; a close
# request ends a second run with status 1; the sound written to disk is
# xmrender's render of the song (a two-second stretch of it correlates).
#   viewer.sh INTRO X_PROBE E2E_MATCH INTRO_CAPTURE XMRENDER SONG
# The end picture is compared with assets/herz.bmp as SDL decodes it.
# A missing tool or a display that does not come up fails the test; only
# ALLOW_TEST_SKIPS=1 turns that into a skip (exit 77).
INTRO="$1"
PROBE="$2"
MATCH="$3"
CAPTURE="$4"
XMRENDER="$5"
SONG="$6"
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
for program in "$INTRO" "$PROBE" "$MATCH" "$CAPTURE" "$XMRENDER"; do
    [ -x "$program" ] || { echo "usage: viewer.sh INTRO X_PROBE E2E_MATCH INTRO_CAPTURE XMRENDER SONG"; exit 1; }
done
[ -f "$SONG" ] || { echo "viewer.sh: no song at $SONG"; exit 1; }
# cannot_run REASON: fails, or skips when the skips are allowed.
cannot_run() {
    if [ "$ALLOW_TEST_SKIPS" = 1 ]; then echo "skipped (ALLOW_TEST_SKIPS=1): $1"; exit 77; fi
    echo "FAIL: $1 (make test installs it through scripts/setup; ALLOW_TEST_SKIPS=1 skips this test instead)"
    exit 1
}
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null 2>&1 || cannot_run "$tool is not installed"
done

WORK=$(mktemp -d)
INTRO_PID=""
cleanup() {
    [ -n "$INTRO_PID" ] && kill "$INTRO_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    if [ -n "$KEEP_WORK" ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
pass() { echo "ok: $*"; }
# at_least VALUE LIMIT: VALUE >= LIMIT (decimals)
at_least() { awk -v v="$1" -v l="$2" 'BEGIN { exit !(v >= l) }'; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for i in $(seq 1 300); do
    [ -s "$WORK/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$WORK/display" ]; then
    echo "--- Xvfb's log"; cat "$WORK/xvfb.log"
    cannot_run "the virtual X server did not come up within 30 seconds"
fi
export DISPLAY=":$(cat "$WORK/display")"

# The reference for the effects, from the headless backend: what every frame
# of them shows (the pixels alike in the capture's first 560 frames, more than
# a lap of the flares' path).
"$CAPTURE" --out "$WORK/effects" --frames 560 --ppm >/dev/null &&
    "$MATCH" steady "$WORK/effects" "$WORK/steady.ppm" "$WORK/steady.pgm" >/dev/null &&
    rm -rf "$WORK/effects" || { echo "FAIL: the reference capture of the effects"; exit 1; }

# Starts the intro and waits for its window; WINDOW holds its id.
start_intro() {
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1" "$INTRO" >"$WORK/intro.log" 2>&1 &
    INTRO_PID=$!
    WINDOW=""
    for i in $(seq 1 100); do
        WINDOW=$(xdotool search --name "Brontavel / Quorimanth" 2>/dev/null | head -n 1)
        [ -n "$WINDOW" ] && break
        kill -0 "$INTRO_PID" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$WINDOW" ] || { echo "FAIL: the intro's window did not appear"; cat "$WORK/intro.log"; exit 1; }
    # The window may be made anew when the renderer starts: look again once settled.
    sleep 1.5
    WINDOW=$(xdotool search --name "Brontavel / Quorimanth" 2>/dev/null | tail -n 1)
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

shot() { "$PROBE" shot "$WORK/$1.ppm" || fail "screenshot $1"; }
# exact SHOT REFERENCE [e2e_match options]: the intro's pixels in the shot,
# read at the window's scale, are the reference's; prints what differs.
exact() {
    name=$1
    shift
    "$PROBE" crop "$WORK/$name.ppm" "$WORK/$name-intro.ppm" && "$MATCH" same "$WORK/$name-intro.ppm" "$@"
}
lit() { "$PROBE" lit "$WORK/$1.ppm" $2; }
diff_of() { "$PROBE" diff "$WORK/$1.ppm" "$WORK/$2.ppm" $3; }
keys() { for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.05; done; }

TUNNEL="10 5 300 135"
start_intro "$WORK/sound.raw"

# The window covers the screen.
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
[ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 768 ] &&
    pass "the window covers the 1024x768 screen" || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"

# Every part of the screen is drawn.
shot a
for part in "tunnel:$TUNNEL" "border:0 0 320 5" "logo band:0 140 320 100" "text area:30 43 260 55"; do
    name=${part%%:*}
    share=$(lit a "${part#*:}")
    at_least "$share" 0.9 && pass "$name drawn ($share lit)" || fail "$name only $share lit"
done
# Where the capture's frames are all alike (the border, the logo band away
# from the flares), the screen shows exactly those pixels.
result=$(exact a "$WORK/steady.ppm" --mask "$WORK/steady.pgm" 2>&1) &&
    pass "the effects show the capture's picture: $result" || fail "the effects differ from the capture: $result"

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
awk -v f="$frozen" -v t="$travel" 'BEGIN { exit !(f < 0.4 && t > f + 0.2) }' &&
    pass "arrows stop the tunnel ($frozen changed) and start it again ($travel changed)" ||
    fail "arrows: stopped $frozen, travelling $travel"

# Space shows the counter in the top-left corner: white figures with their
# dark grey (10, 10, 10) outline.
before=$("$PROBE" count "$WORK/f.ppm" 0 0 170 8 10 10 10)
keys space
sleep 0.5; shot g
after=$("$PROBE" count "$WORK/g.ppm" 0 0 170 8 10 10 10)
[ "$after" -gt $((before + 20)) ] && pass "Space shows the counter ($before -> $after outline pixels)" ||
    fail "Space: outline pixels $before -> $after"
# Space again hides it: its corner is the capture's border again.
keys space
sleep 0.5; shot g2
result=$(exact g2 "$WORK/steady.ppm" --mask "$WORK/steady.pgm" --rect 0 0 170 8 2>&1) &&
    pass "Space again hides the counter: $result" || fail "the counter's corner after Space again: $result"

# Hidden and shown again (as minimizing and restoring does), it keeps running.
xdotool windowunmap --sync "$WINDOW"
sleep 1
xdotool windowmap --sync "$WINDOW"
sleep 1; shot h; sleep 0.5; shot i
after_restore=$(diff_of h i "$TUNNEL")
kill -0 "$INTRO_PID" 2>/dev/null && at_least "$after_restore" 0.3 &&
    pass "hidden and shown, it runs on ($after_restore changed)" || fail "after restoring: $after_restore changed"

# Escape: the circle opens onto the end picture (a shot shows it in the
# middle and the effects still in the corners), which then fills the screen:
# assets/herz.bmp exactly, standing still for half a second and more.
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
keys Escape
END_PICTURE="$SOURCE_DIR/assets/herz.bmp"
opening=""
shown=""
for i in $(seq 1 150); do
    if "$PROBE" shot "$WORK/j.ppm"; then
        if exact j "$END_PICTURE" >"$WORK/end.log" 2>&1; then
            shown=1
            break
        fi
        "$MATCH" same "$WORK/j-intro.ppm" "$END_PICTURE" --rect 140 100 40 40 >/dev/null 2>&1 && opening=1
    fi
    kill -0 "$INTRO_PID" 2>/dev/null || break
    sleep 0.05
done
[ -n "$opening" ] && pass "the circle opens onto the end picture" ||
    fail "no shot showed the end picture in the middle with the effects around it"
if [ -n "$shown" ]; then
    sleep 0.6
    shot k
    result=$(exact k "$END_PICTURE" 2>&1) && pass "the end picture is shown and stands still: $result" ||
        fail "the end picture did not stay: $result"
else
    fail "the end picture never showed: $(cat "$WORK/end.log")"
fi
wait_end 30
[ "$STATUS" = 1 ] && pass "Escape ends the intro with status 1" || fail "after Escape: status $STATUS"

# The sound written to the disk driver is the song as xmrender renders it.
if [ -s "$WORK/sound.raw" ]; then
    seconds=$(( $(wc -c <"$WORK/sound.raw") / 176400 + 5 ))
    "$XMRENDER" "$SONG" "$WORK/song.wav" --seconds "$seconds" --quiet &&
        result=$("$MATCH" sound "$WORK/sound.raw" "$WORK/song.wav" 2>&1) &&
        pass "the sound is the song's render: $result" || fail "the sound does not match the song's render: $result"
else
    fail "the disk audio file is missing or empty"
fi

# A close request from the desktop ends a second run cleanly.
start_intro "$WORK/sound2.raw"
"$PROBE" close "$WINDOW"
wait_end 10
[ "$STATUS" = 1 ] && pass "a close request ends it with status 1" || fail "after a close request: status $STATUS"

[ "$FAILED" -eq 0 ] || { echo "--- intro log"; cat "$WORK/intro.log"; exit 1; }
exit 0
