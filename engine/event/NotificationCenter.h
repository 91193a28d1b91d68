#pragma once
// Named, synchronous notifications between objects. An observation is
// (target, name, handler, object filter): a post of that name reaches it when
// the post carries no object, or the observation has no filter, or the two
// are the same object. Observations are called in the order they were added.
//
// Observations may be added or removed during a post, from any handler
// (including the one being called): removed ones are not called again, added
// ones wait for the next post. The posted object is kept alive during the
// post. Targets are not retained; a node's observations end when the node is
// destroyed, other targets must remove theirs before they go away.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

using SEL_CallFuncO = void (Ref::*)(Ref*);
using NotificationHandler = std::function<void(Ref* object)>;

class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    // A target observes a name at most once: adding (target, name) again
    // changes nothing.
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* object);
    template <typename T>
    void addObserver(T* target, void (T::*selector)(Ref*), const std::string& name, Ref* object) {
        addObserver(static_cast<Ref*>(target), static_cast<SEL_CallFuncO>(selector), name, object);
    }
    void addObserver(Ref* target, const std::string& name, NotificationHandler handler, Ref* object = nullptr);

    void removeObserver(Ref* target, const std::string& name);
    // Returns how many observations were removed.
    int removeAllObservers(Ref* target);
    // Drops every observation (tests tear down with it).
    void reset();

    void postNotification(const std::string& name, Ref* object = nullptr);

    bool isObserving(const Ref* target, const std::string& name) const;
    std::size_t getObserverCount() const;

private:
    NotificationCenter() = default;
    struct Observer;
    void sweep();

    std::vector<std::unique_ptr<Observer>> observers_;
    int posting_ = 0;
    bool needsSweep_ = false;
};

}  // namespace engine
