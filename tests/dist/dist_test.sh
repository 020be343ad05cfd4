#!/bin/sh
# What make dist made, checked as someone who downloads it meets it:
# - SHA256SUMS names the five artefacts and sha256sum -c verifies them;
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
#   and its frame 600 (10 s in: steered, the counter on) is the headless
#   capture's frame 600 of the same scripted run, each pixel 4x4, centred,
#   black around.
#   dist_test.sh ASSETS DIST BUILD
# BUILD is the Linux build whose intro-capture, xmrender, x_probe and
# e2e_match make the references; VIDEO_KEYS (from the Makefile) are the
# scripted run's keys. KEEP_WORK=1 keeps the scratch folder.
set -u
[ $# -eq 3 ] || { echo "usage: dist_test.sh ASSETS DIST BUILD" >&2; exit 2; }
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
absolute() { (cd "$1" && pwd); }
ASSETS=$(absolute "$1") || exit 1
DIST=$(absolute "$2") || { echo "FAIL: no $2 folder (make dist makes it)"; exit 1; }
BUILD=$(absolute "$3") || exit 1
BASE=$("$SOURCE/scripts/assets-info" "$ASSETS" name)-$("$SOURCE/scripts/assets-info" "$ASSETS" version)
SONG="$ASSETS/$(sed -n 's/^MUSIC  *RCDATA  *//p' "$ASSETS/resources.list")"
[ -n "${VIDEO_KEYS:-}" ] || { echo "FAIL: VIDEO_KEYS is not set (make test-dist sets it)"; exit 1; }
for tool in ffmpeg ffprobe node unzip; do
    command -v $tool >/dev/null 2>&1 || { echo "FAIL: $tool is not installed (make test-dist installs it through scripts/setup)"; exit 1; }
done

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
pass() { echo "ok: $*"; }
WORK=$(mktemp -d)
cleanup() { if [ -n "${KEEP_WORK:-}" ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi; }
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
E2E_ARGS="$BUILD/tests/x_probe $BUILD/tests/e2e_match $BUILD/intro-capture $BUILD/xmrender $SONG"

echo "--- the checksums"
listed=$(awk '{ print $2 }' "$DIST/SHA256SUMS" 2>/dev/null | tr '\n' ' ')
[ "$listed" = "$BASE-win64.zip $BASE-linux-x86_64.tar.gz $BASE-web.zip $BASE.html $BASE.mp4 " ] &&
    result=$(cd "$DIST" && sha256sum -c SHA256SUMS 2>&1) &&
    pass "SHA256SUMS verifies the five artefacts: $(echo "$result" | tr '\n' ' ')" ||
    fail "SHA256SUMS lists \"$listed\": ${result:-}"
[ -s "$DIST/$BASE.txt" ] && grep -q "sha256sum -c" "$DIST/$BASE.txt" && pass "$BASE.txt is there" ||
    fail "no $BASE.txt, or it says nothing of the checksums"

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

echo "--- the video"
VIDEO="$DIST/$BASE.mp4"
streams=$(ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,r_frame_rate,pix_fmt \
    -of compact=p=0:nk=1 "$VIDEO" 2>&1 | tr '\n' ' ')
[ "$streams" = "h264|video|1920|1080|yuv420p|60/1 aac|audio|0/0 " ] &&
    pass "H.264 at 1920x1080, 60 frames a second, with AAC sound" || fail "the video's streams: $streams"
# Frame 600 of the video against the capture's frame 600 of the same run,
# scaled 4x nearest-neighbour and padded as the video is: PSNR over the
# whole 1920x1080 frame (the black around included). H.264 at CRF 18 with
# the picture's 4x4 blocks aligned to its 2x2 colour planes loses little:
# the right frame scores above 40 dB; the frame before it, where the tunnel
# and the text have moved, scores far below 35, so 35 dB tells the right
# frame from a neighbour, a shifted picture or a wrong scale.
# shellcheck disable=SC2086
"$BUILD/intro-capture" --out "$WORK/frames" --frames 601 $VIDEO_KEYS >/dev/null 2>&1 ||
    fail "the reference capture of the scripted run"
psnr() {
    ffmpeg -v error -i "$VIDEO" -i "$WORK/frames/frame-$(printf %06d "$1").png" -filter_complex \
        "[0:v]select=eq(n\,600),format=rgb24[video];[1:v]scale=1280:960:flags=neighbor,pad=1920:1080:(ow-iw)/2:(oh-ih)/2:black,format=rgb24[capture];[video][capture]psnr=stats_file=$WORK/psnr-$1.log" \
        -frames:v 1 -f null - 2>&1 &&
        sed -n 's/.*psnr_avg:\([0-9.inf]*\).*/\1/p' "$WORK/psnr-$1.log" | head -n 1
}
right=$(psnr 600)
before=$(psnr 599)
awk -v r="$right" -v b="$before" 'BEGIN { exit !((r == "inf" || r + 0 >= 35) && b + 0 < 35) }' &&
    pass "frame 600 (10 s) is the capture's at 4x, centred, black around: PSNR $right dB (frame 599: $before dB)" ||
    fail "frame 600 against the capture's: PSNR $right dB (against frame 599: $before dB; 35 needed)"

[ "$FAILED" -eq 0 ] || exit 1
echo "make dist's artefacts: all checks passed"
