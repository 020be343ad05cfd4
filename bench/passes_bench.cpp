// passes_bench.cpp - the drawing passes one by one, a whole frame, and the
// floor a frame is measured against: a plain copy of one 320 x 240 frame.
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_intro.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds per iteration since start, over the state's iterations.
double nanoseconds_each(Clock::time_point start, const benchmark::State& state) {
    double total = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    return state.iterations() > 0 ? total / double(state.iterations()) : 0;
}

// The last frame copy's time, so that BM_Frame can report itself in copies.
double frame_copy_ns = 0;

void BM_FrameCopy(benchmark::State& state) {
    std::vector<uint32_t> from(SCREEN_WIDTH * SCREEN_HEIGHT, 0x00123456u);
    std::vector<uint32_t> to(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    frame_copy_ns = nanoseconds_each(start, state);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_FrameCopy);

// Runs one pass over and over on the running intro.
template <void (*pass)()>
void run_pass(benchmark::State& state) {
    if (!bench_start_intro(state)) return;
    for (auto _ : state) {
        pass();
        benchmark::ClobberMemory();
    }
    bench_stop_intro();
}

void draw_wipe_100() { draw_closing_wipe(100); }

void BM_Tunnel(benchmark::State& state) { run_pass<draw_tunnel>(state); }
void BM_LogoBand(benchmark::State& state) { run_pass<draw_logo_band>(state); }
void BM_FrameOverlay(benchmark::State& state) { run_pass<draw_frame_overlay>(state); }
void BM_TextScroller(benchmark::State& state) { run_pass<draw_text_scroller>(state); }
void BM_LensFlares(benchmark::State& state) { run_pass<draw_lens_flares>(state); }
void BM_ClosingWipe100(benchmark::State& state) { run_pass<draw_wipe_100>(state); }
void BM_FpsOverlay(benchmark::State& state) { run_pass<draw_fps_overlay>(state); }
BENCHMARK(BM_Tunnel);
BENCHMARK(BM_LogoBand);
BENCHMARK(BM_FrameOverlay);
BENCHMARK(BM_TextScroller);
BENCHMARK(BM_LensFlares);
BENCHMARK(BM_ClosingWipe100);
BENCHMARK(BM_FpsOverlay);

// A whole frame: every pass in the frame loop's order, the wipe at radius
// 100 and the counter on, and the animation moving on as after each frame.
// "x_frame_copy" is its time over the last BM_FrameCopy's (wall clock).
void BM_Frame(benchmark::State& state) {
    if (!bench_start_intro(state)) return;
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        draw_logo_band();
        draw_tunnel();
        draw_text_scroller();
        draw_frame_overlay();
        draw_lens_flares();
        draw_closing_wipe(100);
        draw_fps_overlay();
        advance_animation(1);
        benchmark::ClobberMemory();
    }
    double frame_ns = nanoseconds_each(start, state);
    if (frame_copy_ns > 0) state.counters["x_frame_copy"] = frame_ns / frame_copy_ns;
    bench_stop_intro();
}
BENCHMARK(BM_Frame);

} // namespace
