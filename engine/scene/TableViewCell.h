#pragma once
// A row of a TableView: a plain node that the data source fills with
// children. The table places it (anchor and position at its bottom-left
// corner) and keeps its index while it is in view; a cell scrolled out of
// view is reset (index INVALID_INDEX) and queued for reuse (dequeueCell).

#include <sys/types.h>

#include "engine/scene/Node.h"

namespace engine {

class TableViewCell : public Node {
public:
    static constexpr ssize_t INVALID_INDEX = -1;

    static TableViewCell* create();
    // Public so that data sources may subclass or make cells with new + autorelease.
    TableViewCell() = default;

    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t idx) { idx_ = idx; }
    // Forgets the index (the cell is no longer in view).
    virtual void reset() { idx_ = INVALID_INDEX; }

private:
    ssize_t idx_ = INVALID_INDEX;
};

}  // namespace engine
