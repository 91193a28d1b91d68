#pragma once
// A scroll view of rows (cells) asked from a data source. Only the cells that
// meet the view exist as children of the container; a cell that scrolls out
// of view is queued, and the data source reuses it through dequeueCell()
// when it makes the next cell. Cell i gets the data source's size for index
// i as its content size; the container is as long as all cells together.
//
// Vertical tables fill from the top by default (cell 0 at the top of the
// content, as a list reads), and after the first reloadData the view shows
// the top of the list: content offset minContainerOffset(). BOTTOM_UP puts
// cell 0 at the bottom instead. Horizontal tables run left to right.
//
// Touch: a touch that begins on a cell highlights it (delegate
// tableCellHighlight); once the touch drags the content the cell is
// unhighlighted; a touch released inside the view without dragging
// unhighlights the cell and reports it touched (tableCellTouched). Every
// change of the offset calls the delegate's scrollViewDidScroll, after the
// cells are updated. reloadData asks the data source anew: call it after the
// data changes and once before first use. Data source and delegate are not
// retained.

#include <sys/types.h>

#include <vector>

#include "engine/base/Vector.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/TableViewCell.h"

namespace engine {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // Size of cell `idx`; by default cellSizeForTable for every cell.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView* table) {
        (void)table;
        return Size::ZERO;
    }
    // The cell for a row: dequeued (table->dequeueCell()) or new, filled for idx.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    // The cell leaves the view and goes to the reuse queue.
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    // A vertical table; nothing is asked of the data source until reloadData.
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize, Node* container = nullptr);

    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    // Also the scroll view's delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return tableDelegate_; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Drops every cell into the reuse queue, asks the data source for the
    // count and sizes, and fills the view. The offset is kept (clamped into
    // the new bounds), except at the first reload.
    void reloadData();
    // The cell shown for a row, or null when that row is not in view.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    // A queued cell for reuse (autoreleased), or null when none is queued.
    TableViewCell* dequeueCell();
    // Asks the data source again for a row in view (nothing for other rows).
    void updateCellAtIndex(ssize_t idx);

    ssize_t getNumberOfCells() const { return cellCount_; }
    // Offset of a cell's bottom-left corner in the container.
    Vec2 offsetFromIndex(ssize_t idx) const;
    // The row under a point of the container, or INVALID_INDEX.
    ssize_t indexFromOffset(const Vec2& containerPoint) const;
    // The cells in view, in row order.
    const Vector<TableViewCell*>& getCellsInView() const { return cellsUsed_; }
    std::size_t getQueuedCellCount() const { return cellsFreed_.size(); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

protected:
    TableView() = default;
    void onScroll() override;

private:
    bool isVertical() const { return getDirection() != Direction::HORIZONTAL; }
    float cellLength(ssize_t idx) const;
    void updateCellPositions();
    void updateContentSize();
    void layoutCells();
    void moveCellOutOfSight(TableViewCell* cell);
    // Asks the data source for a row and shows its cell.
    void loadCell(ssize_t idx);
    void placeCell(TableViewCell* cell, ssize_t idx);
    long usedIndexOf(ssize_t idx) const;
    void clearTouchedCell(bool unhighlight);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::TOP_DOWN;
    ssize_t cellCount_ = 0;
    std::vector<float> positions_;  // start of each cell along the fill, cellCount_ + 1 entries
    std::vector<Size> sizes_;       // the data source's size of each cell
    Vector<TableViewCell*> cellsUsed_;   // in view, by index
    Vector<TableViewCell*> cellsFreed_;  // queued for reuse
    TableViewCell* touchedCell_ = nullptr;  // retained while highlighted
    bool reloadedOnce_ = false;
    bool layingOut_ = false;
};

}  // namespace engine
