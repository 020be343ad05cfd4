// music_bench.cpp - how fast the music player renders a typical 8-channel
// song, block by block through the same road the intro's mixing thread takes
// (device position, fill_block, song_tick, mix_voices, float_to_pcm16),
// and the same with each channel's stem mixed in the same pass.
//
// The counter x_realtime is seconds of music per second of one core.
#include <benchmark/benchmark.h>

#include <cmath>

#include "music/output.h"
#include "music/render.h"
#include "music/profile.h"
#include "music/mixer.h"
#include "music/pcm.h"
#include "platform/headless/headless.h"
#include "tools/common/xm_writer.h"

namespace {

const int32_t RATE = 44100;

// Eight channels with looped 8- and 16-bit instruments: drums, bass, chords
// and a lead, a note on every channel every other row, volume column and
// arpeggio, speed 6 at 125 BPM.
XmSong typical_song() {
    XmSong xm;
    xm.channels = 8;
    xm.song_length = 4;
    xm.orders = {0, 1, 0, 1};
    xm.patterns.resize(2);
    auto tone = [](int32_t length, double cycle, double decay) {
        std::vector<int32_t> frames;
        for (int32_t i = 0; i < length; i++) {
            frames.push_back(static_cast<int32_t>(100 * std::sin(i * 2 * M_PI / cycle) * std::exp(-i * decay)));
        }
        return frames;
    };
    xm.instruments.push_back(xm_simple_instrument(tone(3000, 60, 0.002)));           // kick, no loop
    xm.instruments.push_back(xm_simple_instrument(tone(2048, 32, 0), 1, 0, 2048));    // bass, forward loop
    xm.instruments.push_back(xm_simple_instrument(tone(4000, 47.3, 0), 2, 1000, 3000)); // pad, ping-pong
    XmInstrument lead = xm_simple_instrument(tone(1024, 16, 0), 1, 0, 1024);
    lead.samples[0].sixteen_bit = true;
    for (int32_t& v : lead.samples[0].stored) v *= 200;
    lead.samples[0].stored = xm_deltas(lead.samples[0].stored);
    xm.instruments.push_back(lead);
    for (int32_t p = 0; p < 2; p++) {
        xm.patterns[p].cells.resize(64 * 8);
        for (int32_t row = 0; row < 64; row += 2) {
            for (int32_t c = 0; c < 8; c++) {
                XmCell& cell = xm.patterns[p].cells[row * 8 + c];
                cell.note = static_cast<uint8_t>(25 + (row * 7 + c * 5 + p * 3) % 48);
                cell.instrument = static_cast<uint8_t>(1 + c % 4);
                cell.volume = static_cast<uint8_t>(0x30 + (row % 16) * 2);
                if (c == 5) cell.param = 0x37; // arpeggio
            }
        }
    }
    return xm;
}

// The song block by block; with stems, each block's eight stems as well,
// taken as 16-bit samples as the renderer takes them.
void render_eight_channels(benchmark::State& state, bool stems) {
    headless_reset(0);
    use_resource_stream();
    if (!music_output_open(RATE)) {
        state.SkipWithError("no wave output");
        return;
    }
    std::vector<uint8_t> bytes = xm_bytes(typical_song());
    headless_override_resource("BENCH_SONG", bytes.data(), bytes.size());
    Song* song = song_load("BENCH_SONG", nullptr);
    if (!song || (stems && !music_stems_open(song->channel_count)) || !song_play_without_thread(song)) {
        state.SkipWithError("the song does not play");
        return;
    }
    const uint32_t block_bytes = static_cast<uint32_t>(block_length) * 4;
    std::vector<int16_t> stem(static_cast<size_t>(block_length) * 2);
    int64_t frames = 0;
    int64_t block = 0;
    for (auto _ : state) {
        headless_wave_advance(block_bytes);
        for (int32_t c = 0; stems && c < song->channel_count; c++) music_stem_block(c, block, stem.data());
        benchmark::DoNotOptimize(stem.data());
        benchmark::DoNotOptimize(mix_pending_blocks());
        frames += block_length;
        block++;
    }
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(frames) / RATE, benchmark::Counter::kIsRate);
    song_free(song);
    music_stems_close();
    music_output_close();
}

void BM_RenderEightChannels(benchmark::State& state) { render_eight_channels(state, false); }
BENCHMARK(BM_RenderEightChannels);

// The stems cost at most three times the mix alone.
void BM_RenderEightChannelsWithStems(benchmark::State& state) { render_eight_channels(state, true); }
BENCHMARK(BM_RenderEightChannelsWithStems);

} // namespace
