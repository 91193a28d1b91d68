// Table views: rows filled from the top, cells reused while scrolling, the
// content offset set with and without animation, touches that highlight and
// pick a row, and the scroll calls the home list closes its popup on.
#include "engine/scene/TableView.h"

#include <gtest/gtest.h>

#include <vector>

#include "WidgetFixture.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerMouse.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;
using enginetest::WidgetFixture;

// The home list's shape: 39 rows, the first 173 high, the others 149.
class SongList : public TableViewDataSource, public TableViewDelegate {
public:
    ssize_t rows = 39;
    int cellsMade = 0;
    int cellsReused = 0;
    int scrolls = 0;
    std::vector<std::string> events;

    Size tableCellSizeForIndex(TableView*, ssize_t idx) override { return Size(768, idx == 0 ? 173 : 149); }
    ssize_t numberOfCellsInTableView(TableView*) override { return rows; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            ++cellsReused;
            cell->removeAllChildren();
        } else {
            cell = TableViewCell::create();
            ++cellsMade;
        }
        Node* content = Node::create();
        content->setName("row " + std::to_string(idx));
        cell->addChild(content, 1, 1);
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { events.push_back("touched " + idx(cell)); }
    void tableCellHighlight(TableView*, TableViewCell* cell) override { events.push_back("highlight " + idx(cell)); }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override {
        events.push_back("unhighlight " + idx(cell));
    }
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }

private:
    static std::string idx(TableViewCell* cell) { return std::to_string(cell->getIdx()); }
};

class TableViewTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        scene = runScene();
    }
    // A 768 × 700 list whose bottom-left corner is at (0, 100).
    TableView* makeTable() {
        TableView* table = TableView::create(&list, Size(768, 700));
        table->setDelegate(&list);
        table->setPosition(0, 100);
        table->reloadData();
        scene->addChild(table, 10);
        return table;
    }
    // The world y of a cell's top edge.
    float topOf(TableViewCell* cell) { return cell->convertToWorldSpace(Vec2(0, cell == nullptr ? 0 : cellHeight(cell))).y; }
    float cellHeight(TableViewCell* cell) { return cell->getIdx() == 0 ? 173.f : 149.f; }

    Scene* scene = nullptr;
    SongList list;
};

TEST_F(TableViewTest, RowsFillFromTheTopOfTheView) {
    TableView* table = makeTable();
    const float contentHeight = 173 + 38 * 149;
    EXPECT_EQ(table->getContentSize(), Size(768, contentHeight));
    EXPECT_EQ(table->getViewSize(), Size(768, 700));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 700 - contentHeight));
    EXPECT_EQ(table->getContentOffset(), table->minContainerOffset());

    TableViewCell* first = table->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(topOf(first), 800.f) << "the first row at the top edge of the view";
    TableViewCell* second = table->cellAtIndex(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(topOf(second), 800.f - 173);
    // 700 points show rows 0 to 4 (173 + 4 × 149 = 769 reaches below the view).
    EXPECT_NE(table->cellAtIndex(4), nullptr);
    EXPECT_EQ(table->cellAtIndex(5), nullptr);
    EXPECT_EQ(table->cellAtIndex(38), nullptr);
    EXPECT_EQ(table->getCellsInView().size(), 5u);
    ASSERT_NE(first->getChildByTag(1), nullptr);
    EXPECT_EQ(first->getChildByTag(1)->getName(), "row 0") << "the cell holds what the data source made for its row";

    // A list shorter than the view rests at its top too.
    list.rows = 2;
    table->reloadData();
    EXPECT_EQ(topOf(table->cellAtIndex(0)), 800.f);
    EXPECT_EQ(table->minContainerOffset(), table->maxContainerOffset());
}

TEST_F(TableViewTest, CellsScrolledOutOfViewAreReused) {
    TableView* table = makeTable();
    const float minY = table->minContainerOffset().y;
    EXPECT_EQ(list.cellsMade, 5);
    // Scroll through the whole list, 50 points at a time, down to the last row.
    for (float y = minY; y <= 0.f; y += 50.f) {
        table->setContentOffset(Vec2(0, y));
        for (TableViewCell* cell : table->getCellsInView()) {
            EXPECT_TRUE(table->isNodeVisible(cell)) << "row " << cell->getIdx() << " at offset " << y;
            EXPECT_EQ(cell->getPosition(), table->offsetFromIndex(cell->getIdx()));
        }
    }
    table->setContentOffset(Vec2(0, 0));
    EXPECT_LE(list.cellsMade, 7) << "never more cells than fit the view, plus one cut at each edge";
    EXPECT_GT(list.cellsReused, 30);
    EXPECT_NE(table->cellAtIndex(38), nullptr) << "offset 0 shows the end of the list";
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(table->cellAtIndex(30), nullptr);
    EXPECT_EQ(topOf(table->cellAtIndex(38)), 100.f + 149);

    // updateCellAtIndex asks the data source again for a row in view only.
    const int asked = list.cellsMade + list.cellsReused;
    table->updateCellAtIndex(37);
    table->updateCellAtIndex(3);
    EXPECT_EQ(list.cellsMade + list.cellsReused, asked + 1);
    EXPECT_EQ(table->cellAtIndex(37)->getIdx(), 37);
}

TEST_F(TableViewTest, OffsetIsSetAtOnceOrAnimatedAndEveryChangeIsReported) {
    TableView* table = makeTable();
    list.scrolls = 0;
    // The home scene restores a saved list position this way.
    table->setContentOffset(Vec2(0, -2000));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -2000));
    EXPECT_EQ(list.scrolls, 1);
    const ssize_t shown = table->indexFromOffset(table->getContainer()->convertToNodeSpace(Vec2(10, 799)));
    EXPECT_NE(table->cellAtIndex(shown), nullptr);

    list.scrolls = 0;
    table->setContentOffset(Vec2(0, -1000), true);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -2000)) << "an animated move starts with the next frame";
    frames(4);
    const float midway = table->getContentOffset().y;
    EXPECT_GT(midway, -2000.f);
    EXPECT_LT(midway, -1000.f);
    frames(6);  // 0.15 s at 1/60 s is nine frames
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -1000));
    EXPECT_EQ(list.scrolls, 9);
    frames(3);
    EXPECT_EQ(list.scrolls, 9) << "an idle list reports nothing";
}

TEST_F(TableViewTest, TapHighlightsAndPicksTheRowUnderTheFinger) {
    makeTable();
    touchDown(300, 800 - 173 - 10);  // inside row 1
    EXPECT_EQ(list.events, (std::vector<std::string>{"highlight 1"}));
    touchMove(303, 800 - 173 - 12);  // a tremble under the drag threshold
    touchUp(303, 800 - 173 - 12);
    EXPECT_EQ(list.events, (std::vector<std::string>{"highlight 1", "unhighlight 1", "touched 1"}));

    // Touches outside the view are not the list's.
    list.events.clear();
    tap(300, 50);
    EXPECT_TRUE(list.events.empty());
}

TEST_F(TableViewTest, DraggingScrollsAndUnhighlightsWithoutPicking) {
    TableView* table = makeTable();
    const float start = table->getContentOffset().y;
    list.scrolls = 0;
    touchDown(300, 300);
    EXPECT_EQ(list.events.size(), 1u);
    touchMove(300, 310);  // past the threshold: dragging starts, the finger's position is the new start
    EXPECT_TRUE(table->isTouchMoved());
    EXPECT_EQ(list.events.back().rfind("unhighlight", 0), 0u);
    for (int i = 1; i <= 10; ++i) touchMove(300, 310 + 20.f * i);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, start + 200);
    touchUp(300, 510);
    EXPECT_EQ(list.events.size(), 2u) << "no touched call after a drag";
    EXPECT_EQ(list.scrolls, 10) << "one call per drag step that moved the list";

    // It glides on and slows down, the same way on every run.
    frames(1);
    const float glided = table->getContentOffset().y;
    EXPECT_GT(glided, start + 200);
    frames(300);
    EXPECT_FALSE(table->isScrolling());
    const float rest = table->getContentOffset().y;
    EXPECT_LE(rest, 0.f);
    EXPECT_GE(rest, table->minContainerOffset().y);
}

TEST_F(TableViewTest, GlideAndBounceReplayExactlyUnderAFixedStep) {
    auto run = [this](std::vector<float>& offsets) {
        SongList source;
        TableView* table = TableView::create(&source, Size(768, 700));
        table->setPosition(0, 100);
        table->reloadData();
        scene->addChild(table);
        // Pull the top of the list down past its bound, then let go.
        touchDown(300, 700);
        for (int i = 1; i <= 8; ++i) touchMove(300, 700 - 15.f * i);
        touchUp(300, 580);
        for (int i = 0; i < 60; ++i) {
            frames(1);
            offsets.push_back(table->getContentOffset().y);
        }
        EXPECT_EQ(table->getContentOffset(), table->minContainerOffset()) << "sprung back to the top";
        table->removeFromParent();
    };
    std::vector<float> first, second;
    run(first);
    run(second);
    EXPECT_EQ(first, second);
}

TEST_F(TableViewTest, ReloadKeepsTheOffsetInsideTheNewBounds) {
    TableView* table = makeTable();
    table->setContentOffset(Vec2(0, -300));
    list.rows = 10;
    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -300)) << "still inside: kept";
    table->setContentOffset(Vec2(0, -3000));
    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 700.f - (173 + 9 * 149))) << "clamped to the top of the list";
    EXPECT_NE(table->cellAtIndex(0), nullptr);
    list.rows = 0;
    table->reloadData();
    EXPECT_TRUE(table->getCellsInView().empty());
    EXPECT_NE(table->dequeueCell(), nullptr) << "the cells wait in the queue";
}

// --- the mouse wheel and a touchpad's scroll --------------------------------------

class TableViewWheelTest : public TableViewTest {
protected:
    // A scroll at design point (x, y), in wheel steps (up is positive).
    void wheel(float x, float y, float steps) { view->handleMouseScroll(x, 1024.f - y, 0.f, steps); }
};

TEST_F(TableViewWheelTest, WheelScrollsTheListWithItsGlideAndWithinItsLimits) {
    TableView* table = makeTable();
    const float top = table->minContainerOffset().y;
    const float bottom = table->maxContainerOffset().y;

    // One notch down: a step at once, then a glide that slows and stops.
    wheel(400, 400, -1.f);
    const float afterStep = table->getContentOffset().y;
    EXPECT_FLOAT_EQ(afterStep, top + ScrollView::kWheelStep);
    EXPECT_TRUE(table->isScrolling());
    frames(5);
    const float gliding = table->getContentOffset().y;
    EXPECT_GT(gliding, afterStep) << "the glide goes on in the wheel's direction";
    frames(120);
    EXPECT_FALSE(table->isScrolling());
    const float rested = table->getContentOffset().y;
    EXPECT_GT(rested, gliding);
    EXPECT_LT(rested - top, 3 * ScrollView::kWheelStep) << "one notch moves about a row, not a page";
    EXPECT_NE(table->cellAtIndex(1), nullptr) << "the cells follow the offset";

    // Up at the top of the list: nothing moves past the limit, not even a bounce.
    table->setContentOffset(Vec2(0, top));
    wheel(400, 400, 3.f);
    for (int i = 0; i < 60; ++i) {
        frames(1);
        EXPECT_GE(table->getContentOffset().y, top);
    }
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top);

    // A fast spin down stops at the end of the list.
    for (int i = 0; i < 200; ++i) wheel(400, 400, -2.f);
    frames(120);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, bottom);
    EXPECT_NE(table->cellAtIndex(38), nullptr);

    // A touchpad's small precise steps move by their share.
    table->setContentOffset(Vec2(0, top + 500));
    wheel(400, 400, 0.25f);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top + 500 - 0.25f * ScrollView::kWheelStep);
}

TEST_F(TableViewWheelTest, WheelOutsideTheViewOrUnderACoverLeavesTheListAlone) {
    TableView* table = makeTable();
    const float top = table->minContainerOffset().y;
    wheel(400, 50, -1.f);  // below the view (it starts at y 100)
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top);

    // A node in front that takes scrolls (a dialog) keeps them from the list.
    Node* cover = Node::create();
    scene->addChild(cover, 20);
    auto* swallow = EventListenerMouse::create();
    int taken = 0;
    swallow->onMouseScroll = [&taken](EventMouse* event) {
        ++taken;
        event->stopPropagation();
    };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, cover);
    wheel(400, 400, -1.f);
    EXPECT_EQ(taken, 1);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top);

    cover->removeFromParent();
    table->setWheelEnabled(false);
    wheel(400, 400, -1.f);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top);
}

TEST_F(TableViewWheelTest, PagesTopAndBottomMoveTheListInItsBounds) {
    TableView* table = makeTable();
    const float top = table->minContainerOffset().y;
    table->scrollByPages(1.f);
    frames(30);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top + 700);
    table->scrollByPages(-5.f);
    frames(30);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top) << "a page up near the top stops at the top";
    table->scrollToBottom();
    frames(30);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, table->maxContainerOffset().y);
    table->scrollToTop();
    frames(30);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top);
}

}  // namespace
