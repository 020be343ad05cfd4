// player_bench.cpp - the music player: loading the intro's song, the mixer
// with 8, 32 and 64 active voices, and rendering the whole song to memory
// through the same ring, block fill and conversion the intro plays with, in
// the default mode and in complete mode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "music/render.h"
#include "music/profile.h"
#include "music/mixer.h"
#include "platform/headless/headless.h"

namespace {

const int32_t RATE = 44100;
const int32_t TICK_FRAMES = 882; // one tick at 125 beats per minute
const int64_t LONGEST_SONG_FRAMES = int64_t(600) * RATE;

// Opens the player's output on a fresh headless machine, reading the
// embedded resources; false (and the benchmark is skipped) when it cannot.
bool open_player(benchmark::State& state) {
    headless_reset(0);
    use_resource_stream();
    if (!music_output_open(RATE)) {
        state.SkipWithError("the wave output did not open");
        return false;
    }
    return true;
}

// The same with the intro's song loaded; null (skipped, output closed) when
// either fails.
Song* open_player_with_song(benchmark::State& state) {
    if (!open_player(state)) return nullptr;
    Song* song = song_load("MUSIC", nullptr);
    if (!song) {
        state.SkipWithError(song_load_error());
        music_output_close();
    }
    return song;
}

void BM_LoadSong(benchmark::State& state) {
    if (!open_player(state)) return;
    for (auto _ : state) {
        Song* song = song_load("MUSIC", nullptr);
        if (!song) {
            state.SkipWithError(song_load_error());
            break;
        }
        song_free(song);
    }
    music_output_close();
}
BENCHMARK(BM_LoadSong)->Unit(benchmark::kMicrosecond);

// The song's looping samples; the voices cycle through them.
std::vector<Sample*> looping_samples(const Song* song) {
    std::vector<Sample*> samples;
    for (int32_t i = 0; i < song->instrument_count; i++) {
        const Instrument& instrument = song->instruments[i];
        for (int32_t s = 0; s < instrument.sample_count; s++) {
            Sample* sample = instrument.samples[s];
            if (sample && sample->data && sample->loop_mode != LOOP_NONE && sample->loop_length > 0)
                samples.push_back(sample);
        }
    }
    return samples;
}

// mix_voices over one tick with state.range(0) voices playing the song's
// looping samples at different pitches and pans, steady volumes (no ramp).
// Reported per voice and frame as well.
void mix_voices_benchmark(benchmark::State& state, int32_t voices) {
    Song* song = open_player_with_song(state);
    if (!song) return;
    std::vector<Sample*> samples = looping_samples(song);
    if (samples.empty()) {
        state.SkipWithError("the song has no looping sample");
        song_free(song);
        music_output_close();
        return;
    }
    mixer_reset_voices();
    for (int32_t v = 0; v < voices; v++) {
        MixChannel& voice = mix_channels[v];
        voice.sample = samples[size_t(v) % samples.size()];
        voice.position = 0;
        voice.increment = 0;
        voice.increment_frac = 0x40000000u + uint32_t(v) * 0x05F5E100u; // 0.25 .. about 1.7 samples a frame
        if (v % 3 == 0) voice.increment = 1;
        voice.left_volume = 40 + (v * 37) % 200;
        voice.right_volume = 240 - (v * 37) % 200;
        voice.ramp_left_target = voice.left_volume;
        voice.ramp_right_target = voice.right_volume;
        voice.current_left = voice.left_volume * 256;
        voice.current_right = voice.right_volume * 256;
    }
    std::vector<float> buffer(size_t(TICK_FRAMES) * 2, 0.0f);
    for (auto _ : state) {
        mix_voices(buffer.data(), TICK_FRAMES);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["voice_frames"] = benchmark::Counter(double(voices) * TICK_FRAMES,
                                                        benchmark::Counter::kIsIterationInvariantRate);
    mixer_reset_voices();
    song_free(song);
    music_output_close();
}
void BM_MixVoices(benchmark::State& state) { mix_voices_benchmark(state, int32_t(state.range(0))); }
BENCHMARK(BM_MixVoices)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

// The same with 32 voices, the frame loops held to vectors of state.range(0)
// bits (128: the baseline instructions); skipped where the processor has no
// such vectors.
void BM_MixVoicesWidth(benchmark::State& state) {
    const int32_t bits = int32_t(state.range(0));
    if (mixer_use_vectors(bits) != bits) {
        state.SkipWithError("the processor has no vectors this wide");
        mixer_use_vectors(512);
        return;
    }
    mix_voices_benchmark(state, 32);
    mixer_use_vectors(512);
}
BENCHMARK(BM_MixVoicesWidth)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

int64_t song_loop_frame = -1;

void note_loop(Song* song) {
    int32_t restarts = song->restart_count;
    song_tick(song);
    if (song_loop_frame < 0 && song->restart_count > restarts) song_loop_frame = int64_t(music_frames_mixed());
}

// The intro's song from its start to where it first loops, mixed block by
// block into the ring as the headless device plays it, in the given mode.
// "x_real_time" is the song's length over the time it took.
void render_song(benchmark::State& state, int32_t mode) {
    Song* song = open_player_with_song(state);
    if (!song) return;
    song_set_mode(song, mode);
    const uint32_t block_bytes = uint32_t(block_length) * 4;
    double song_seconds = 0;
    double rendered_seconds = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        song_loop_frame = -1;
        song->tick_callback = note_loop;
        if (!song_play_without_thread(song)) {
            state.SkipWithError("playback did not start");
            break;
        }
        int64_t played = 0;
        while (song_loop_frame < 0 && played < LONGEST_SONG_FRAMES) {
            headless_wave_advance(block_bytes);
            played += block_length;
            mix_pending_blocks();
        }
        song_stop(song);
        song_seconds = double(song_loop_frame < 0 ? played : song_loop_frame) / RATE;
        rendered_seconds += song_seconds;
    }
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["song_seconds"] = song_seconds;
    state.counters["x_real_time"] = took > 0 ? rendered_seconds / took : 0;
    song_free(song);
    music_output_close();
}
void BM_RenderSong(benchmark::State& state) { render_song(state, PLAY_DEFAULT); }
BENCHMARK(BM_RenderSong)->Unit(benchmark::kMillisecond);

void BM_RenderSongComplete(benchmark::State& state) { render_song(state, PLAY_COMPLETE); }
BENCHMARK(BM_RenderSongComplete)->Unit(benchmark::kMillisecond);

} // namespace
