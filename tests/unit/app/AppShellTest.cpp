/*
 * Launches the application shell against the engine's shared objects and checks what the launch
 * leaves behind: the screen model, the search paths and settings, the first scene, and the pause
 * in the background. The fixture gives the launch a view of a chosen frame size, frames() then
 * moves time on, and firstLayer() tells which scene is showing. The director, settings, file
 * utilities and platform outlive a single test, so the tests put them into a known state before
 * they launch.
 */
#include "app/AppShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "HomeTestSupport.h"
#include "app/LoadingScene.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "piano/BlePianoConnectorImpHeadless.h"

namespace {

using namespace engine;

// The launch as the platform runs it: the GL view exists with the frame
// size, then the application launches. The asset folders come from the
// launch's own search paths, below the package root.
class AppShellTest : public hometest::HomeTest {
protected:
    // The search paths are emptied after the base set-up so that those found later come from the
    // launch, and piano calls made so far are dropped for the same reason.
    void SetUp() override {
        HomeTest::SetUp();
        FileUtils::getInstance()->setSearchPaths({});
        piano()->calls.clear();
    }
    // The platform is global; without this the Android test would change the first scene of the
    // tests after it.
    void TearDown() override {
        Application::setTargetPlatform(Application::Platform::LINUX);
        HomeTest::TearDown();
    }

    // The view must be set before launch(), which makes its own when there is none.
    bool launch(float frameWidth, float frameHeight) {
        GLView* view = GLView::createWithFrameSize("test", Size(frameWidth, frameHeight));
        Director::getInstance()->setOpenGLView(view);
        return shell.launch();
    }
    // Looks only at the direct children of the running scene. Null means no scene or no such
    // layer, which the tests use to tell the loading scene from the home scene.
    template <typename T>
    T* firstLayer() const {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (scene == nullptr) return nullptr;
        for (Node* child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        }
        return nullptr;
    }

    AppShell shell;
};

TEST_F(AppShellTest, TheScreenModelIsAPortraitAreaOfAtLeast768By1024) {
    struct Case {
        float fw, fh;
        float scale;
        Size design, visible;
        Vec2 origin;
        const char* logLine;
    };
    // For 1080 x 1920 the ratio 1.7778 divided by 4/3 gives the scale 1.3333, so the design is 768
    // x 1024 times that, 1024 x 1365.333. NO_BORDER takes the larger of 1080/1024 and
    // 1920/1365.333, which is 1.40625; 1080/1.40625 leaves 768 visible, and half of the hidden 256
    // is the origin's x of 128. The y in the log line is the frame height over 1024.
    const Case cases[] = {
        {768, 1024, 1.f, {768, 1024}, {768, 1024}, {0, 0}, "x:; y: 1.000000; scale: 1.000000"},
        {1080, 1920, 4.f / 3.f, {1024, 1365.333f}, {768, 1365.333f}, {128, 0}, "x:; y: 1.875000; scale: 1.333333"},
        {2048, 1536, 16.f / 9.f, {1365.333f, 1820.444f}, {1365.333f, 1024}, {0, 398.222f},
         "x:; y: 1.500000; scale: 1.777778"},
        {1536, 2048, 1.f, {768, 1024}, {768, 1024}, {0, 0}, "x:; y: 2.000000; scale: 1.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fw) + " x " + std::to_string(c.fh));
        // Each case needs a fresh director, as the launch before it has set a view and a scene.
        Director::getInstance()->reset();
        EXPECT_FLOAT_EQ(AppShell::designScaleFor(Size(c.fw, c.fh)), c.scale);
        // Has to exist before the launch, whose log lines it collects.
        engine::LogCapture log;
        ASSERT_TRUE(launch(c.fw, c.fh));
        EXPECT_TRUE(log.contains(c.logLine));
        GLView* view = Director::getInstance()->getOpenGLView();
        EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::NO_BORDER);
        // The table is rounded to three decimals, so sizes are compared with a tolerance of 0.01.
        EXPECT_TRUE(view->getDesignResolutionSize().equals(c.design, 1e-2f));
        EXPECT_TRUE(Director::getInstance()->getVisibleSize().equals(c.visible, 1e-2f));
        EXPECT_TRUE(Director::getInstance()->getVisibleOrigin().equals(c.origin, 1e-2f));
    }
}

TEST_F(AppShellTest, OffAndroidTheHomeSceneComesFirstAndNothingIsPreloaded) {
    // Values the launch must replace: a scroll position as if left by an earlier run, half the
    // frame rate, and the statistics display switched on. Had they started out right, the checks
    // below would prove nothing.
    SettingsStore::getInstance()->setFloat("table_offset", -500.f);
    SettingsStore::getInstance()->flush();
    Director::getInstance()->setAnimationInterval(1.0 / 30.0);
    Director::getInstance()->setDisplayStats(true);
    audio()->clear();

    ASSERT_TRUE(launch(768, 1024));
    const std::vector<std::string> expectedPaths = {"res/GameScene/character/", "res/GameScene/result/",
                                                    "res/GameScene/ui/",        "res/MainScene/",
                                                    "res/MainScene/help/",      "Audio/",
                                                    "fonts/",                   "Midi/"};
    std::vector<std::string> paths;
    for (const std::string& p : FileUtils::getInstance()->getSearchPaths()) {
        // Cuts off the package root, so that the list does not depend on where the tests run.
        paths.push_back(p.substr(FileUtils::getInstance()->getResourceRoot().size()));
    }
    EXPECT_EQ(paths, expectedPaths);
    EXPECT_FLOAT_EQ(SettingsStore::getInstance()->getFloat("table_offset", 0.f), 1.f);
    // Reading the store again drops what is only in memory, so the second check sees the saved
    // value.
    SettingsStore::getInstance()->reload();
    EXPECT_FLOAT_EQ(SettingsStore::getInstance()->getFloat("table_offset", 0.f), 1.f) << "flushed to disk";
    EXPECT_FALSE(Director::getInstance()->isDisplayStats());
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
    ASSERT_FALSE(piano()->calls.empty());
    EXPECT_EQ(piano()->calls.back(), "autoConnect") << "the piano reconnects once the first scene is set";
    EXPECT_EQ(std::count(piano()->calls.begin(), piano()->calls.end(), "autoConnect"), 1);

    frames(1);
    HelloWorld* h = firstLayer<HelloWorld>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getSongList()->getContentOffset().y, h->getSongList()->minContainerOffset().y)
        << "a position saved by an earlier run is not restored";
    // At 60 frames a second this is one second, well past the half second after which the loading
    // scene would have preloaded.
    frames(60);
    EXPECT_TRUE(audio()->preloaded().empty());
}

TEST_F(AppShellTest, OnAndroidTheLoadingScenePreloadsTheTwentyOneNotesThenGivesWayToTheHomeScene) {
    // Must come before the launch, which picks its first scene by the platform.
    Application::setTargetPlatform(Application::Platform::ANDROID);
    audio()->clear();
    ASSERT_TRUE(launch(1080, 1920));
    frames(1);
    LoadingScene* loading = firstLayer<LoadingScene>();
    ASSERT_NE(loading, nullptr);
    ASSERT_EQ(loading->getChildrenCount(), 1u);
    Node* splash = loading->getChildren().at(0);
    const Size window = Director::getInstance()->getWinSize();
    EXPECT_TRUE(splash->getPosition().equals(Vec2(window.width / 2, window.height / 2)));
    // The picture is stretched to the window's height only; its width keeps the scale 1.
    EXPECT_FLOAT_EQ(splash->getScaleY(), window.height / splash->getContentSize().height);
    EXPECT_FLOAT_EQ(splash->getScaleX(), 1.f);

    frames(25);  // 0.42 s
    EXPECT_TRUE(audio()->preloaded().empty());
    EXPECT_NE(firstLayer<LoadingScene>(), nullptr);
    // With the frames before, 32 have run, about 0.53 s.
    frames(6);  // past 0.5 s
    std::vector<std::string> expected;
    // Both ends count, 50 to 70, which makes 21 names; the comparison checks their order as well.
    for (int n = 50; n <= 70; ++n) expected.push_back("piano_" + std::to_string(n) + ".mp3");
    EXPECT_EQ(audio()->preloaded(), expected);
    frames(1);
    EXPECT_EQ(firstLayer<LoadingScene>(), nullptr);
    EXPECT_NE(firstLayer<HelloWorld>(), nullptr);
    EXPECT_EQ(Director::getInstance()->getSceneStackSize(), 1u) << "replaced, not pushed";
}

TEST_F(AppShellTest, WithoutAViewTheLaunchMakesOneAndBackgroundOnlyStopsTheFrames) {
    // Takes away the view so that the launch has to create one itself, with the name and context
    // attributes checked below.
    Director::getInstance()->setOpenGLView(nullptr);
    // The engine's defaults may be the same bits: start from none, so only the
    // application's own request can fill them.
    GLView::setGLContextAttrs(GLContextAttrs{0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(shell.launch());
    ASSERT_NE(Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getViewName(), "My Game");

    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);

    frames(1);
    // Forgets what the launch did, including its autoConnect, so that only calls made by the two
    // background events could show up.
    piano()->calls.clear();
    audio()->clear();
    shell.applicationDidEnterBackground();
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    shell.applicationWillEnterForeground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    // Going to the background and back starts and stops only the animation; the piano connection
    // and the sound are left alone.
    EXPECT_TRUE(piano()->calls.empty());
    EXPECT_TRUE(audio()->events().empty());
}

}  // namespace
