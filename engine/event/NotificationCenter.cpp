/*
 * Delivers named notifications synchronously by walking a list of observers per name, with a
 * second index by target for removal and duplicate checks. The target index holds iterators into
 * those lists, which stay valid while other entries are added or erased. Removal drops an entry
 * from the target index at once and marks it dead, but the list node is erased by sweep(), which
 * waits until no post is running.
 */
#include "engine/event/NotificationCenter.h"

#include <utility>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    // Never destroyed: nodes that outlive static destruction still unsubscribe.
    static NotificationCenter* center = new NotificationCenter();
    return center;
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* object) {
    if (!target || !selector) return;
    addObserver(target, name, [target, selector](Ref* posted) { (target->*selector)(posted); }, object);
}

void NotificationCenter::addObserver(Ref* target, const std::string& name, NotificationHandler handler,
                                     Ref* object) {
    if (!target || !handler) return;
    auto& names = byTarget_[target];
    // Checked before byName_[name] can create a list, so a duplicate add leaves no empty list
    // behind.
    if (names.find(name) != names.end()) return;
    ObserverList& list = byName_[name];
    list.push_back(Observer{target, std::move(handler), object, false});
    names.emplace(name, std::prev(list.end()));
    ++liveCount_;
}

void NotificationCenter::retire(const std::string& name, ObserverList::iterator it) {
    it->dead = true;
    --liveCount_;
    // Stores a copy of the name, because the callers then erase the map entry it may belong to.
    retired_.emplace_back(name, it);
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    auto names = byTarget_.find(target);
    if (names == byTarget_.end()) return;
    auto found = names->second.find(name);
    if (found == names->second.end()) return;
    retire(name, found->second);
    names->second.erase(found);
    if (names->second.empty()) byTarget_.erase(names);
    sweep();
}

int NotificationCenter::removeAllObservers(Ref* target) {
    auto names = byTarget_.find(target);
    if (names == byTarget_.end()) return 0;
    int removed = 0;
    for (auto& [name, it] : names->second) {
        retire(name, it);
        ++removed;
    }
    byTarget_.erase(names);
    sweep();
    return removed;
}

void NotificationCenter::reset() {
    for (auto& [target, names] : byTarget_) {
        for (auto& [name, it] : names) retire(name, it);
    }
    byTarget_.clear();
    sweep();
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    auto list = byName_.find(name);
    if (list == byName_.end() || list->second.empty()) return;
    if (object) object->retain();
    // A depth count, not a flag: a handler may post again, and the sweep at the end of that inner
    // post must leave alone the nodes the outer loop stands on.
    ++posting_;
    // Only the observations present when the post began: entries stay in
    // place (removal just marks them) until the outermost post is over, and
    // new ones go after `last`.
    ObserverList& observers = list->second;
    const auto last = std::prev(observers.end());
    for (auto it = observers.begin();; ++it) {
        // A handler that removes its own observation leaves it listed (dead)
        // until the sweep, so the function being called stays alive.
        if (!it->dead && !(object && it->object && it->object != object)) it->handler(object);
        // Tested after the call and not in the loop head, so that the last entry is itself
        // visited.
        if (it == last) break;
    }
    --posting_;
    sweep();
    if (object) object->release();
}

bool NotificationCenter::isObserving(const Ref* target, const std::string& name) const {
    auto names = byTarget_.find(target);
    return names != byTarget_.end() && names->second.find(name) != names->second.end();
}

void NotificationCenter::sweep() {
    if (posting_ > 0 || retired_.empty()) return;
    for (auto& [name, it] : retired_) {
        // Each retired node still sits in its list, and a list is erased only once its last node
        // has gone, so this lookup succeeds even when a name was retired several times.
        auto list = byName_.find(name);
        list->second.erase(it);
        if (list->second.empty()) byName_.erase(list);
    }
    retired_.clear();
}

}  // namespace engine
