# The checks the Linux and the Windows end-to-end tests share, sourced, not
# run, with the script's arguments (read below). The sourcing script sets
# SETUP_TARGET (the make target that installs its tools) first, then WORK
# (its scratch folder) and INTRO_PID, and defines probe (x_probe placed where its intro shows) and
# running (whether the intro still runs) and wait_end (waits for the intro to
# end; STATUS its exit status).

# The scripts' six arguments, INTRO X_PROBE E2E_MATCH INTRO_CAPTURE XMRENDER
# SONG, as INTRO, PROBE, MATCH, CAPTURE, XMRENDER and SONG; a missing one
# prints the usage and ends the test.
INTRO="$1"
PROBE="$2"
MATCH="$3"
CAPTURE="$4"
XMRENDER="$5"
SONG="$6"
[ -f "$INTRO" ] || { echo "usage: $(basename "$0") INTRO X_PROBE E2E_MATCH INTRO_CAPTURE XMRENDER SONG"; exit 1; }
for program in "$PROBE" "$MATCH" "$CAPTURE" "$XMRENDER"; do
    [ -x "$program" ] || { echo "usage: $(basename "$0") INTRO X_PROBE E2E_MATCH INTRO_CAPTURE XMRENDER SONG"; exit 1; }
done
[ -f "$SONG" ] || { echo "$(basename "$0"): no song at $SONG"; exit 1; }

FAILED=0
# A failure says when it came, in seconds from the script's start.
SCRIPT_START=$(date +%s.%N)
fail() { echo "FAIL: $* [at $(awk -v a="$SCRIPT_START" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s]"; FAILED=1; }
pass() { echo "ok: $*"; }
# at_least VALUE LIMIT: VALUE >= LIMIT (decimals)
at_least() { awk -v v="$1" -v l="$2" 'BEGIN { exit !(v >= l) }'; }
# The intro and the capture carry the same assets: the project's, or a
# maker's (make test-dist ASSETS=DIR). The window's title, the song's mode
# and, for a maker's assets, the end picture are the capture's (set by
# make_effects_reference); the project's end picture is assets/herz.bmp.
END_PICTURE="$(cd "$(dirname "$0")/../.." && pwd)/assets/herz.bmp"
INTRO_TITLE=""
SONG_MODE=""

# cannot_run REASON: fails, or skips when the skips are allowed.
cannot_run() {
    if [ "$ALLOW_TEST_SKIPS" = 1 ]; then echo "skipped (ALLOW_TEST_SKIPS=1): $1"; exit 77; fi
    echo "FAIL: $1 (make $SETUP_TARGET installs it through scripts/setup; ALLOW_TEST_SKIPS=1 skips this test instead)"
    exit 1
}

# The reference for the effects, from the headless backend: what every frame
# of them shows (the pixels alike in the capture's first 560 frames, more than
# a lap of the flares' path), as steady.ppm and its mask steady.pgm.
# The title the intro gives its window (INTRO_TITLE) and its song's mode
# (SONG_MODE, xmrender's option for the reference render) come with it.
# With a title other than the project's, the end picture (END_PICTURE) is
# the last frame of a capture that presses Escape at once.
# What the assets' pictures let the screen show comes from the capture too:
# a frame of it (sample.ppm) for how much of each part is lit, and how much
# of the tunnel changes in a second (CAPTURE_MOVES). A maker's tunnel may be
# black: the checks then want of the screen what the capture shows.
make_effects_reference() {
    "$CAPTURE" --out "$WORK/effects" --frames 560 --ppm >/dev/null &&
        "$MATCH" steady "$WORK/effects" "$WORK/steady.ppm" "$WORK/steady.pgm" >/dev/null &&
        INTRO_TITLE=$(cat "$WORK/effects/title.txt") && [ -n "$INTRO_TITLE" ] &&
        mode=$(cat "$WORK/effects/music-mode.txt") &&
        cp "$WORK/effects/frame-000300.ppm" "$WORK/sample.ppm" &&
        CAPTURE_MOVES=$("$PROBE" --at 0 0 --scale 1 diff "$WORK/effects/frame-000300.ppm" \
            "$WORK/effects/frame-000360.ppm" $TUNNEL) &&
        rm -rf "$WORK/effects" || { echo "FAIL: the reference capture of the effects"; exit 1; }
    [ "$mode" = complete ] && SONG_MODE=--full
    # Over a black border nothing repaints the counter's corner once it is
    # hidden: a capture showing it and hiding it again keeps its last picture
    # there (COUNTER_STAYS=1). The corner (180 x 16) is then left out of the
    # steady mask.
    COUNTER_STAYS=""
    "$CAPTURE" --out "$WORK/counter" --frames 460 --key 300:space --key 400:space --ppm >/dev/null ||
        { echo "FAIL: the reference capture of the counter"; exit 1; }
    if ! "$MATCH" same "$WORK/counter/frame-000459.ppm" "$WORK/steady.ppm" --mask "$WORK/steady.pgm" \
        --rect 0 0 170 8 >/dev/null 2>&1; then
        COUNTER_STAYS=1
        # The counter's figures and their outline reach a little below and
        # beyond the 170 x 8 it is counted in.
        for row in $(seq 0 15); do
            head -c 180 /dev/zero | dd of="$WORK/steady.pgm" bs=1 seek=$((15 + row * 320)) conv=notrunc 2>/dev/null
        done
    fi
    rm -rf "$WORK/counter"
    if [ "$INTRO_TITLE" != "Brontavel / Quorimanth" ]; then
        "$CAPTURE" --out "$WORK/end-run" --key 1:escape --ppm >/dev/null &&
            last=$(ls "$WORK/end-run"/frame-*.ppm | tail -n 1) && mv "$last" "$WORK/end-picture.ppm" &&
            rm -rf "$WORK/end-run" || { echo "FAIL: the reference capture of the end picture"; exit 1; }
        END_PICTURE="$WORK/end-picture.ppm"
    fi
}

# wanted LIMIT X Y W H: the share of the rectangle the screen must show lit:
# LIMIT, or nine tenths of what the capture's frame shows lit there if less.
wanted() {
    awk -v l="$1" -v c="$("$PROBE" --at 0 0 --scale 1 lit "$WORK/sample.ppm" $2 $3 $4 $5)" \
        'BEGIN { w = 0.9 * c; printf "%.4f", w < l ? w : l }'
}
# moves_wanted LIMIT: the share of the tunnel that must change in a second:
# LIMIT, or half what changes in the capture if less.
moves_wanted() { awk -v l="$1" -v c="$CAPTURE_MOVES" 'BEGIN { w = 0.5 * c; printf "%.4f", w < l ? w : l }'; }

# The intro's window: xdotool's pattern for INTRO_TITLE. xdotool matches the
# window's WM_NAME, which holds a title beyond ASCII in an encoding of its
# own (SDL's and Wine's differ), so each run of other characters matches
# anything; the rest is matched as it stands.
title_pattern() {
    printf '^%s$' "$(printf '%s' "$INTRO_TITLE" | sed 's/[][\\.^$*+?(){}|]/\\&/g' | LC_ALL=C sed 's/[^ -~]\{1,\}/.*/g')"
}

# wait_for_window SECONDS: waits for the intro's window; WINDOW holds its id.
# The intro ending first, or no window in time, ends the test with its log.
wait_for_window() {
    WINDOW=""
    window_shown() {
        WINDOW=$(xdotool search --name "$(title_pattern)" 2>/dev/null | head -n 1)
        [ -n "$WINDOW" ] || ! running
    }
    wait_for "$1" window_shown
    [ -n "$WINDOW" ] && return
    running && echo "FAIL: the intro's window did not appear within $1 seconds" ||
        echo "FAIL: the intro ended before its window appeared"
    exit 1
}

# finish_work STATUS: at the script's end, with its exit status. A failed
# run keeps its scratch folder WORK (the screenshots, the sound, the intro's,
# Xvfb's and the sound server's logs), names it and prints the logs, so that
# a failure that comes now and then leaves its evidence; KEEP_WORK=1 keeps
# the folder of a run that passed too. Otherwise the folder is removed.
finish_work() {
    if [ "$1" != 0 ] && [ "$1" != 77 ]; then
        for log in intro.log xvfb.log pulse.log parecord.log; do
            [ -s "$WORK/$log" ] || continue
            echo "--- $log (the last 100 lines)"
            grep -v ':trace:' "$WORK/$log" | tail -n 100
        done
        echo "--- the failed run's screenshots and logs are kept in $WORK:"
        ls "$WORK" | tr '\n' ' '
        echo
    elif [ -n "$KEEP_WORK" ]; then
        echo "kept $WORK"
    else
        rm -rf "$WORK"
    fi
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
# END_PICTURE exactly, standing still for half a second and more.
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

# The tunnel has moved a second later.
check_moving() {
    want=$(moves_wanted 0.5)
    moves() { tunnel_change a2 b 1; at_least "$MOVED" "$want"; }
    wait_for 20 moves && pass "the tunnel moves ($MOVED of it changed in a second, $want wanted)" ||
        fail "the tunnel barely changed: $MOVED ($want wanted)"
}

# The arrows steer: both speeds brought to 0 freeze the tunnel (only the text
# and the flares over it still change), one more Down sets it travelling again.
# The text and the flares go on changing over the frozen tunnel: the gap
# between the two is what tells.
check_steering() {
    keys Left Left Left Left Left Left Right Right Right Up Up Up Up Up Up Down Down Down
    if ! at_least "$CAPTURE_MOVES" 0.5; then
        keys Down
        pass "arrows pressed; the assets' tunnel shows too little ($CAPTURE_MOVES changes in a second) to see them steer it"
        return
    fi
    frozen() { tunnel_change c d 0.5; frozen=$MOVED; at_least 0.5 "$frozen"; }
    wait_for 20 frozen
    keys Down
    travelling() { tunnel_change e f 0.5; travel=$MOVED; at_least "$travel" "$(awk -v f="$frozen" 'BEGIN { print f + 0.3 }')"; }
    wait_for 20 travelling
    awk -v f="$frozen" -v t="$travel" 'BEGIN { exit !(f < 0.5 && t > f + 0.3) }' &&
        pass "arrows stop the tunnel ($frozen changed) and start it again ($travel changed)" ||
        fail "arrows: stopped $frozen, travelling $travel"
}

# Space shows the counter in the top-left corner: white figures with their
# dark grey (10, 10, 10) outline; Space again hides it: its corner is the
# capture's border again.
check_counter() {
    shot f
    before=$(probe count "$WORK/f.ppm" 0 0 170 8 10 10 10)
    keys space
    counter_shown() { probe shot "$WORK/g.ppm" && [ "$(probe count "$WORK/g.ppm" 0 0 170 8 10 10 10)" -gt $((before + 20)) ]; }
    wait_for 10 counter_shown
    after=$(probe count "$WORK/g.ppm" 0 0 170 8 10 10 10)
    [ "$after" -gt $((before + 20)) ] && pass "Space shows the counter ($before -> $after outline pixels)" ||
        fail "Space: outline pixels $before -> $after"
    keys space
    if [ -n "$COUNTER_STAYS" ]; then
        pass "Space again: as in the capture, nothing repaints the counter's corner over these assets' black border"
        return
    fi
    counter_hidden() {
        probe shot "$WORK/g2.ppm" &&
            exact g2 "$WORK/steady.ppm" --mask "$WORK/steady.pgm" --rect 0 0 170 8 >"$WORK/hidden.log" 2>&1
    }
    wait_for 10 counter_hidden &&
        pass "Space again hides the counter: $(cat "$WORK/hidden.log")" ||
        fail "the counter's corner after Space again: $(cat "$WORK/hidden.log")"
}

# Escape: the circle opens onto the end picture, which stays; then the end
# with status 1. Paced to 60 a second, the 201 frames of the wipe and the 201
# of the end picture take 6.7 s; a machine under load only makes that longer.
check_escape() {
    escape_at=$(date +%s.%N)
    keys Escape
    watch_end_picture
    wait_end 60
    took=$(awk -v a="$escape_at" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
    [ "$STATUS" = 1 ] && pass "Escape ends the intro with status 1" || fail "after Escape: status $STATUS"
    at_least "$took" 6 && pass "the wipe and the end picture took $took s (paced to 60 frames a second)" ||
        fail "from Escape to the end took only $took s: the flips are not paced to 60 a second"
}

# sound_matches RECORDED SECONDS: the recording (raw 16-bit stereo at
# 44100 Hz) is the song as xmrender renders its first SECONDS.
sound_matches() {
    "$XMRENDER" "$SONG" "$WORK/song.wav" --seconds "$2" --quiet $SONG_MODE &&
        result=$("$MATCH" sound "$1" "$WORK/song.wav" 2>&1) &&
        pass "the sound is the song's render: $result" || fail "the sound does not match the song's render: $result"
}
