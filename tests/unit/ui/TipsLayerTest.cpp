// The tips dialog: sizes on a normal and a small screen, buttons, the toast,
// and its modality.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerMouse.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "ui/TipsLayer.h"

namespace {

using engine::Vec2;

// The texts of every label under a node, in tree order.
void collectLabels(const engine::Node* node, std::vector<std::string>& out) {
    // The node's own text comes before those of its children, so the result follows the order in
    // which the children are kept.
    if (const auto* label = dynamic_cast<const engine::Label*>(node)) out.push_back(label->getString());
    for (const engine::Node* child : node->getChildren()) collectLabels(child, out);
}

// Stands in for the dialog's owner and records each report as a pair of button index and dialog
// tag, so a test can check order and number of reports at once.
struct Choices : TipsLayerDelegate {
    std::vector<std::pair<int, int>> calls;
    void tipSelectBtn(int button, int tag) override { calls.emplace_back(button, tag); }
};

// Sets up a normal screen for each test and offers a scene that counts the touches a dialog lets
// through. Tests for a small screen call setScreen again with a higher dpi.
class TipsLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("VIDUV_ASSETS");
        engine::FileUtils::getInstance()->setResourceRoot(assets ? assets : "assets");
        engine::FileUtils::getInstance()->setSearchPaths({"res/MainScene"});
        director->reset();
        // 1024 pixels at 160 dpi are 6.4 inches, which counts as a normal screen.
        setScreen(768, 1024, 160);
    }
    void TearDown() override {
        director->reset();
        engine::AutoreleasePool::getInstance()->drain();
    }

    // Pixels alone do not decide the dialog's size: the dpi turns them into inches, and that makes
    // a screen small or normal. The design size equals the frame, so world units are pixels.
    void setScreen(float w, float h, int dpi) {
        engine::GLView* view = engine::GLView::createWithFrameSize("tips", engine::Size(w, h));
        view->setDesignResolutionSize(w, h, engine::ResolutionPolicy::NO_BORDER);
        view->setDPI(dpi);
        director->setOpenGLView(view);
    }

    // A running scene with a listener under the dialog that counts touches.
    engine::Scene* runScene() {
        engine::Scene* scene = engine::Scene::create();
        auto* beneath = engine::EventListenerTouchOneByOne::create();
        beneath->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++touchesBeneath;
            return true;
        };
        // The listener belongs to the scene itself. A dialog added as its child lies above it and
        // is asked first, so the counter only moves when the dialog passes a touch on.
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(beneath, scene);
        director->runWithScene(scene);
        // Makes the scene the running one before a dialog is added, with no time passing.
        director->mainLoop(0);
        return scene;
    }

    void tap(const Vec2& world) {
        const Vec2 window = director->convertToUI(world);
        director->getOpenGLView()->handleTouchesBegin(1, window.x, window.y);
        director->getOpenGLView()->handleTouchesEnd(1, window.x, window.y);
    }

    // Turns a point counted from the panel's lower left corner, where the buttons are, into world
    // coordinates for tap.
    Vec2 inPanel(TipsLayer* tips, float x, float y) { return tips->getPanel()->convertToWorldSpace(Vec2(x, y)); }

    engine::Director* director = engine::Director::getInstance();
    int touchesBeneath = 0;
};

TEST_F(TipsLayerTest, AOneButtonDialogHasTheBaseSizeOnANormalAndASmallScreen) {
    struct Case {
        int dpi;  // 1024 pixels high: 6.4 inches at 160, 3.2 at 320
        float width, height;
    };
    // The small screen has the normal sizes times 1.65: 313 becomes 516.45 and 210 becomes 346.5.
    for (const Case& c : {Case{160, 313.f, 210.f}, Case{320, 516.45f, 346.5f}}) {
        setScreen(768, 1024, c.dpi);
        engine::Scene* scene = runScene();
        TipsLayer* tips = TipsLayer::create();
        // The button texts are a variable argument list that ends at nullptr; without that last
        // argument the reading would run past the end.
        tips->showTips("提示", "设备不支持蓝牙4.0", "确定", nullptr);
        scene->addChild(tips, 4000, 4000);
        ASSERT_NE(tips->getPanel(), nullptr);
        EXPECT_NEAR(tips->getPanel()->getContentSize().width, c.width, 0.01f);
        EXPECT_NEAR(tips->getPanel()->getContentSize().height, c.height, 0.01f);
        EXPECT_TRUE(tips->getPanel()->getPosition().equals(Vec2(384, 512)));
        EXPECT_EQ(TipsLayer::isSmallScreen(), c.dpi == 320);
        // The next round sets a new view and runs a new scene, so this one must be gone first.
        director->reset();
    }
}

// Six lines must make the panel higher than its base but leave it under the limit, and sixty must
// stop exactly at the limit. The limits keep the same factor as the base sizes: 480 * 1.65 = 792.
TEST_F(TipsLayerTest, ALongMessageGrowsThePanelUpToItsLimit) {
    std::string lines;
    for (int i = 0; i < 6; ++i) lines += "第" + std::to_string(i) + "行\n";
    std::string many;
    for (int i = 0; i < 60; ++i) many += "很长的提示\n";
    engine::LogCapture logs;
    struct Case {
        int dpi;
        float panelHeight, panelHeightLimit;
    };
    for (const Case& c : {Case{160, 210.f, 480.f}, Case{320, 346.5f, 792.f}}) {
        setScreen(768, 1024, c.dpi);
        // Otherwise the line logged in the first round would satisfy the check in the second.
        logs.clear();
        engine::Scene* scene = runScene();

        TipsLayer* grown = TipsLayer::create();
        grown->showTips("提示", lines.c_str(), "确定", nullptr);
        scene->addChild(grown);
        // The panel has its final height as soon as showTips returns; no frame is run in between.
        const float H = grown->getPanel()->getContentSize().height;
        EXPECT_GT(H, c.panelHeight) << c.dpi;
        EXPECT_LT(H, c.panelHeightLimit) << c.dpi;
        EXPECT_TRUE(logs.containsPart("detail height = ")) << c.dpi;

        TipsLayer* capped = TipsLayer::create();
        capped->showTips("提示", many.c_str(), "确定", nullptr);
        scene->addChild(capped);
        EXPECT_NEAR(capped->getPanel()->getContentSize().height, c.panelHeightLimit, 0.01f) << c.dpi;
        director->reset();
    }
}

TEST_F(TipsLayerTest, AButtonReportsItsIndexAndTheDialogTagThenCloses) {
    engine::Scene* scene = runScene();
    Choices choices;
    TipsLayer* tips = TipsLayer::create();
    tips->setDelegate(&choices);
    tips->showTips("提示", "消息", "确定", nullptr);
    scene->addChild(tips, 4000, 4000);
    const TipsLayer::Metrics& m = tips->getMetrics();

    // Outside the button: nothing closes, nothing reaches the scene.
    tap(inPanel(tips, m.panelWidth * 0.5f, m.panelHeight * 0.5f));
    // A panel of 313 by 210 around (384, 512) starts at x = 227.5 and y = 407, so this point is
    // well outside it.
    tap(Vec2(20, 20));
    EXPECT_TRUE(choices.calls.empty());
    EXPECT_EQ(touchesBeneath, 0);
    EXPECT_EQ(scene->getChildByTag(4000), tips);

    // The buttons take the lowest buttonBandHeight of the panel; half of that is the middle of the
    // single button.
    tap(inPanel(tips, m.panelWidth * 0.5f, m.buttonBandHeight * 0.5f));
    EXPECT_EQ(choices.calls, (std::vector<std::pair<int, int>>{{0, 4000}}));
    // The dialog is looked up by its tag here, because after the closing tap the pointer may no
    // longer be valid.
    EXPECT_EQ(scene->getChildByTag(4000), nullptr);
    EXPECT_EQ(touchesBeneath, 0);
}

// Two buttons share one band side by side. Each closes its dialog, so every side needs a new one.
TEST_F(TipsLayerTest, TwoButtonsReportLeftZeroAndRightOne) {
    engine::LogCapture logs;
    engine::Scene* scene = runScene();
    Choices choices;
    // The right side goes first, which is why index 1 comes before index 0 in the list checked
    // below.
    for (float side : {0.75f, 0.25f}) {
        TipsLayer* tips = TipsLayer::create();
        tips->setDelegate(&choices);
        tips->showTips("更新", "有新版本", "取消", "更新", nullptr);
        scene->addChild(tips, 10, 77);
        tap(inPanel(tips, tips->getMetrics().panelWidth * side, tips->getMetrics().buttonBandHeight * 0.5f));
    }
    EXPECT_EQ(choices.calls, (std::vector<std::pair<int, int>>{{1, 77}, {0, 77}}));
    EXPECT_TRUE(logs.contains("para 更新"));
    // The leading space belongs to the logged text.
    EXPECT_TRUE(logs.contains(" tempStr 取消"));
    EXPECT_TRUE(logs.contains(" tempStr 更新"));
}

// Three buttons are stacked from the bottom up with a line of 1 between them, index 0 being the
// lowest.
TEST_F(TipsLayerTest, ThreeButtonsEachReportTheirOwnIndex) {
    engine::Scene* scene = runScene();
    Choices choices;
    for (int button = 0; button < 3; ++button) {
        TipsLayer* tips = TipsLayer::create();
        tips->setDelegate(&choices);
        tips->showTips("提示", "消息", "一", "二", "三", nullptr);
        scene->addChild(tips, 10, 5);
        const TipsLayer::Metrics& m = tips->getMetrics();
        const float L = 1.f;
        // Going from one button to three makes the panel higher by one band and one line, not two.
        EXPECT_NEAR(tips->getPanel()->getContentSize().height, m.panelHeight + (m.buttonBandHeight + L), 0.01f);
        // Row i starts at i * (band + 1) and half a band more is its middle; button 2 is thus hit
        // at 2 * (band + 1) + band / 2.
        tap(inPanel(tips, m.panelWidth * 0.5f, static_cast<float>(button) * (m.buttonBandHeight + L) + m.buttonBandHeight * 0.5f));
    }
    EXPECT_EQ(choices.calls, (std::vector<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}}));
}

// A broken package without the panel picture: the dialog keeps its texts and
// its button on a plain panel, so the player can still close it.
TEST_F(TipsLayerTest, WithoutThePanelPictureTheDialogCanStillBeClosed) {
    engine::FileUtils::getInstance()->setSearchPaths({"res/NoSuchFolder"});
    // If the picture were still found, the rest of the test would pass without proving anything.
    ASSERT_TRUE(engine::FileUtils::getInstance()->fullPathForFilename("bg_course_ipad.png").empty());
    engine::LogCapture logs;
    engine::Scene* scene = runScene();
    Choices choices;
    TipsLayer* tips = TipsLayer::create();
    tips->setDelegate(&choices);
    tips->showTips("提示", "设备不支持蓝牙4.0", "确定", nullptr);
    scene->addChild(tips, 4000, 4000);
    EXPECT_TRUE(logs.containsPart("\"bg_course_ipad.png\" is missing"));

    ASSERT_NE(tips->getPanel(), nullptr);
    // The same size as with the picture, so a missing file must not change the layout that the
    // taps below depend on.
    EXPECT_NEAR(tips->getPanel()->getContentSize().width, 313.f, 0.01f);
    EXPECT_NEAR(tips->getPanel()->getContentSize().height, 210.f, 0.01f);
    std::vector<std::string> texts;
    collectLabels(tips->getPanel(), texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"提示", "设备不支持蓝牙4.0", "确定"}));
    // A white backdrop under the texts, the size of the panel.
    const engine::Node* backdrop = dynamic_cast<engine::LayerColor*>(tips->getPanel()->getChildren().front());
    // The backdrop is the panel's first child and so is drawn before the texts, which would be
    // hidden if it came later.
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->getContentSize().equals(tips->getPanel()->getContentSize()));

    const TipsLayer::Metrics& m = tips->getMetrics();
    tap(Vec2(20, 20));
    EXPECT_EQ(touchesBeneath, 0) << "still modal";
    tap(inPanel(tips, m.panelWidth * 0.5f, m.buttonBandHeight * 0.5f));
    EXPECT_EQ(choices.calls, (std::vector<std::pair<int, int>>{{0, 4000}}));
    EXPECT_EQ(scene->getChildByTag(4000), nullptr);
    tap(Vec2(20, 20));
    // With the dialog gone the same tap gets through, so the earlier zero came from the dialog and
    // not from a deaf listener.
    EXPECT_EQ(touchesBeneath, 1);
}

// With nullptr straight after the message there are no buttons, and showTips makes a short notice
// that has no panel, blocks no touches and removes itself.
TEST_F(TipsLayerTest, WithoutButtonsTheTitleIsAToastForFourSeconds) {
    engine::Scene* scene = runScene();
    Choices choices;
    TipsLayer* toast = TipsLayer::create();
    toast->setDelegate(&choices);
    toast->showTips("已连接", "not shown", nullptr);
    scene->addChild(toast, 4000, 4000);
    EXPECT_EQ(toast->getPanel(), nullptr);
    std::vector<std::string> texts;
    collectLabels(toast, texts);
    EXPECT_EQ(texts, std::vector<std::string>{"已连接"}) << "the title alone, not the message";
    tap(Vec2(384, 512));
    EXPECT_EQ(touchesBeneath, 1);
    // 239 frames of 1/60 second are about 3.98 seconds, just short of the four; the single frame
    // after the check completes them.
    for (int i = 0; i < 239; ++i) director->mainLoop(1.0 / 60.0);
    EXPECT_EQ(scene->getChildByTag(4000), toast);
    director->mainLoop(1.0 / 60.0);
    EXPECT_EQ(scene->getChildByTag(4000), nullptr);
    // Running out of time is not a choice, so the delegate hears nothing.
    EXPECT_TRUE(choices.calls.empty());
}

// --- back key and wheel ------------------------------------------------------------

TEST_F(TipsLayerTest, BackIsTheCancelButtonAndADialogWithoutOneStaysAndTakesTheKey) {
    engine::Scene* scene = runScene();
    int keysBeneath = 0;
    auto* beneath = engine::EventListenerKeyboard::create();
    beneath->onKeyReleased = [&keysBeneath](engine::EventKeyboard::KeyCode, engine::Event*) { ++keysBeneath; };
    // This listener hangs on the scene, below the dialogs, and counts the keys they let pass.
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(beneath, scene);
    Choices choices;
    // Only the release of the key is sent, so the dialog has to act on that and not on the press.
    auto back = [this] { director->getOpenGLView()->handleKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK); };

    struct Case {
        const char* what;
        std::vector<std::string> buttons;
        int cancel;    // TipsLayer::kDefaultCancel: not set
        int reported;  // the index reported, -1 none (the dialog stays)
    };
    // The key answers for the player only when the answer is clear: a lone button, or one named as
    // cancel. In the other cases the dialog stays but still uses up the key. kNoCancel takes even
    // the lone button out of reach.
    const Case cases[] = {
        {"one button: that button", {"确定"}, TipsLayer::kDefaultCancel, 0},
        {"two buttons, the cancel one given", {"以后再说", "立即更新"}, 0, 0},
        {"two buttons, no cancel given", {"以后再说", "立即更新"}, TipsLayer::kDefaultCancel, -1},
        {"a dialog that must be answered", {"立即更新"}, TipsLayer::kNoCancel, -1},
    };
    for (const Case& c : cases) {
        choices.calls.clear();
        TipsLayer* tips = TipsLayer::create();
        tips->setDelegate(&choices);
        // Set before the dialog is shown, and left untouched for the default so that the row tests
        // what happens without the call.
        if (c.cancel != TipsLayer::kDefaultCancel) tips->setCancelButton(c.cancel);
        tips->showTipsWithButtons("提示", "内容", c.buttons);
        scene->addChild(tips, 4000, 4000);
        back();
        if (c.reported >= 0) {
            // Stops the test if nothing was reported, since the next line reads the first entry.
            ASSERT_EQ(choices.calls.size(), 1u) << c.what;
            EXPECT_EQ(choices.calls[0], std::make_pair(c.reported, 4000)) << c.what;
            EXPECT_EQ(scene->getChildByTag(4000), nullptr) << c.what;
        } else {
            EXPECT_TRUE(choices.calls.empty()) << c.what;
            EXPECT_EQ(scene->getChildByTag(4000), tips) << c.what;
            // A dialog left standing would still be there in the next round, with the same tag,
            // and could take the key meant for the new one.
            scene->removeChildByTag(4000, true);
        }
        // The counter is not reset between rounds, so it must stay at 0 throughout.
        EXPECT_EQ(keysBeneath, 0) << c.what << ": nothing beneath a dialog gets the key";
    }
    // A toast lets the key pass.
    TipsLayer* toast = TipsLayer::create();
    // The message may be null for a toast, which shows the title alone.
    toast->showTips("已复制", nullptr, nullptr);
    scene->addChild(toast);
    back();
    EXPECT_EQ(keysBeneath, 1);
}

TEST_F(TipsLayerTest, TheWheelScrollsALongMessageAndStopsAtTheDialog) {
    engine::Scene* scene = runScene();
    std::string many;
    // Sixty lines go past the panel's height limit, so the message cannot fit and has something to
    // scroll.
    for (int i = 0; i < 60; ++i) many += "很长的提示\n";
    TipsLayer* tips = TipsLayer::create();
    tips->showTips("提示", many.c_str(), "确定", nullptr);
    scene->addChild(tips);
    engine::ScrollView* message = nullptr;
    // The message view has no getter, so it is picked out of the panel's children by its type.
    for (engine::Node* child : tips->getPanel()->getChildren())
        if (auto* view = dynamic_cast<engine::ScrollView*>(child)) message = view;
    ASSERT_NE(message, nullptr);
    const float first = message->getContentOffset().y;
    // The content hangs from its lower left corner, so the smallest offset shows the top of the
    // text, and moving towards the end raises the offset.
    ASSERT_EQ(first, message->minContainerOffset().y) << "the first line shows";

    int scrollsBeneath = 0;
    auto* beneath = engine::EventListenerMouse::create();
    beneath->onMouseScroll = [&scrollsBeneath](engine::EventMouse*) { ++scrollsBeneath; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(beneath, scene);
    // The wheel event needs a window position over the message, so the middle of the visible part
    // goes through world coordinates first.
    const Vec2 middle = message->convertToWorldSpace(Vec2(message->getViewSize().width / 2, message->getViewSize().height / 2));
    const Vec2 window = director->convertToUI(middle);
    director->getOpenGLView()->handleMouseScroll(window.x, window.y, 0.f, -2.f);
    // One second of frames gives a gliding scroll time to move; the offset must then have grown
    // without passing the maximum.
    for (int i = 0; i < 60; ++i) director->mainLoop(1.0 / 60.0);
    EXPECT_GT(message->getContentOffset().y, first) << "later lines come up";
    EXPECT_LE(message->getContentOffset().y, message->maxContainerOffset().y);
    // Off the message there is nothing to scroll, yet the dialog still has to keep the event from
    // the listener beneath.
    director->getOpenGLView()->handleMouseScroll(10.f, 10.f, 0.f, -2.f);  // outside the message
    EXPECT_EQ(scrollsBeneath, 0) << "nothing beneath the dialog scrolls";
}

}  // namespace
