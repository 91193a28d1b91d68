#pragma once
// The engine benchmarks' common frame loop: a headless director (a 1080 × 1920
// frame, the null renderer), a scene built by the benchmark, then
// Director::mainLoop once per iteration. Reports the time per frame, the heap
// allocations to build and per frame (AllocationCounter.cpp must be linked),
// the draw calls and the running actions.

#include <benchmark/benchmark.h>

#include <functional>

namespace benchsupport {

void runEngineFrames(benchmark::State& state, const std::function<void()>& buildScene);

}  // namespace benchsupport
