#pragma once
// A headless director for engine tests: a 768 × 1024 view, a clean scene
// stack, and a leak check at the end (every engine object made by the test
// must be gone once the director is reset and the pool drained).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"

namespace enginetest {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director = engine::Director::getInstance();
        director->reset();
        director->setRenderer(nullptr);
        view = engine::GLView::createWithFrameSize("test", engine::Size(768.f, 1024.f));
        view->setDesignResolutionSize(768.f, 1024.f, engine::ResolutionPolicy::NO_BORDER);
        director->setOpenGLView(view);
        engine::AutoreleasePool::getInstance()->drain();
        baseline = engine::Ref::liveCount();
    }

    void TearDown() override {
        director->reset();
        director->setRenderer(nullptr);
        engine::AutoreleasePool::getInstance()->drain();
        EXPECT_EQ(engine::Ref::liveCount(), baseline) << "engine objects leaked by the test";
        director->setOpenGLView(nullptr);
    }

    // A running scene (entered by one frame of 0 s).
    engine::Scene* runScene() {
        engine::Scene* scene = engine::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(0.0);
        return scene;
    }

    void frames(int count, double dt = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i) director->mainLoop(dt);
    }

    engine::Director* director = nullptr;
    engine::GLView* view = nullptr;
    long baseline = 0;
};

// Collects named events in order ("a.enter", "b.exit", ...).
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
    std::string joined() const {
        std::string out;
        for (const auto& l : lines) out += (out.empty() ? "" : " ") + l;
        return out;
    }
};

}  // namespace enginetest
