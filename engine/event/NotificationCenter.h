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
//
// Observations are indexed by name and by target: adding, removing and
// testing one takes constant time on average, a post visits only the
// observations of its name, and removeAllObservers only the target's own.
// Main thread only.

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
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
    std::size_t getObserverCount() const { return liveCount_; }

private:
    NotificationCenter() = default;

    struct Observer {
        Ref* target;
        NotificationHandler handler;
        Ref* object;
        bool dead;
    };
    using ObserverList = std::list<Observer>;  // one name's observations, oldest first

    // Marks the observation dead and takes it out of the indexes; the list
    // entry itself goes at the next sweep (a post may be walking it).
    void retire(const std::string& name, ObserverList::iterator it);
    void sweep();

    std::unordered_map<std::string, ObserverList> byName_;
    // target -> name -> its observation in byName_[name]; live observations only.
    std::unordered_map<const Ref*, std::unordered_map<std::string, ObserverList::iterator>> byTarget_;
    std::vector<std::pair<std::string, ObserverList::iterator>> retired_;  // dead, still listed
    std::size_t liveCount_ = 0;
    int posting_ = 0;
};

}  // namespace engine
