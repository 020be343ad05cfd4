// startup_bench.cpp - the start-up costs: the effect tables, decoding the
// seven pictures, and the whole start-up from app_main to the first flip.
#include <chrono>

#include "bench/bench_intro.h"

namespace {

void BM_BuildTables(benchmark::State& state) {
    for (auto _ : state) {
        build_tables();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildTables);

// Decoding the seven bitmaps into their pictures, with the luminance byte.
void BM_DecodePictures(benchmark::State& state) {
    if (!bench_start_intro(state)) return;
    for (auto _ : state) {
        if (!load_pictures()) {
            state.SkipWithError("the pictures did not decode");
            break;
        }
        benchmark::ClobberMemory();
    }
    bench_stop_intro();
}
BENCHMARK(BM_DecodePictures);

using Clock = std::chrono::steady_clock;

void note_first_flip(const uint32_t*, int32_t, uint32_t flip_index, void* user) {
    if (flip_index == 0) *static_cast<Clock::time_point*>(user) = Clock::now();
}

// From app_main to the first flip: tables, window, display with its pictures,
// song load and the music's prefill, then the first frame. The run ends right
// after that flip (the window is destroyed at the first pump).
void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        bench_fresh_machine(state);
        Clock::time_point flipped{};
        headless_set_flip_hook(note_first_flip, &flipped);
        headless_script({1, SCRIPT_DESTROY, 0});
        Clock::time_point start = Clock::now();
        int status = app_main();
        if (status != 1 || headless_flip_count() != 1) {
            state.SkipWithError("the headless intro did not start");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(flipped - start).count());
    }
    headless_set_flip_hook(nullptr, nullptr);
}
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
