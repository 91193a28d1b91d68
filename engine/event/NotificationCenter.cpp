#include "engine/event/NotificationCenter.h"

#include <algorithm>

namespace engine {

struct NotificationCenter::Observer {
    Ref* target;
    std::string name;
    NotificationHandler handler;
    Ref* object;
    bool dead;
};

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
    if (!target || !handler || isObserving(target, name)) return;
    observers_.push_back(std::make_unique<Observer>(Observer{target, name, std::move(handler), object, false}));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (auto& o : observers_) {
        if (!o->dead && o->target == target && o->name == name) {
            o->dead = true;
            needsSweep_ = true;
        }
    }
    sweep();
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int removed = 0;
    for (auto& o : observers_) {
        if (!o->dead && o->target == target) {
            o->dead = true;
            ++removed;
        }
    }
    if (removed > 0) {
        needsSweep_ = true;
        sweep();
    }
    return removed;
}

void NotificationCenter::reset() {
    for (auto& o : observers_) o->dead = true;
    needsSweep_ = true;
    sweep();
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    if (object) object->retain();
    ++posting_;
    // Only the observations present when the post began; entries stay in
    // place (removal just marks them) until the outermost post is over.
    const std::size_t count = observers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Observer* o = observers_[i].get();
        if (o->dead || o->name != name) continue;
        if (object && o->object && o->object != object) continue;
        o->handler(object);
    }
    --posting_;
    sweep();
    if (object) object->release();
}

bool NotificationCenter::isObserving(const Ref* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(),
                       [&](const auto& o) { return !o->dead && o->target == target && o->name == name; });
}

std::size_t NotificationCenter::getObserverCount() const {
    return static_cast<std::size_t>(
        std::count_if(observers_.begin(), observers_.end(), [](const auto& o) { return !o->dead; }));
}

void NotificationCenter::sweep() {
    if (!needsSweep_ || posting_ > 0) return;
    needsSweep_ = false;
    std::erase_if(observers_, [](const auto& o) { return o->dead; });
}

}  // namespace engine
