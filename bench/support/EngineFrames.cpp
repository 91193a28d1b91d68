/*
 * Runs the caller's scene on one headless setup shared by all runs, and takes differences of the
 * allocation count around the build and around the timed loop.
 */
#include "EngineFrames.h"

#include <cstddef>

#include "AllocationCounter.h"
#include "engine/action/ActionManager.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/NullRenderer.h"

namespace {

using namespace engine;

struct Headless {
    Headless() {
        Director* director = Director::getInstance();
        view = GLView::createWithFrameSize("bench", Size(1080, 1920));
        view->setDesignResolutionSize(1024.f, 1365.333f, ResolutionPolicy::NO_BORDER);
        director->setOpenGLView(view);
        director->setRenderer(&renderer);
    }
    GLView* view;
    NullRenderer renderer;
};

// Built on the first call and kept until the program exits, because the director is handed a
// pointer to its renderer.
Headless& headless() {
    static Headless h;
    return h;
}

}  // namespace

void benchsupport::runEngineFrames(benchmark::State& state, const std::function<void()>& buildScene) {
    // Comes before the first reading, so that the one-time setup is not counted as building.
    Headless& h = headless();
    const unsigned long beforeBuild = allocationCount();
    buildScene();
    // Building does allocate: this shows the counter counts.
    state.counters["allocs_to_build"] = static_cast<double>(allocationCount() - beforeBuild);
    Director* director = Director::getInstance();
    // Read afresh, as storing the counter above may itself allocate.
    const unsigned long before = allocationCount();
    std::size_t frames = 0;
    for (auto _ : state) {
        director->mainLoop(1.0 / 60.0);
        ++frames;
    }
    const unsigned long allocations = allocationCount() - before;
    // Inverting the rate gives time per frame: 1000 frames in 0.05 s are 20000 per second, hence
    // 50 µs.
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["draw_calls"] = h.renderer.getDrawCallCount();
    state.counters["running_actions"] =
        static_cast<double>(director->getActionManager()->getNumberOfRunningActions());
    // Last, because the figures above are read from the scene still running.
    director->reset();
}
