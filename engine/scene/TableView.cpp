/*
 * Lays out rows from the data source's sizes and keeps cells only for those in view. reloadData
 * recycles the shown cells, sums the sizes into positions_, sets the container's length and ends
 * in layoutCells, which recycles cells outside the visible span and loads the rows that lack one.
 * Scrolling runs layoutCells again on the same positions_, so a changed count or size shows only
 * after another reload. cellsUsed_ must stay sorted by index, because lookups are binary searches.
 */
#include "engine/scene/TableView.h"

#include <algorithm>

#include "engine/event/Touch.h"

namespace engine {

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
    auto* table = new TableView();
    if (!table->initWithViewSize(viewSize, container)) {
        table->release();
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(dataSource);
    return table;
}

bool TableView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!ScrollView::initWithViewSize(viewSize, container)) return false;
    setDirection(Direction::VERTICAL);
    return true;
}

TableView::~TableView() {
    if (touchedCell_) touchedCell_->release();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    // Cell positions depend on the fill order, so rows already laid out are placed anew.
    if (cellCount_ > 0) reloadData();
}

float TableView::cellLength(ssize_t idx) const {
    return positions_[static_cast<size_t>(idx) + 1] - positions_[static_cast<size_t>(idx)];
}

// Lengths 50, 30 and 40 give positions_ 0, 50, 80, 120. Negative sizes count as 0, so the starts
// never decrease, which the binary searches need. Without a data source the table is empty and
// positions_ holds a single 0.
void TableView::updateCellPositions() {
    cellCount_ = dataSource_ ? std::max<ssize_t>(dataSource_->numberOfCellsInTableView(this), 0) : 0;
    positions_.assign(static_cast<size_t>(cellCount_) + 1, 0.f);
    sizes_.assign(static_cast<size_t>(cellCount_), Size::ZERO);
    float position = 0.f;
    for (ssize_t i = 0; i < cellCount_; ++i) {
        positions_[static_cast<size_t>(i)] = position;
        Size size = dataSource_->tableCellSizeForIndex(this, i);
        size.width = std::max(size.width, 0.f);
        size.height = std::max(size.height, 0.f);
        sizes_[static_cast<size_t>(i)] = size;
        position += isVertical() ? size.height : size.width;
    }
    positions_[static_cast<size_t>(cellCount_)] = position;
}

void TableView::updateContentSize() {
    const float length = positions_.empty() ? 0.f : positions_.back();
    const Size& view = getViewSize();
    Node* container = getContainer();
    if (container) container->setContentSize(isVertical() ? Size(view.width, length) : Size(length, view.height));
}

// Positions run along the fill while y grows upward, so a top-down cell sits at the total minus
// its end: with a total of 120, the cell from 50 to 80 gets y 40.
Vec2 TableView::offsetFromIndex(ssize_t idx) const {
    if (idx < 0 || idx >= cellCount_) return Vec2::ZERO;
    const float start = positions_[static_cast<size_t>(idx)];
    if (!isVertical()) return Vec2(start, 0.f);
    if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) return Vec2(0.f, start);
    return Vec2(0.f, positions_.back() - start - cellLength(idx));
}

// A cell owns its start but not its end. With lengths 50, 0 and 50, a distance of 50 finds row 2:
// the search takes the last of equal starts, so a cell without length is never hit.
ssize_t TableView::indexFromOffset(const Vec2& containerPoint) const {
    if (cellCount_ == 0) return TableViewCell::INVALID_INDEX;
    const float total = positions_.back();
    float along = isVertical() ? containerPoint.y : containerPoint.x;
    if (isVertical() && fillOrder_ == VerticalFillOrder::TOP_DOWN) along = total - along;
    if (along < 0.f || along >= total) return TableViewCell::INVALID_INDEX;
    // The last start at or before `along`.
    auto it = std::upper_bound(positions_.begin(), positions_.begin() + cellCount_, along);
    return static_cast<ssize_t>(it - positions_.begin()) - 1;
}

long TableView::usedIndexOf(ssize_t idx) const {
    const auto& cells = cellsUsed_.raw();
    auto it = std::lower_bound(cells.begin(), cells.end(), idx,
                               [](const TableViewCell* cell, ssize_t i) { return cell->getIdx() < i; });
    return it != cells.end() && (*it)->getIdx() == idx ? static_cast<long>(it - cells.begin()) : -1;
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    const long at = usedIndexOf(idx);
    return at < 0 ? nullptr : cellsUsed_.at(static_cast<size_t>(at));
}

TableViewCell* TableView::dequeueCell() {
    if (cellsFreed_.empty()) return nullptr;
    TableViewCell* cell = cellsFreed_.front();
    // The erase drops the queue's hold, so the cell is retained across it and handed over
    // autoreleased.
    cell->retain();
    cellsFreed_.erase(0);
    cell->autorelease();
    return cell;
}

// The order matters. The delegate sees the cell with its index still set, queueing before the
// erase keeps the cell held, and the reset waits until the cell has left cellsUsed_, where an
// index of -1 would break the sorting.
void TableView::moveCellOutOfSight(TableViewCell* cell) {
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
    if (cell == touchedCell_) clearTouchedCell(true);
    cellsFreed_.pushBack(cell);
    cellsUsed_.eraseObject(cell);
    cell->reset();
    if (cell->getParent() == getContainer()) getContainer()->removeChild(cell, true);
}

void TableView::placeCell(TableViewCell* cell, ssize_t idx) {
    cell->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    cell->setContentSize(sizes_[static_cast<size_t>(idx)]);
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(idx);
    if (cell->getParent() != getContainer()) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(true);
        getContainer()->addChild(cell);
    }
    // The cell must not be in cellsUsed_ at this point; inserting at the lower bound keeps the
    // list sorted whichever end rows come in from.
    const auto& cells = cellsUsed_.raw();
    auto it = std::lower_bound(cells.begin(), cells.end(), idx,
                               [](const TableViewCell* c, ssize_t i) { return c->getIdx() < i; });
    cellsUsed_.insert(static_cast<size_t>(it - cells.begin()), cell);
}

// The old cell is queued first, so the data source can get it back from dequeueCell. The size
// stays the one read at the last reload.
void TableView::updateCellAtIndex(ssize_t idx) {
    TableViewCell* old = cellAtIndex(idx);
    if (!old) return;
    moveCellOutOfSight(old);
    loadCell(idx);
}

void TableView::loadCell(ssize_t idx) {
    if (!dataSource_ || idx < 0 || idx >= cellCount_) return;
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    // A null cell leaves the row empty; the next layout asks for it again.
    if (!cell) return;
    cell->retain();  // leaving either list below must not free it
    cellsFreed_.eraseObject(cell);
    if (cellsUsed_.contains(cell)) cellsUsed_.eraseObject(cell);  // a source that moved a shown cell
    placeCell(cell, idx);
    cell->release();
}

void TableView::layoutCells() {
    // A callback below may scroll the table and lead back here; the nested call does nothing.
    if (layingOut_) return;
    layingOut_ = true;
    const Vec2 offset = getContentOffset();
    const Size& view = getViewSize();
    const float total = positions_.empty() ? 0.f : positions_.back();
    // The span of the content in view, measured along the fill from its start.
    float from, to;
    if (!isVertical()) {
        from = -offset.x;
        to = from + view.width;
    } else if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) {
        from = -offset.y;
        to = from + view.height;
    } else {
        // With a total of 1000, a view height of 200 and an offset of -800, the span is 0 to 200,
        // the top of the list.
        to = total + offset.y;
        from = to - view.height;
    }
    ssize_t first = 0, last = -1;
    if (cellCount_ > 0 && to > 0.f && from < total) {
        // For that span and cells of length 100, first is 0 and last is 1; the cell starting at
        // 200 only touches the edge and is left out.
        const auto begin = positions_.begin();
        // First cell ending after `from`, last cell starting before `to`.
        first = static_cast<ssize_t>(std::upper_bound(begin + 1, begin + cellCount_ + 1, from) - (begin + 1));
        last = static_cast<ssize_t>(std::lower_bound(begin, begin + cellCount_, to) - begin) - 1;
    }
    // Runs backwards because recycling a cell removes it from this list and shifts those after it.
    for (size_t i = cellsUsed_.size(); i-- > 0;) {
        if (i >= cellsUsed_.size()) continue;  // a delegate call removed more than one
        TableViewCell* cell = cellsUsed_.at(i);
        if (cell->getIdx() < first || cell->getIdx() > last) moveCellOutOfSight(cell);
    }
    for (ssize_t idx = first; idx <= last; ++idx) {
        if (!cellAtIndex(idx)) loadCell(idx);
    }
    layingOut_ = false;
}

void TableView::reloadData() {
    clearTouchedCell(true);
    while (!cellsUsed_.empty()) moveCellOutOfSight(cellsUsed_.back());
    updateCellPositions();
    updateContentSize();
    if (!reloadedOnce_) {
        reloadedOnce_ = true;
        // The first lines of the list show first.
        setContentOffset(isVertical() ? Vec2(0.f, minContainerOffset().y) : Vec2::ZERO);
    } else {
        const Vec2 offset = getContentOffset();
        const Vec2 inside(std::clamp(offset.x, minContainerOffset().x, maxContainerOffset().x),
                          std::clamp(offset.y, minContainerOffset().y, maxContainerOffset().y));
        if (!inside.equals(offset)) {
            setContentOffset(inside);
        }
    }
    layoutCells();
}

void TableView::onScroll() {
    layoutCells();
    ScrollView::onScroll();
}

void TableView::clearTouchedCell(bool unhighlight) {
    TableViewCell* cell = touchedCell_;
    if (!cell) return;
    // Cleared before the delegate call, so a nested call finds nothing to release; the retain is
    // dropped last to keep the cell alive for the delegate.
    touchedCell_ = nullptr;
    if (unhighlight && tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell);
    cell->release();
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::onTouchBegan(touch, event)) return false;
    const ssize_t idx = indexFromOffset(getContainer()->convertToNodeSpace(touch->getLocation()));
    TableViewCell* cell = idx == TableViewCell::INVALID_INDEX ? nullptr : cellAtIndex(idx);
    clearTouchedCell(true);
    if (cell) {
        cell->retain();
        touchedCell_ = cell;
        if (tableDelegate_) tableDelegate_->tableCellHighlight(this, cell);
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    ScrollView::onTouchMoved(touch, event);
    if (touchedCell_ && isTouchMoved()) clearTouchedCell(true);
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    if (touchedCell_ && touch) {
        TableViewCell* cell = touchedCell_;
        // clearTouchedCell gives up the table's retain, so the cell needs its own until
        // tableCellTouched returns. A drag has already cleared touchedCell_ and reports no touch.
        cell->retain();
        clearTouchedCell(true);
        const bool inside = Rect(Vec2::ZERO, getViewSize()).containsPoint(touchPointInView(touch));
        if (inside && tableDelegate_) tableDelegate_->tableCellTouched(this, cell);
        cell->release();
    }
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    clearTouchedCell(true);
    ScrollView::onTouchCancelled(touch, event);
}

void TableView::onExit() {
    clearTouchedCell(true);
    ScrollView::onExit();
}

}  // namespace engine
