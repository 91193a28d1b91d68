/*
 * Keeps one entry per node with its actions in slots, and steps them frame by frame. Entries live
 * in an ordered list that sets the stepping order, while a map finds a node's entry quickly.
 * Removal empties a slot at once but leaves it in place, so the index loops in update stay valid
 * even when an action adds or removes others. Compaction then drops empty slots and entries,
 * waiting for the end of the frame if an update is running.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() { entries_.reserve(64); }

ActionManager::~ActionManager() {
    // Actions outliving the manager would be leaks; they are stopped and released.
    for (auto& e : entries_)
        for (Slot& s : e->slots)
            if (s.action) {
                s.action->stop();
                s.action->release();
                s.action = nullptr;
            }
}

ActionManager::TargetEntry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: the action or its node is null");
        return;
    }
    // A non-null target marks an action as running. Stopping clears it, so a finished action can
    // be added again.
    if (action->getTarget()) {
        log("ActionManager::addAction: the action is running already; run a clone() of it instead");
        return;
    }
    // The paused argument counts only for a new entry or one without live actions; a node that
    // already runs something keeps its current pause state.
    TargetEntry* entry = find(target);
    if (!entry) {
        // The map holds plain pointers to entries, so each entry is allocated separately: its
        // address stays the same when the list grows or is compacted.
        entries_.push_back(std::make_unique<TargetEntry>(TargetEntry{target, {}, paused}));
        entry = entries_.back().get();
        byTarget_[target] = entry;
    } else if (std::none_of(entry->slots.begin(), entry->slots.end(), [](const Slot& s) { return s.action; })) {
        entry->paused = paused;  // a left-over entry of a node that had no action left
    }
    action->retain();
    // The slot is in place before the action starts, and an addition made during an update is
    // marked fresh so that the running loop passes over it.
    entry->slots.push_back(Slot{action, updating_});
    freshDuringUpdate_ = freshDuringUpdate_ || updating_;
    action->startWithTarget(target);
}

void ActionManager::removeSlot(TargetEntry* entry, std::size_t index) {
    Action* action = entry->slots[index].action;
    if (!action) return;
    // Emptied before stop() and release(): if either leads back into a removal, the slot is seen
    // as empty and the action is not released twice.
    entry->slots[index].action = nullptr;
    needsCompact_ = true;
    action->stop();
    action->release();
}

void ActionManager::removeAllActions() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        TargetEntry* e = entries_[i].get();
        for (std::size_t j = 0; j < e->slots.size(); ++j) removeSlot(e, j);
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    TargetEntry* e = find(target);
    if (!e) return;
    for (std::size_t j = 0; j < e->slots.size(); ++j) removeSlot(e, j);
    compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // The original target is used because it survives stop(). For an action never started it is
    // null, which has no entry, so the call ends here.
    TargetEntry* e = find(action->getOriginalTarget());
    if (!e) return;
    for (std::size_t j = 0; j < e->slots.size(); ++j) {
        if (e->slots[j].action == action) {
            removeSlot(e, j);
            break;
        }
    }
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    TargetEntry* e = find(target);
    if (!e) return;
    for (std::size_t j = 0; j < e->slots.size(); ++j) {
        if (e->slots[j].action && e->slots[j].action->getTag() == tag) {
            removeSlot(e, j);
            break;
        }
    }
    compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    TargetEntry* e = find(target);
    if (!e) return;
    for (std::size_t j = 0; j < e->slots.size(); ++j)
        if (e->slots[j].action && e->slots[j].action->getTag() == tag) removeSlot(e, j);
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const TargetEntry* e = find(target);
    if (!e) return nullptr;
    for (const Slot& s : e->slots)
        if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetEntry* e = find(target);
    if (!e) return 0;
    return static_cast<std::size_t>(
        std::count_if(e->slots.begin(), e->slots.end(), [](const Slot& s) { return s.action != nullptr; }));
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += getNumberOfRunningActionsInTarget(e->target);
    return n;
}

bool ActionManager::hasActiveActions() const {
    for (const auto& e : entries_) {
        if (e->paused) continue;
        for (const Slot& s : e->slots)
            if (s.action) return true;
    }
    return false;
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetEntry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetEntry* e = find(target)) e->paused = false;
}

void ActionManager::update(double dt) {
    updating_ = true;
    // By index throughout: steps may add targets and actions (appended, and
    // marked fresh so they wait for the next frame) and remove actions (their
    // slots are emptied; compaction waits until the end).
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        TargetEntry* e = entries_[i].get();
        if (e->paused) continue;
        Node* target = nullptr;  // held from its first step on: a step may remove the node from the tree
        // The size and the pause flag are read anew each round: a step may append slots, or pause
        // its own node, which holds back the node's remaining actions from this frame on.
        for (std::size_t j = 0; j < e->slots.size() && !e->paused; ++j) {
            Action* action = e->slots[j].action;
            if (!action || e->slots[j].fresh) continue;
            if (!target) {
                target = e->target;
                target->retain();
            }
            // The step may remove this very action and drop the manager's reference; this extra
            // one keeps the object alive until isDone() has been asked.
            action->retain();
            action->step(dt);
            // If the step already removed the action, the slot is empty and the action was stopped
            // there, so it must not be removed again.
            if (e->slots[j].action == action && action->isDone()) removeSlot(e, j);
            action->release();
        }
        // May destroy the node. The entry itself stays in the list until the compaction below, so
        // the index remains good.
        if (target) target->release();
    }
    // Must be cleared before compact(), which returns without doing anything while an update runs.
    updating_ = false;
    if (freshDuringUpdate_) {
        freshDuringUpdate_ = false;
        for (auto& e : entries_)
            for (Slot& s : e->slots) s.fresh = false;
    }
    compact();
}

void ActionManager::compact() {
    if (!needsCompact_ || updating_) return;
    needsCompact_ = false;
    for (auto& e : entries_) std::erase_if(e->slots, [](const Slot& s) { return s.action == nullptr; });
    std::erase_if(entries_, [this](const std::unique_ptr<TargetEntry>& e) {
        if (!e->slots.empty()) return false;
        auto it = byTarget_.find(e->target);
        // The map key is erased only if it still leads to the entry being dropped.
        if (it != byTarget_.end() && it->second == e.get()) byTarget_.erase(it);
        return true;
    });
}

}  // namespace engine
