/*
 * Creates cells the usual way: autoreleased, or null when init fails.
 */
#include "engine/scene/TableViewCell.h"

namespace engine {

TableViewCell* TableViewCell::create() {
    auto* cell = new TableViewCell();
    if (!cell->init()) {
        cell->release();
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

}  // namespace engine
