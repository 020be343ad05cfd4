// win32_wave.cpp - the wave device on the multimedia wave-out interface:
// 16-bit stereo PCM on the default device, one header over the whole ring
// that the device plays in an endless loop, and its play position in bytes.
//
// No callbacks and no per-block headers: the caller rewrites the ring behind
// the play position, which it reads by polling. The device counts its
// position from the last reset, and nothing plays before the ring is
// written, so the position counts from the write.
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

#include <mmsystem.h>

namespace {
HWAVEOUT device = nullptr;
WAVEHDR ring_header = {};
bool header_prepared = false;
uint32_t bytes_per_second = 0;

void unprepare_header() {
    if (!device || !header_prepared) return;
    if (waveOutUnprepareHeader(device, &ring_header, sizeof(ring_header)) == MMSYSERR_NOERROR)
        header_prepared = false;
}
} // namespace

bool platform_wave_open(uint32_t rate) {
    platform_wave_close();
    if (rate == 0 || rate > 384000) return false;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = rate * 4;
    format.cbSize = 0;
    HWAVEOUT opened = nullptr;
    if (waveOutOpen(&opened, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR || !opened) return false;
    device = opened;
    bytes_per_second = rate * 4;
    return true;
}

bool platform_wave_write_ring(int16_t* ring, uint32_t bytes) {
    if (!device || !ring || bytes < 4) return false;
    // A ring already looping would hold the device for ever: it goes first,
    // and the reset starts the position again from 0.
    if (header_prepared) {
        platform_wave_reset();
        if (header_prepared) return false;
    }
    ring_header = {};
    ring_header.lpData = reinterpret_cast<LPSTR>(ring);
    ring_header.dwBufferLength = bytes & ~3u; // whole frames only
    ring_header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP; // one header opens and closes the loop
    ring_header.dwLoops = 0xFFFFFFFFu;
    if (waveOutPrepareHeader(device, &ring_header, sizeof(ring_header)) != MMSYSERR_NOERROR) return false;
    header_prepared = true;
    if (waveOutWrite(device, &ring_header, sizeof(ring_header)) != MMSYSERR_NOERROR) {
        unprepare_header();
        return false;
    }
    return true;
}

uint32_t platform_wave_position() {
    if (!device) return 0;
    MMTIME time = {};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(device, &time, sizeof(time)) != MMSYSERR_NOERROR) return 0;
    // A driver may answer in another unit than asked for; all wrap at 2^32.
    switch (time.wType) {
    case TIME_BYTES: return uint32_t(time.u.cb);
    case TIME_SAMPLES: return uint32_t(time.u.sample) * 4u;
    case TIME_MS: return uint32_t(uint64_t(time.u.ms) * bytes_per_second / 1000u) & ~3u;
    default: return 0;
    }
}

// The reset hands the ring's header back, so it is unprepared here too.
void platform_wave_reset() {
    if (!device) return;
    waveOutReset(device);
    unprepare_header();
}

void platform_wave_close() {
    if (!device) return;
    platform_wave_reset();
    waveOutClose(device);
    device = nullptr;
    header_prepared = false;
    ring_header = {};
}
