#!/bin/sh
# The intro runs at 60 frames a second on any display: intro-capture at
# --fps 60 and at faster refresh rates (the same keys, the counter off) gives
# the same frames, byte for byte, and sound of the same length, to within one
# blank of the faster display. A control run on a 30 Hz display, where each
# frame spans two steps of the animation, must give other frames: were --fps
# ignored, every run would be the same run and the comparison would prove
# nothing.
#
#   capture_refresh_rates.sh INTRO_CAPTURE
CAPTURE="$1"
[ -x "$CAPTURE" ] || { echo "usage: capture_refresh_rates.sh INTRO_CAPTURE" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
KEYS="--key 20:left --key 40:up --key 70:right --key 100:escape"

capture() {
    # shellcheck disable=SC2086
    "$CAPTURE" --out "$WORK/$1" --fps "$1" --ppm $KEYS >/dev/null || { echo "intro-capture --fps $1 failed" >&2; exit 1; }
    (cd "$WORK/$1" && sha256sum frame-*.ppm) >"$WORK/$1.frames"
}

capture 60
FRAMES=$(wc -l <"$WORK/60.frames")
cut -d' ' -f1 "$WORK/60.frames" | sort -u >"$WORK/60.hashes"
SOUND=$(wc -c <"$WORK/60/audio.wav")
status=0
for rate in 120 144; do
    capture $rate
    if ! cmp -s "$WORK/60.frames" "$WORK/$rate.frames"; then
        echo "--fps $rate: the frames differ from those at --fps 60 ($(wc -l <"$WORK/$rate.frames") against $FRAMES):" >&2
        diff "$WORK/60.frames" "$WORK/$rate.frames" | head -5 >&2
        status=1
    fi
    sound=$(wc -c <"$WORK/$rate/audio.wav")
    # One blank's sound: 44100 / rate frames of 4 bytes, rounded up.
    blank=$(( (44100 + rate - 1) / rate * 4 ))
    apart=$(( sound > SOUND ? sound - SOUND : SOUND - sound ))
    if [ "$apart" -gt "$blank" ]; then
        echo "--fps $rate: $sound bytes of sound against $SOUND at --fps 60 (more than one blank, $blank bytes, apart)" >&2
        status=1
    fi
done
capture 30
differing=$(cut -d' ' -f1 "$WORK/30.frames" | sort -u | comm -23 - "$WORK/60.hashes" | wc -l)
if [ "$differing" -eq 0 ]; then
    echo "--fps 30: every frame is one of those at --fps 60; the display's rate does not reach the capture" >&2
    status=1
fi
control="the control at 30 Hz gives other frames ($differing of its $(wc -l <"$WORK/30.frames") not seen at 60 Hz)"
[ $status -eq 0 ] && echo "$FRAMES frames and the sound alike at 60, 120 and 144 Hz; $control"
exit $status
