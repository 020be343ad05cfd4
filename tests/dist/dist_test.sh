#!/bin/sh
# What make dist made, checked as someone who downloads it meets it, for the
# release of ASSETS (the project's or a maker's kit):
# - SHA256SUMS names the seven artefacts and sha256sum -c verifies them; the
#   .txt is there, with the maker's author and description where the list
#   has them;
# - the Linux tarball, unpacked alone into an empty folder: ldd finds every
#   library the programs need and none of them is SDL; the intro, run from
#   there with LD_LIBRARY_PATH unset, passes the Linux end-to-end test
#   (tests/e2e/viewer.sh: the picture is the headless capture's, the keys,
#   Escape onto the end picture and status 1, the sound, a close request);
# - the Windows zip, unpacked alone: its intro.exe passes the Windows
#   end-to-end test under Wine (tests/windows/intro_e2e.sh);
# - the one file, alone in a folder, plays from file:// in headless Chromium
#   (tests/web/one_file_e2e.mjs);
# - the video is H.264 at 1920x1080 and 60 frames a second with AAC sound,
#   as many frames as the scripted run flips (to the end picture, after the
#   whole text by default), its frame 600 (10 s in: steered, no counter) is
#   the headless capture's frame 600 of the same run, each pixel 4x4,
#   centred, black around, and its last frame is the end picture; the still
#   is a 1280x960 PNG, the GIF 640x480 and looping.
#   dist_test.sh ASSETS DIST BUILD
# BUILD is the Linux build (carrying ASSETS) whose intro-capture, xmrender,
# x_probe and e2e_match make the references; VIDEO_RUN (from the Makefile)
# is the scripted run's intro-capture options. KEEP_WORK=1 keeps the
# scratch folder.
set -u
[ $# -eq 3 ] || { echo "usage: dist_test.sh ASSETS DIST BUILD" >&2; exit 2; }
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
absolute() { (cd "$1" && pwd); }
ASSETS=$(absolute "$1") || exit 1
DIST=$(absolute "$2") || { echo "FAIL: no $2 folder (make dist makes it)"; exit 1; }
BUILD=$(absolute "$3") || exit 1
BASE=$("$SOURCE/scripts/assets-info" "$ASSETS" name)-$("$SOURCE/scripts/assets-info" "$ASSETS" version)
SONG="$ASSETS/$(sed -n 's/^MUSIC  *RCDATA  *//p' "$ASSETS/resources.list" | tr -d '\r')"
[ -n "${VIDEO_RUN:-}" ] || { echo "FAIL: VIDEO_RUN is not set (make test-dist sets it)"; exit 1; }
for tool in ffmpeg ffprobe node unzip; do
    command -v $tool >/dev/null 2>&1 || { echo "FAIL: $tool is not installed (make test-dist installs it through scripts/setup)"; exit 1; }
done
echo "--- the release $BASE of $ASSETS"

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
pass() { echo "ok: $*"; }
WORK=$(mktemp -d)
cleanup() { if [ -n "${KEEP_WORK:-}" ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi; }
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
E2E_ARGS="$BUILD/tests/x_probe $BUILD/tests/e2e_match $BUILD/intro-capture $BUILD/xmrender $SONG"

echo "--- the checksums"
# This release's seven, among other releases' files kept in DIST.
listed=$(awk -v base="$BASE" 'index($2, base) == 1 { print $2 }' "$DIST/SHA256SUMS" 2>/dev/null | tr '\n' ' ')
[ "$listed" = "$BASE-linux-x86_64.tar.gz $BASE-web.zip $BASE-win64.zip $BASE.gif $BASE.html $BASE.mp4 $BASE.png " ] &&
    result=$(cd "$DIST" && sha256sum -c SHA256SUMS 2>&1) &&
    pass "SHA256SUMS verifies the seven artefacts: $(echo "$result" | grep "^$BASE" | tr '\n' ' ')" ||
    fail "SHA256SUMS lists \"$listed\": ${result:-}"
words=ok
for key in author description; do
    value=$("$SOURCE/scripts/assets-info" "$ASSETS" $key)
    # The .txt folds a long description: its lines are read as one.
    [ -z "$value" ] || tr '\n' ' ' <"$DIST/$BASE.txt" 2>/dev/null | tr -s ' ' | grep -qF -- "$value" ||
        words="no $key \"$value\""
done
[ -s "$DIST/$BASE.txt" ] && grep -q "sha256sum -c" "$DIST/$BASE.txt" && [ "$words" = ok ] &&
    pass "$BASE.txt is there, with the maker's words" ||
    fail "no $BASE.txt, or it says nothing of the checksums, or of the maker: $words"

echo "--- the Linux tarball, unpacked alone"
mkdir "$WORK/linux"
tar -xzf "$DIST/$BASE-linux-x86_64.tar.gz" -C "$WORK/linux" || fail "the tarball does not unpack"
LINUX="$WORK/linux/$BASE-linux-x86_64"
[ "$(ls "$LINUX" 2>/dev/null | tr '\n' ' ')" = "README.txt intro xmrender xmrender-play " ] &&
    pass "it holds $BASE-linux-x86_64/ with README.txt, intro, xmrender and xmrender-play" ||
    fail "it holds: $(cd "$WORK/linux" && find . | tr '\n' ' ')"
glibc=$(sed -n 's/.*with glibc \([0-9.]*\) or later.*/\1/p' "$LINUX/README.txt")
needed=$(objdump -T "$LINUX/intro" "$LINUX/xmrender" "$LINUX/xmrender-play" 2>/dev/null | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -u -V |
    tail -n 1)
[ -n "$glibc" ] && [ "$glibc" = "$needed" ] && [ "$(printf '%s\n2.35\n' "$glibc" | sort -V | tail -n 1)" = 2.35 ] &&
    pass "its README states glibc $glibc, the newest the programs ask for, at most Ubuntu 22.04's 2.35" ||
    fail "its README states glibc \"$glibc\"; the programs ask for $needed"
for program in intro xmrender xmrender-play; do
    libraries=$(cd "$LINUX" && env -u LD_LIBRARY_PATH ldd "./$program" 2>&1)
    if echo "$libraries" | grep -qi 'sdl\|not found\|libstdc++\|libgcc_s'; then
        fail "ldd $program: $(echo "$libraries" | tr '\n' ' ')"
    elif echo "$libraries" | grep -q 'not a dynamic executable'; then
        pass "ldd $program: linked statically, it needs no library"
    else
        pass "ldd $program: no SDL, nothing missing: $(echo "$libraries" | awk '{ print $1 }' | tr '\n' ' ')"
    fi
done
# --play finds xmrender-play beside it and plays through SDL (to a file here).
(cd "$LINUX" && env -u LD_LIBRARY_PATH SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/play.raw" \
    ./xmrender --play "$SONG" --seconds 1 --quiet </dev/null >"$WORK/play.log" 2>&1) && [ -s "$WORK/play.raw" ] &&
    pass "the unpacked xmrender --play plays through SDL" ||
    fail "the unpacked xmrender --play: $(cat "$WORK/play.log")"
# The end-to-end test with the unpacked intro: it runs from the folder it
# was unpacked into, with LD_LIBRARY_PATH unset.
# shellcheck disable=SC2086
(cd "$LINUX" && env -u LD_LIBRARY_PATH "$SOURCE/tests/e2e/viewer.sh" "$LINUX/intro" $E2E_ARGS) >"$WORK/linux.log" 2>&1 &&
    pass "the unpacked intro passes the Linux end-to-end test: $(grep -c '^ok:' "$WORK/linux.log") checks, Escape ends it with status 1" ||
    { fail "the unpacked intro under Xvfb:"; cat "$WORK/linux.log"; }

echo "--- the Windows zip, unpacked alone"
mkdir "$WORK/windows"
unzip -q "$DIST/$BASE-win64.zip" -d "$WORK/windows" || fail "the zip does not unpack"
[ "$(ls "$WORK/windows" | tr '\n' ' ')" = "README.txt intro.exe xmrender.exe " ] &&
    pass "it holds README.txt, intro.exe and xmrender.exe" || fail "it holds: $(ls "$WORK/windows" | tr '\n' ' ')"
# shellcheck disable=SC2086
"$SOURCE/tests/windows/intro_e2e.sh" "$WORK/windows/intro.exe" $E2E_ARGS >"$WORK/windows.log" 2>&1 &&
    pass "the unpacked intro.exe passes the Windows end-to-end test under Wine: $(grep -c '^ok:' "$WORK/windows.log") checks" ||
    { fail "the unpacked intro.exe under Wine:"; cat "$WORK/windows.log"; }

echo "--- the one file, from disk"
node "$SOURCE/tests/web/one_file_e2e.mjs" "$DIST/$BASE.html" "$BUILD/tests/e2e_match" "$BUILD/intro-capture" \
    >"$WORK/web.log" 2>&1 && pass "$BASE.html plays from file://: $(grep -c '^ok:' "$WORK/web.log") checks" ||
    { fail "$BASE.html from file://:"; cat "$WORK/web.log"; }

echo "--- the video, the still and the GIF"
VIDEO="$DIST/$BASE.mp4"
streams=$(ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,r_frame_rate,pix_fmt \
    -of compact=p=0:nk=1 "$VIDEO" 2>&1 | tr '\n' ' ')
[ "$streams" = "h264|video|1920|1080|yuv420p|60/1 aac|audio|0/0 " ] &&
    pass "H.264 at 1920x1080, 60 frames a second, with AAC sound" || fail "the video's streams: $streams"
# As many frames as the scripted run flips, to the end of the end picture.
# shellcheck disable=SC2086
run=$("$BUILD/intro-capture" --count $VIDEO_RUN 2>&1)
expected=$(echo "$run" | sed -n 's/.*the run is \([0-9]*\) frames.*/\1/p')
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$VIDEO" 2>&1)
[ -n "$expected" ] && [ "$frames" = "$expected" ] &&
    pass "$frames frames, the whole run ($(echo "$run" | sed -n 's/^intro-capture: //p' | tr '\n' ' '))" ||
    fail "the video has $frames frames, the run $expected: $run"
# Frame 600 of the video against the capture's frame 600 of the same run,
# scaled 4x nearest-neighbour and padded as the video is: PSNR over the
# whole 1920x1080 frame (the black around included). H.264 at CRF 18 with
# the picture's 4x4 blocks aligned to its 2x2 colour planes loses little:
# the right frame scores above 40 dB; the frame before it, where the tunnel
# and the text have moved, scores far below 35 with the project's pictures
# (a maker's black tunnel leaves only the text to move: 9 dB below there),
# so 35 dB and 3 dB above the neighbour tell the right frame from a
# neighbour, a shifted picture or a wrong scale. The run presses no Space:
# the capture shows no counter, nor may the video.
# shellcheck disable=SC2086
"$BUILD/intro-capture" --out "$WORK/frames" --frames 601 $VIDEO_RUN >/dev/null 2>&1 ||
    fail "the reference capture of the scripted run"
# The end picture: the last frame of a run that presses Escape at once.
"$BUILD/intro-capture" --out "$WORK/end" --key 1:escape >/dev/null 2>&1 ||
    fail "the reference capture of the end picture"
END_FRAME=$(ls "$WORK/end"/frame-*.png 2>/dev/null | tail -n 1)
# psnr VIDEO_FRAME REFERENCE: PSNR of the video's frame (a select
# expression's n) against the reference picture scaled and padded as the video.
psnr() {
    rm -f "$WORK/psnr.log"
    ffmpeg -v error -i "$VIDEO" -i "$2" -filter_complex \
        "[0:v]select=$1,format=rgb24[video];[1:v]scale=1280:960:flags=neighbor,pad=1920:1080:(ow-iw)/2:(oh-ih)/2:black,format=rgb24[capture];[video][capture]psnr=stats_file=$WORK/psnr.log" \
        -frames:v 1 -f null - 2>&1 &&
        sed -n 's/.*psnr_avg:\([0-9.inf]*\).*/\1/p' "$WORK/psnr.log" | head -n 1
}
right=$(psnr 'eq(n\,600)' "$WORK/frames/frame-000600.png")
before=$(psnr 'eq(n\,600)' "$WORK/frames/frame-000599.png")
awk -v r="$right" -v b="$before" 'BEGIN { exit !(r == "inf" || (r + 0 >= 35 && r - b >= 3)) }' &&
    pass "frame 600 (10 s) is the capture's at 4x, centred, black around, no counter: PSNR $right dB (frame 599: $before dB)" ||
    fail "frame 600 against the capture's: PSNR $right dB (against frame 599: $before dB; 35 and 3 more needed)"
last=$(psnr "eq(n\\,$((expected - 1)))" "$END_FRAME")
awk -v r="$last" 'BEGIN { exit !(r == "inf" || r + 0 >= 35) }' &&
    pass "the last frame is the end picture: PSNR $last dB" || fail "the last frame against the end picture: PSNR $last dB"
shares=$(for file in "$DIST/$BASE.png" "$DIST/$BASE.gif"; do
    ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,nb_read_frames -of compact=p=0:nk=1 "$file" 2>&1
done | tr '\n' ' ')
[ "$shares" = "png|1280|960|1 gif|640|480|60 " ] && grep -q NETSCAPE2.0 "$DIST/$BASE.gif" &&
    pass "the still is a 1280x960 PNG, the GIF 60 frames at 640x480, looping" ||
    fail "the still and the GIF: $shares"

[ "$FAILED" -eq 0 ] || exit 1
echo "make dist's artefacts: all checks passed"
