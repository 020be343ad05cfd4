// flip_pacing.cpp - the 60-a-second pacing of flips shared by every backend.
// Relies on nothing but the caller's microsecond clock.
#include "platform/common/flip_pacing.h"

namespace {

const int64_t SECOND_US = 1000000;

// Rates from here on are faster than the 60 Hz the intro was made for; below
// it (59 Hz for 59.94, 50 Hz) every blank presents.
const uint32_t FAST_RATE = 61;

// Blanks per present at a whole multiple of 60 Hz, else 0.
uint32_t blanks_per_present(uint32_t refresh_hz) {
    if (refresh_hz < 2 * PACED_RATE || refresh_hz % PACED_RATE != 0) return 0;
    return refresh_hz / PACED_RATE;
}

} // namespace

bool flip_pacing_by_clock(uint32_t refresh_hz) {
    return refresh_hz == 0 || (refresh_hz >= FAST_RATE && blanks_per_present(refresh_hz) == 0);
}

uint32_t flip_pacing_rate(uint32_t refresh_hz) {
    return refresh_hz > 0 && refresh_hz < FAST_RATE ? refresh_hz : PACED_RATE;
}

int64_t flip_pacing_due_us(const FlipPacing& pacing) {
    // Worked out from the anchor every time, so the 1/60 s that is not a
    // whole number of microseconds never adds up to a drift.
    return pacing.anchor_us + int64_t(pacing.presents) * SECOND_US / PACED_RATE;
}

FlipDecision flip_pacing_decide(uint32_t refresh_hz, const FlipPacing& pacing, int64_t now_us) {
    if (!pacing.started || (refresh_hz > 0 && refresh_hz < FAST_RATE)) return {true, 0};
    uint32_t k = blanks_per_present(refresh_hz);
    if (k) return {pacing.blanks_skipped + 1 >= k, 0};
    // With vertical sync the present lands on a blank: take the blank
    // nearest the due time, half a blank early at most.
    int64_t early_us = refresh_hz ? SECOND_US / (2 * int64_t(refresh_hz)) : 0;
    int64_t due = flip_pacing_due_us(pacing);
    if (now_us >= due - early_us) return {true, 0};
    return {false, due - early_us - now_us};
}

void flip_pacing_presented(uint32_t refresh_hz, FlipPacing* pacing, int64_t now_us) {
    pacing->blanks_skipped = 0;
    int64_t frame_us = SECOND_US / PACED_RATE;
    bool by_clock = flip_pacing_by_clock(refresh_hz);
    // A stall of more than a frame (or the first present) starts a new
    // schedule; a smaller lateness is made up by the next frames.
    if (!pacing->started || !by_clock || now_us - flip_pacing_due_us(*pacing) > frame_us) {
        pacing->started = true;
        pacing->anchor_us = now_us;
        pacing->presents = 1;
        return;
    }
    if (pacing->presents >= 0x40000000u) { // years of frames: the anchor moves up, the schedule stays
        pacing->anchor_us = flip_pacing_due_us(*pacing);
        pacing->presents = 0;
    }
    pacing->presents++;
}

uint32_t flip_pacing_watch(uint32_t refresh_hz, FlipPacing* pacing, int64_t now_us) {
    const uint32_t QUICK_LIMIT = 8;
    bool quick = refresh_hz && now_us - pacing->last_wait_us < SECOND_US / (2 * int64_t(refresh_hz));
    pacing->last_wait_us = now_us;
    pacing->quick_waits = quick ? pacing->quick_waits + 1 : 0;
    return pacing->quick_waits >= QUICK_LIMIT ? 0 : refresh_hz;
}

void flip_pacing_skipped(FlipPacing* pacing) { pacing->blanks_skipped++; }
