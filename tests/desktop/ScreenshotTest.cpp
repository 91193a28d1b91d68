// `viduv-showcase --screenshot` (tools/showcase) on a private X display: the showcase's pixels where its
// layout puts them (compared with the source pictures at 768 × 1024, where a
// design point is a pixel), and the same scene at other window shapes
// landing at the same places relative to the visible area.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "DesktopTestSupport.h"
#include "tools/showcase/PortraitScreenModel.h"
#include "tools/showcase/ShowcaseLayout.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Texture2D.h"
#include "engine/scene/Label.h"

namespace {

using desktop_test::Picture;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
namespace sc = desktop::showcase;

// Borrowed from DisplayEnvironment, which owns the display. It is null before the environment's
// SetUp and after its TearDown, so shotAt tests it before use.
desktop_test::VirtualDisplay* gDisplay = nullptr;

// Keeps one X display up for the whole test program instead of one per test. The screenshots are
// cached across tests, so the display has to outlive any single fixture.
class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        display_ = std::make_unique<desktop_test::VirtualDisplay>();
        gDisplay = display_.get();
    }
    void TearDown() override {
        // The borrowed pointer is cleared before the display goes, so it never points at a
        // destroyed one.
        gDisplay = nullptr;
        display_.reset();
    }

private:
    std::unique_ptr<desktop_test::VirtualDisplay> display_;
};

// A screenshot of the showcase at one window size, with the screen model the
// program used, to find design rectangles in it.
struct Shot {
    int width = 0, height = 0;
    Picture picture;
    engine::GLView* model = nullptr;  // retained
    // What the showcase printed, or the reason there was no display to run it on. The tests show
    // it when the picture is not valid.
    std::string output;

    // Gives back the reference taken in shotAt. A copied Shot would release the model a second
    // time, so shots stay in their unique_ptr and are handed out by reference.
    ~Shot() {
        if (model) model->release();
    }

    // The window-pixel rectangle (top-left origin) of an item's footprint.
    struct Box {
        double x, y, w, h;
    };
    // Design y grows upwards and window y downwards, so the window's top-left corner is the
    // footprint's (minX, maxY). The result may be fractional: at 1080 x 1920 the scale is 1080 /
    // 768 = 1.40625, and a sprite 169 points wide covers about 237.7 pixels. Callers round it or
    // inset it.
    Box box(const sc::Item& item) const {
        const Rect r = sc::footprint(item, model->getVisibleOrigin(), model->getVisibleSize());
        const Vec2 topLeft = model->convertToWindow(Vec2(r.getMinX(), r.getMaxY()));
        return Box{topLeft.x, topLeft.y, r.size.width * model->getScaleX(), r.size.height * model->getScaleY()};
    }
};

// One screenshot per size for the whole program.
const Shot& shotAt(int width, int height) {
    // Keyed by window size, so the showcase is started once per size however many tests look at
    // it. A failed run is cached as well: later tests report the same output and do not try again.
    static std::map<std::pair<int, int>, std::unique_ptr<Shot>> shots;
    // A new key starts as a null pointer, which marks a size not yet taken. The Shot lives on the
    // heap, so a reference returned earlier stays good when another size is added; the
    // window-shape tests hold two at once.
    auto& slot = shots[{width, height}];
    if (slot) return *slot;
    slot = std::make_unique<Shot>();
    Shot& shot = *slot;
    shot.width = width;
    shot.height = height;
    shot.model = engine::GLView::createWithFrameSize("model", Size(static_cast<float>(width), static_cast<float>(height)));
    // The retain must come before the drain below, which would otherwise free the newly created
    // view.
    shot.model->retain();
    engine::AutoreleasePool::getInstance()->drain();
    desktop::applyPortraitScreenModel(shot.model);
    // Without a display the shot keeps an invalid picture and the reason. Callers must check
    // picture.valid() before they read pixels.
    if (!gDisplay || !gDisplay->ok()) {
        shot.output = gDisplay ? gDisplay->error() : "no display";
        return shot;
    }
    const std::string file = desktop_test::scratchPath("showcase-" + std::to_string(width) + "x" +
                                                       std::to_string(height) + ".png");
    const desktop_test::ProgramRun run = desktop_test::runProgram(
        desktop_test::showcasePath(),
        {"--screenshot", file, "--size", std::to_string(width) + "x" + std::to_string(height)});
    shot.output = run.output;
    // Loaded only after a successful run, so a picture left at this path by an earlier run cannot
    // pass for this one.
    if (run.exitCode == 0) shot.picture.load(file);
    return shot;
}

// Differences between the screenshot and expected colours over a window
// rectangle of whole pixels.
struct Comparison {
    long pixels = 0;
    long bad = 0;  // off by more than the tolerance
    // The average of colorDistance over the pixels compared, good and bad alike; worst is the
    // largest single one.
    double meanError = 0;
    int worst = 0;
};

// The expected colour is asked for by offset from the rectangle's top-left corner, not by window
// position, so a lambda can index its source picture directly. The tolerance is inclusive: with 8,
// a distance of 8 passes and 9 counts as bad.
Comparison compare(const Picture& shot, int x0, int y0, int w, int h,
                   const std::function<Color4B(int dx, int dy)>& expected, int tolerance = 8) {
    Comparison c;
    double sum = 0;
    for (int dy = 0; dy < h; ++dy) {
        for (int dx = 0; dx < w; ++dx) {
            const int e = desktop_test::colorDistance(shot.at(x0 + dx, y0 + dy), expected(dx, dy));
            sum += e;
            c.worst = std::max(c.worst, e);
            if (e > tolerance) ++c.bad;
            ++c.pixels;
        }
    }
    // An empty rectangle gets a mean of 0 instead of a division by zero; expectFaithful turns it
    // down by its pixel count.
    c.meanError = c.pixels ? sum / static_cast<double>(c.pixels) : 0;
    return c;
}

// Faithful to the picture: on average within 1.5 per channel, and no more
// than 0.2% of the pixels off by more than 8 (edges of filtered pictures).
void expectFaithful(const Comparison& c, const char* what) {
    // An empty comparison has no error and no bad pixels, so it would pass the two checks below.
    EXPECT_GT(c.pixels, 0) << what;
    EXPECT_LE(c.meanError, 1.5) << what << ": worst " << c.worst << ", " << c.bad << " bad pixels";
    // Integer division: a 169 x 164 sprite has 27716 pixels and may have 55 bad ones, while a
    // rectangle of fewer than 500 pixels may have none.
    EXPECT_LE(c.bad, c.pixels / 500) << what << ": worst " << c.worst << ", mean " << c.meanError;
}

// A picture that does not load fails the test but does not stop it, because a fatal assertion
// cannot be used in a function that returns a value.
Picture asset(const std::string& relative) {
    Picture p;
    EXPECT_TRUE(p.load(desktop_test::assetPath(relative))) << relative;
    return p;
}

// The backdrop of the scene: translucent source pixels are blended over it to get the expected
// colour, and empty areas must show it.
const engine::Color3B kBg = sc::kBackground;

class ShowcaseAt768x1024 : public ::testing::Test {
protected:
    void SetUp() override {
        shot_ = &shotAt(768, 1024);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests below can
        // read pixels without checking the picture again.
        ASSERT_TRUE(shot_->picture.valid()) << shot_->output;
        ASSERT_EQ(shot_->picture.width, 768);
        ASSERT_EQ(shot_->picture.height, 1024);
    }
    // At this size a design point is a pixel: whole-pixel boxes.
    void boxOf(const sc::Item& item, int& x, int& y) const {
        // The box comes from float arithmetic and can land a hair off a whole pixel. Rounding
        // keeps 99.9999 at 100, where a plain cast would give 99 and shift the whole comparison by
        // one pixel.
        const Shot::Box b = shot_->box(item);
        x = static_cast<int>(std::lround(b.x));
        y = static_cast<int>(std::lround(b.y));
    }
    const Picture& pic() const { return shot_->picture; }

    // Points into shotAt's cache; the fixture does not own it.
    const Shot* shot_ = nullptr;
};

// Each expected picture is the source file blended over the background, read through the inverse
// of the sprite's transform: for every screen offset, the lambda names the source pixel that
// should appear there.
TEST_F(ShowcaseAt768x1024, SpritesShowTheirPicturesPlainFlippedRotatedAndFaded) {
    int x, y;
    const Picture mouse = asset("res/GameScene/character/pic_mouse_0.png");
    boxOf(sc::kPlainSprite, x, y);
    expectFaithful(compare(pic(), x, y, 169, 164, [&](int dx, int dy) { return desktop_test::over(mouse.at(dx, dy), kBg); }),
                   "plain sprite");
    // Its centre, the check a person makes first.
    EXPECT_LE(desktop_test::colorDistance(pic().at(x + 84, y + 82), desktop_test::over(mouse.at(84, 82), kBg)), 4);

    const Picture cat1 = asset("res/GameScene/character/pic_cat_1.png");
    boxOf(sc::kFlippedSprite, x, y);
    // Mirrored left to right: the picture is 169 wide, so screen column 0 shows source column 168
    // and column 168 shows source column 0.
    expectFaithful(compare(pic(), x, y, 169, 164,
                           [&](int dx, int dy) { return desktop_test::over(cat1.at(168 - dx, dy), kBg); }),
                   "flipped sprite");

    // Turned 90° clockwise: the picture's top row runs down the right edge.
    const Picture cat2 = asset("res/GameScene/character/pic_cat_2.png");
    boxOf(sc::kRotatedSprite, x, y);
    // Width and height change places. Screen (163, 0), the top-right corner, reads source (0, 0),
    // and (163, 168) reads source (168, 0), the end of the top row.
    expectFaithful(compare(pic(), x, y, 164, 169,
                           [&](int dx, int dy) { return desktop_test::over(cat2.at(dy, 163 - dx), kBg); }),
                   "rotated sprite");

    const Picture mouse1 = asset("res/GameScene/character/pic_mouse_1.png");
    // Opacity as a fraction, applied on top of the picture's own alpha. The sprite matches only if
    // its parent's opacity reaches it.
    const float opacity = sc::kFadedOpacity / 255.f;
    boxOf(sc::kFadedSprite, x, y);
    expectFaithful(compare(pic(), x, y, 169, 164,
                           [&](int dx, int dy) { return desktop_test::over(mouse1.at(dx, dy), kBg, opacity); }),
                   "sprite faded by its parent");
}

TEST_F(ShowcaseAt768x1024, AnAtlasFrameShowsItsRectangleOfTheAtlas) {
    const Picture atlas = asset("res/GameScene/result/highscore.png");
    int x, y;
    boxOf(sc::kAtlasFrame, x, y);
    // Frame "001.png" is {{1,1},{260,150}} of the atlas picture.
    expectFaithful(compare(pic(), x, y, 260, 150,
                           [&](int dx, int dy) { return desktop_test::over(atlas.at(1 + dx, 1 + dy), kBg); }),
                   "atlas frame");
}

// Walks the stencil's box and the margin around it, and sorts pixels by the ring picture's alpha:
// content must show where the ring is solid, background where it is clear and everywhere outside
// the box.
TEST_F(ShowcaseAt768x1024, NothingShowsOutsideTheClippingStencil) {
    const Picture ring = asset("res/GameScene/character/pic_mouse_light.png");
    int x, y;
    boxOf(sc::kClipStencil, x, y);
    const int margin = static_cast<int>(sc::kClipContentMargin);
    const Color4B content(sc::kClipContentColor, 255);
    const Color4B background(kBg, 255);
    // The threshold is a fraction, picture alpha a byte: 0.5, for example, would become 127.
    const int threshold = static_cast<int>(sc::kClipAlphaThreshold * 255.f);
    long inside = 0, outsideChecked = 0, clearChecked = 0;
    for (int dy = -margin; dy < 164 + margin; ++dy) {
        for (int dx = -margin; dx < 169 + margin; ++dx) {
            const Color4B seen = pic().at(x + dx, y + dy);
            const bool inStencilBox = dx >= 0 && dy >= 0 && dx < 169 && dy < 164;
            if (!inStencilBox) {
                // The clipped layer reaches here, but the stencil does not.
                ASSERT_LE(desktop_test::colorDistance(seen, background), 2) << "outside the stencil at " << dx << "," << dy;
                ++outsideChecked;
                continue;
            }
            const int alpha = ring.at(dx, dy).a;
            // Alphas from 1 to 8 above the threshold match neither branch. Pixels that close to
            // the limit may fall on either side of the mask, so they are left unchecked.
            if (alpha > threshold + 8) {
                EXPECT_LE(desktop_test::colorDistance(seen, content), 2) << "in the ring at " << dx << "," << dy;
                ++inside;
            } else if (alpha <= threshold) {
                // At or below the threshold: not in the mask, e.g. the clear middle.
                ASSERT_LE(desktop_test::colorDistance(seen, background), 2) << "clear part at " << dx << "," << dy;
                ++clearChecked;
            }
        }
    }
    // These counts prove that the loop really tested something; a blank ring picture, for one,
    // would never reach the first branch.
    EXPECT_GT(inside, 2000);
    EXPECT_GT(clearChecked, 10000);
    // Depends on the margin: 14 points give 197 x 192 - 169 x 164 = 10108 pixels, 13 only 9334. A
    // smaller kClipContentMargin therefore fails here.
    EXPECT_GT(outsideChecked, 10000);
}

TEST_F(ShowcaseAt768x1024, TheNineSliceKeepsItsCornersAndStretchesTheMiddle) {
    const Picture src = asset("res/MainScene/btn_cell_song_normal.png");
    int x, y;
    boxOf(sc::kNineSlice, x, y);
    // The source is 298 x 149 with its centre at x 149..151 and y 72..75, which leaves a right
    // inset of 146 and a bottom one of 73. The target keeps the height of 149, so only the width
    // stretches: 640 - 149 - 146 = 345 columns come from 3.
    const int W = 640, H = 149, left = 149, top = 72, right = 298 - 152, bottom = 149 - 76;
    // Makes the expected-colour function for a corner that starts at (sx0, sy0) in the source. The
    // two offsets are captured by value because they are parameters, gone once this call returns.
    auto from = [&](int sx0, int sy0) {
        return [&, sx0, sy0](int dx, int dy) { return desktop_test::over(src.at(sx0 + dx, sy0 + dy), kBg); };
    };
    expectFaithful(compare(pic(), x, y, left, top, from(0, 0)), "top-left corner");
    // Corners are anchored to their own edges: screen column 640 - 146 = 494 shows source column
    // 152, the first one right of the centre.
    expectFaithful(compare(pic(), x + W - right, y, right, top, from(298 - right, 0)), "top-right corner");
    expectFaithful(compare(pic(), x, y + H - bottom, left, bottom, from(0, 149 - bottom)), "bottom-left corner");
    expectFaithful(compare(pic(), x + W - right, y + H - bottom, right, bottom, from(298 - right, 149 - bottom)),
                   "bottom-right corner");
    // The middle column of the source (x 149..151) spread over the stretch,
    // row for row in the top band (left of the picture's 3-pixel centre).
    const int midX = x + left + (W - left - right) / 2;
    // Samples rows 4, 12 and so on to 60, keeping 4 pixels away from the band's edges, where
    // filtering may mix in neighbouring rows.
    for (int dy = 4; dy < top - 4; dy += 8)
        EXPECT_LE(desktop_test::colorDistance(pic().at(midX, y + dy), desktop_test::over(src.at(150, dy), kBg)), 6)
            << "stretched row " << dy;
}

TEST_F(ShowcaseAt768x1024, TheLabelsInkStaysInsideItsBoxAsTheEngineMeasuredIt) {
    // The same label the showcase builds, rasterised here with the engine's
    // own text code: the screen shows exactly that picture.
    engine::FileUtils::getInstance()->setResourceRoot(desktop_test::assetPath(""));
    // The label is not retained here, so it and the pixel data read below last only until the pool
    // is drained at the end of the test.
    engine::Label* label = engine::Label::createWithSystemFont(
        sc::kLabelText, sc::kLabelFont, sc::kLabelFontSize, Size(sc::kLabel.width, sc::kLabel.height),
        engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    engine::Texture2D* text = label->getTexture();
    ASSERT_NE(text, nullptr);
    // The size must match the box exactly, because the pixel index below takes the texture's width
    // as the row length and the comparison covers the whole box.
    ASSERT_EQ(text->getPixelsWide(), static_cast<int>(sc::kLabel.width));
    ASSERT_EQ(text->getPixelsHigh(), static_cast<int>(sc::kLabel.height));
    const std::vector<unsigned char>& px = text->getPixels();
    int x, y;
    boxOf(sc::kLabel, x, y);
    const int w = text->getPixelsWide(), h = text->getPixelsHigh();
    expectFaithful(compare(pic(), x, y, w, h,
                           [&](int dx, int dy) {
                               // Four bytes per pixel, row after row from the top. The cast makes
                               // the whole index size_t arithmetic.
                               const unsigned char* p = px.data() + (static_cast<std::size_t>(dy) * w + dx) * 4;
                               return desktop_test::over(Color4B(p[0], p[1], p[2], p[3]), kBg);
                           }),
                   "label");
    // Counts pixels clearly different from the background. The comparison above would also pass if
    // both pictures were blank; this count would not.
    long ink = 0;
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) ink += desktop_test::colorDistance(pic().at(x + dx, y + dy), Color4B(kBg, 255)) > 60;
    EXPECT_GT(ink, 1500) << "the label drew next to nothing";
    // A band of 12 pixels around the box holds no ink at all.
    const Color4B background(kBg, 255);
    for (int dy = -12; dy < h + 12; ++dy)
        for (int dx = -12; dx < w + 12; ++dx) {
            if (dx >= 0 && dy >= 0 && dx < w && dy < h) continue;
            ASSERT_LE(desktop_test::colorDistance(pic().at(x + dx, y + dy), background), 2) << dx << "," << dy;
        }
    engine::AutoreleasePool::getInstance()->drain();
}

TEST_F(ShowcaseAt768x1024, TheCharacterAtlasLabelShowsOneCellPerCharacter) {
    const Picture atlas = asset("res/GameScene/ui/pic_number_0.png");
    int x, y;
    boxOf(sc::kAtlasLabel, x, y);
    const std::string text = sc::kAtlasLabelText;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character's cell is its distance from the first character of the atlas: if that were
        // '0', '7' would be cell 7 and start at 7 cell widths. Only x moves, so the characters
        // used must lie in the atlas's top row.
        const int cell = text[i] - sc::kAtlasFirstChar;
        const int cx = cell * sc::kAtlasCellWidth;
        expectFaithful(compare(pic(), x + static_cast<int>(i) * sc::kAtlasCellWidth, y, sc::kAtlasCellWidth,
                               sc::kAtlasCellHeight,
                               [&](int dx, int dy) { return desktop_test::over(atlas.at(cx + dx, dy), kBg); }),
                       (std::string("character '") + text[i] + "'").c_str());
    }
}

TEST_F(ShowcaseAt768x1024, LayersParticlesAndTheMenuToggleAreDrawn) {
    int x, y;
    boxOf(sc::kColorLayer, x, y);
    const Color4B green(sc::kColorLayerColor, 255);
    // A flat colour has no filtered edges inside its box, so the tolerance is 1 and not a single
    // pixel may exceed it.
    const Comparison layer = compare(pic(), x, y, 100, 100, [&](int, int) { return green; }, 1);
    EXPECT_EQ(layer.bad, 0) << "worst " << layer.worst;
    const Color4B background(kBg, 255);
    // Steps of 9 run from 0 to 99, so both ends of each side are probed. The pixels just outside
    // must equal the background exactly, which catches a layer that is one pixel too large or
    // shifted.
    for (int d = 0; d < 100; d += 9) {
        EXPECT_EQ(pic().at(x - 1, y + d), background);
        EXPECT_EQ(pic().at(x + 100, y + d), background);
        EXPECT_EQ(pic().at(x + d, y - 1), background);
        EXPECT_EQ(pic().at(x + d, y + 100), background);
    }

    boxOf(sc::kParticles, x, y);
    // The stars are not compared with a picture; it is enough that more than 200 of the 25600
    // pixels stand out from the background.
    long lit = 0;
    for (int dy = 0; dy < 160; ++dy)
        for (int dx = 0; dx < 160; ++dx) lit += desktop_test::colorDistance(pic().at(x + dx, y + dy), background) > 60;
    EXPECT_GT(lit, 200) << "no stars of the running particle system";

    const Picture button = asset("res/GameScene/ui/btn_play_discon.png");
    boxOf(sc::kToggle, x, y);
    expectFaithful(compare(pic(), x, y, 168, 64, [&](int dx, int dy) { return desktop_test::over(button.at(dx, dy), kBg); }),
                   "toggle, first state");
}

// --- other window shapes -----------------------------------------------------

// The mean colour of a window rectangle (inset by `inset` of its size).
Color4B meanColour(const Picture& p, const Shot::Box& b, double inset) {
    // Rounding inwards takes only pixels that lie wholly inside. With x 10.4, width 100 and inset
    // 0.02 the range is 12.4 to 108.4, so columns 13 to 107 are averaged.
    const int x0 = static_cast<int>(std::ceil(b.x + b.w * inset));
    const int y0 = static_cast<int>(std::ceil(b.y + b.h * inset));
    const int x1 = static_cast<int>(std::floor(b.x + b.w * (1 - inset)));
    const int y1 = static_cast<int>(std::floor(b.y + b.h * (1 - inset)));
    double r = 0, g = 0, bl = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Color4B c = p.at(x, y);
            r += c.r, g += c.g, bl += c.b, ++n;
        }
    // A rectangle too thin to hold a whole pixel gives a colour with alpha 0 instead of a division
    // by zero; real averages have alpha 255.
    if (n == 0) return Color4B(0, 0, 0, 0);
    return Color4B(static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n),
                   static_cast<std::uint8_t>(bl / n), 255);
}

TEST(PortraitScreenModel, VisibleAreaOfTheThreeFrameShapes) {
    struct Case {
        float fw, fh;
        Size visible;
        Vec2 origin;
    };
    // The numbers fit a 3:4 area that covers the window and is centred on it. For 1080 x 1920 the
    // scale is 1.40625 and the area 1024 x 1365.333; the window sees 768 of its width, so the
    // origin is (1024 - 768) / 2 = 128. For 2048 x 1536 the scale is 1.5 and the height 1820.444,
    // of which 1024 shows, hence 398.222.
    const Case cases[] = {
        {768, 1024, Size(768, 1024), Vec2(0, 0)},
        {1080, 1920, Size(768, 1365.333f), Vec2(128, 0)},
        {2048, 1536, Size(1365.333f, 1024), Vec2(0, 398.222f)},
    };
    for (const Case& c : cases) {
        engine::GLView* view = engine::GLView::createWithFrameSize("model", Size(c.fw, c.fh));
        desktop::applyPortraitScreenModel(view);
        EXPECT_TRUE(view->getVisibleSize().equals(c.visible, 0.01f)) << c.fw << "x" << c.fh;
        EXPECT_TRUE(view->getVisibleOrigin().equals(c.origin, 0.01f)) << c.fw << "x" << c.fh;
    }
    engine::AutoreleasePool::getInstance()->drain();
}

class ShowcaseShapes : public ::testing::TestWithParam<std::pair<int, int>> {};

// Pixels cannot be matched one to one across scales, so the test compares average colours over
// each node's footprint, as the screen model places it in each window.
TEST_P(ShowcaseShapes, EveryNodeLandsAtTheSameVisibleRelativePlace) {
    const Shot& reference = shotAt(768, 1024);
    const auto [w, h] = GetParam();
    const Shot& shot = shotAt(w, h);
    ASSERT_TRUE(reference.picture.valid()) << reference.output;
    ASSERT_TRUE(shot.picture.valid()) << shot.output;
    ASSERT_EQ(shot.picture.width, w);
    ASSERT_EQ(shot.picture.height, h);

    struct Probe {
        const char* name;
        sc::Item item;
    };
    const Probe probes[] = {
        {"plain sprite", sc::kPlainSprite},     {"flipped sprite", sc::kFlippedSprite},
        {"rotated sprite", sc::kRotatedSprite}, {"faded sprite", sc::kFadedSprite},
        {"atlas frame", sc::kAtlasFrame},       {"clipping node", sc::kClipStencil},
        {"nine-slice", sc::kNineSlice},         {"label", sc::kLabel},
        {"coloured layer", sc::kColorLayer},    {"toggle", sc::kToggle},
        {"atlas label", sc::kAtlasLabel},
    };
    const Color4B background(kBg, 255);
    for (const Probe& p : probes) {
        // The footprint's average colour, and the average of its middle band,
        // match the reference: the node is there, at its size.
        for (double inset : {0.02, 0.3}) {
            // An inset of 0.02 averages nearly the whole footprint, so a node that is missing,
            // moved or resized changes the result. An inset of 0.3 leaves the middle 40% each way,
            // which is compared apart from the edges.
            const Color4B want = meanColour(reference.picture, reference.box(p.item), inset);
            const Color4B got = meanColour(shot.picture, shot.box(p.item), inset);
            EXPECT_LE(desktop_test::colorDistance(want, got), 5)
                << p.name << " at " << w << "x" << h << ", inset " << inset << ": want " << int(want.r) << ","
                << int(want.g) << "," << int(want.b) << " got " << int(got.r) << "," << int(got.g) << ","
                << int(got.b);
        }
        // And it does not spill: a thin band just outside is background.
        Shot::Box b = shot.box(p.item);
        // Four design points in window pixels: 5.625 at 1080 x 1920 and 6 at 2048 x 1536. The same
        // width is left as a gap between the box and each band, so filtered edge pixels do not
        // count as spill.
        const double band = 4 * shot.model->getScaleX();
        const Shot::Box above{b.x, b.y - 2 * band, b.w, band};
        const Shot::Box below{b.x, b.y + b.h + band, b.w, band};
        EXPECT_LE(desktop_test::colorDistance(meanColour(shot.picture, above, 0), background), 3) << p.name << " above";
        EXPECT_LE(desktop_test::colorDistance(meanColour(shot.picture, below, 0), background), 3) << p.name << " below";
    }
}

// 768 x 1024 is not listed because it is the reference the others are compared with.
INSTANTIATE_TEST_SUITE_P(Windows, ShowcaseShapes,
                         ::testing::Values(std::make_pair(1080, 1920), std::make_pair(2048, 1536)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sizes are joined with an x, as in 1080x1920.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace

// The program has its own main because the display environment must be registered before the tests
// run. Googletest takes ownership of the environment and deletes it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment());
    return RUN_ALL_TESTS();
}
