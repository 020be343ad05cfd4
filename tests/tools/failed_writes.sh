#!/bin/bash
# Every file xmrender and intro-capture write is complete or absent, and a
# write that fails is an error with a message, never a silent short file:
# a folder that does not exist, a full device on standard output, and a file
# size limit (the disk filling up) that stops a write half-way. A file that
# was there before a failed write is left as it was, and a named pipe given
# as the output stays a pipe.
#
# Usage: failed_writes.sh XMRENDER SONG_CHECK INTRO_CAPTURE WORK_DIR
set -u
XMRENDER=$1 SONG_CHECK=$2 CAPTURE=$3 WORK=$4
rm -rf "$WORK"
mkdir -p "$WORK"
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# Runs a command with the file size limit $1 (in KiB); writing beyond it fails
# with "file too large" instead of killing the program.
limited() {
    local kib=$1
    shift
    (trap '' XFSZ; ulimit -f "$kib"; exec "$@")
}

# Expects exit status 1 with a message naming $2 on standard error.
expect_error() {
    local what=$1 name=$2 status=$3 log=$4
    [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1"
    grep -q -- "$name" "$log" || fail "$what: no message naming $name ($(cat "$log"))"
}

# No temporary file is left in a folder.
expect_no_leftovers() {
    local what=$1 folder=$2 left
    left=$(find "$folder" -name '*.tmp*')
    [ -z "$left" ] || fail "$what: temporary files left: $left"
}

"$SONG_CHECK" fixture "$WORK/song.xm" || { echo "cannot make the fixture song"; exit 1; }
"$XMRENDER" "$WORK/song.xm" "$WORK/whole.wav" || fail "the fixture song renders"

# xmrender: a folder that does not exist.
"$XMRENDER" "$WORK/song.xm" "$WORK/missing/song.wav" 2>"$WORK/err"
expect_error "xmrender into a missing folder" "$WORK/missing/song.wav" $? "$WORK/err"
[ ! -e "$WORK/missing" ] || fail "xmrender made the missing folder"

# xmrender: standard output on a full device.
"$XMRENDER" "$WORK/song.xm" - >/dev/full 2>"$WORK/err"
expect_error "xmrender to a full standard output" "standard output" $? "$WORK/err"

# xmrender: the disk fills up half-way (the WAV file is about 330 KiB).
limited 64 "$XMRENDER" "$WORK/song.xm" "$WORK/short.wav" 2>"$WORK/err"
expect_error "xmrender with the disk full" "$WORK/short.wav" $? "$WORK/err"
[ ! -e "$WORK/short.wav" ] || fail "xmrender left a short file"
echo "the old file" >"$WORK/old.wav"
limited 64 "$XMRENDER" "$WORK/song.xm" "$WORK/old.wav" 2>"$WORK/err"
expect_error "xmrender over an old file with the disk full" "$WORK/old.wav" $? "$WORK/err"
[ "$(cat "$WORK/old.wav")" = "the old file" ] || fail "xmrender replaced an old file by a short one"
# Rendered in two parts, two processes: the second part (past 6 seconds of
# 12, about 1 MiB into the file) fails, and the whole render with it.
limited 1600 "$XMRENDER" "$WORK/song.xm" "$WORK/parts.wav" --seconds 12 --jobs 2 2>"$WORK/err"
expect_error "xmrender in parts with the disk full in the second" "$WORK/parts.wav" $? "$WORK/err"
[ ! -e "$WORK/parts.wav" ] || fail "xmrender in parts left a short file"
expect_no_leftovers "xmrender" "$WORK"

# intro-capture: its folder cannot be made.
"$CAPTURE" --out "$WORK/missing/frames" --frames 3 >/dev/null 2>"$WORK/err"
expect_error "intro-capture into a missing folder" "$WORK/missing/frames" $? "$WORK/err"

# intro-capture: a frame (about 85 KiB) does not fit.
limited 40 "$CAPTURE" --out "$WORK/frames" --frames 3 >/dev/null 2>"$WORK/err"
expect_error "intro-capture with no room for a frame" "frame-000000.png" $? "$WORK/err"
[ -z "$(find "$WORK/frames" -name '*.png')" ] || fail "intro-capture left a frame that did not fit"
[ ! -e "$WORK/frames/audio.wav" ] || fail "intro-capture wrote the sound after a failed frame"
expect_no_leftovers "intro-capture" "$WORK/frames"

# intro-capture: the frames fit, the sound (about 440 KiB) does not.
limited 150 "$CAPTURE" --out "$WORK/sound" --frames 150 >/dev/null 2>"$WORK/err"
expect_error "intro-capture with no room for the sound" "audio.wav" $? "$WORK/err"
[ ! -e "$WORK/sound/audio.wav" ] || fail "intro-capture left a short sound file"
[ "$(find "$WORK/sound" -name 'frame-*.png' | wc -l)" -eq 150 ] || fail "intro-capture lost frames that fit"
for frame in "$WORK"/sound/frame-00000[0-4].png "$WORK"/sound/frame-000149.png; do
    # A complete PNG ends with its IEND chunk.
    [ "$(tail -c 8 "$frame" | head -c 4)" = "IEND" ] || fail "$frame is not complete"
done
expect_no_leftovers "intro-capture" "$WORK/sound"

# Outputs that are not regular files (a device, a named pipe) are written in
# place: a temporary file renamed over them would replace /dev/null itself.
mkfifo "$WORK/pipe.wav"
timeout 60 cat "$WORK/pipe.wav" >"$WORK/from-pipe.wav" &
"$XMRENDER" "$WORK/song.xm" "$WORK/pipe.wav" 2>"$WORK/err" || fail "xmrender into a named pipe ($(cat "$WORK/err"))"
wait
[ -p "$WORK/pipe.wav" ] || fail "xmrender replaced the named pipe"
cmp -s "$WORK/from-pipe.wav" "$WORK/whole.wav" || fail "xmrender wrote other bytes into the named pipe"
mkdir -p "$WORK/piped-sound"
mkfifo "$WORK/piped-sound/audio.wav"
timeout 60 cat "$WORK/piped-sound/audio.wav" >"$WORK/capture-pipe.wav" &
"$CAPTURE" --out "$WORK/piped-sound" --frames 3 >/dev/null 2>"$WORK/err" || fail "intro-capture with a named pipe for its sound ($(cat "$WORK/err"))"
wait
[ -p "$WORK/piped-sound/audio.wav" ] || fail "intro-capture replaced the named pipe"
[ "$(head -c 4 "$WORK/capture-pipe.wav")" = "RIFF" ] || fail "intro-capture wrote no WAV into the named pipe"
expect_no_leftovers "named pipes" "$WORK"

[ "$FAILED" -eq 0 ] || exit 1
echo "failed writes: all cases passed"
