# The checks the Linux and the Windows end-to-end tests share, sourced, not
# run. The sourcing script sets WORK (its scratch folder), MATCH, CAPTURE,
# XMRENDER, SONG (the Linux build's e2e_match, intro-capture and xmrender, and
# the song), SETUP_TARGET (the make target that installs its tools) and
# INTRO_PID, and defines probe (x_probe placed where its intro shows) and
# running (whether the intro still runs).

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
pass() { echo "ok: $*"; }
# at_least VALUE LIMIT: VALUE >= LIMIT (decimals)
at_least() { awk -v v="$1" -v l="$2" 'BEGIN { exit !(v >= l) }'; }
END_PICTURE="$(cd "$(dirname "$0")/../.." && pwd)/assets/herz.bmp"
# The intro plays its song in the mode the assets' list names; the reference
# render is made in the same one.
SONG_MODE=""
grep -q '^music-mode  *complete' "$(dirname "$END_PICTURE")/resources.list" && SONG_MODE=--full

# cannot_run REASON: fails, or skips when the skips are allowed.
cannot_run() {
    if [ "$ALLOW_TEST_SKIPS" = 1 ]; then echo "skipped (ALLOW_TEST_SKIPS=1): $1"; exit 77; fi
    echo "FAIL: $1 (make $SETUP_TARGET installs it through scripts/setup; ALLOW_TEST_SKIPS=1 skips this test instead)"
    exit 1
}

# The reference for the effects, from the headless backend: what every frame
# of them shows (the pixels alike in the capture's first 560 frames, more than
# a lap of the flares' path), as steady.ppm and its mask steady.pgm.
make_effects_reference() {
    "$CAPTURE" --out "$WORK/effects" --frames 560 --ppm >/dev/null &&
        "$MATCH" steady "$WORK/effects" "$WORK/steady.ppm" "$WORK/steady.pgm" >/dev/null &&
        rm -rf "$WORK/effects" || { echo "FAIL: the reference capture of the effects"; exit 1; }
}

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds, for at most
# SECONDS; a loaded machine may take its time to draw what a key asked for.
wait_for() {
    limit=$(($(date +%s) + $1))
    shift
    while ! "$@"; do
        [ "$(date +%s)" -lt "$limit" ] || return 1
        sleep 0.1
    done
}

# The tunnel's part of the picture.
TUNNEL="10 5 300 135"
# tunnel_change FIRST SECOND PAUSE: two shots PAUSE seconds apart; MOVED is the
# share of the tunnel that changed between them.
tunnel_change() { shot "$1"; sleep "$3"; shot "$2"; MOVED=$(diff_of "$1" "$2" "$TUNNEL"); }

shot() { probe shot "$WORK/$1.ppm" || fail "screenshot $1"; }
lit() { probe lit "$WORK/$1.ppm" $2; }
diff_of() { probe diff "$WORK/$1.ppm" "$WORK/$2.ppm" $3; }
keys() { for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.05; done; }
# exact SHOT REFERENCE [e2e_match options]: the intro's pixels in the shot,
# read at its scale, are the reference's; prints what differs.
exact() {
    name=$1
    shift
    probe crop "$WORK/$name.ppm" "$WORK/$name-intro.ppm" && "$MATCH" same "$WORK/$name-intro.ppm" "$@"
}

# After Escape: the circle opens onto the end picture (a shot shows it in the
# middle and the effects still around it), which then fills the screen:
# assets/herz.bmp exactly, standing still for half a second and more.
watch_end_picture() {
    opening=""
    shown=""
    echo "no shot taken" >"$WORK/end.log"
    watch_until=$(($(date +%s) + 60))
    while running && [ "$(date +%s)" -lt "$watch_until" ]; do
        if probe shot "$WORK/j.ppm" 2>/dev/null; then
            if exact j "$END_PICTURE" >"$WORK/end.log" 2>&1; then
                shown=1
                break
            fi
            "$MATCH" same "$WORK/j-intro.ppm" "$END_PICTURE" --rect 140 100 40 40 >/dev/null 2>&1 && opening=1
        fi
        sleep 0.05
    done
    [ -n "$opening" ] && pass "the circle opens onto the end picture" ||
        fail "no shot showed the end picture in the middle with the effects around it"
    if [ -n "$shown" ]; then
        sleep 0.6
        shot k
        result=$(exact k "$END_PICTURE" 2>&1) && pass "the end picture is shown and stands still: $result" ||
            fail "the end picture did not stay for 0.6 s: $result"
    else
        fail "the end picture never showed: $(cat "$WORK/end.log")"
    fi
}

# sound_matches RECORDED SECONDS: the recording (raw 16-bit stereo at
# 44100 Hz) is the song as xmrender renders its first SECONDS.
sound_matches() {
    "$XMRENDER" "$SONG" "$WORK/song.wav" --seconds "$2" --quiet $SONG_MODE &&
        result=$("$MATCH" sound "$1" "$WORK/song.wav" 2>&1) &&
        pass "the sound is the song's render: $result" || fail "the sound does not match the song's render: $result"
}
