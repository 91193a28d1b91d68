/*
 * Stores key and object pairs in a vector searched from the front, so lookups take linear time and
 * first-set order is kept. Each entry owns one reference: setObject() takes it, and the remove
 * functions or the destructor give it back.
 */
#include "engine/base/RefDictionary.h"

#include <algorithm>

#include "engine/base/RefString.h"

namespace engine {

RefDictionary* RefDictionary::create() {
    auto* d = new RefDictionary();
    d->autorelease();
    return d;
}

RefDictionary::~RefDictionary() { removeAllObjects(); }

void RefDictionary::setObject(Ref* object, const std::string& key) {
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    for (auto& entry : entries_) {
        if (entry.first == key) {
            // Replaces in place, so the key keeps its position; storing the same object again
            // changes no count.
            assignRetained(entry.second, object);
            return;
        }
    }
    object->retain();
    entries_.emplace_back(key, object);
}

Ref* RefDictionary::objectForKey(const std::string& key) const {
    for (const auto& entry : entries_)
        if (entry.first == key) return entry.second;
    return nullptr;
}

std::string RefDictionary::stringForKey(const std::string& key) const {
    const auto* text = dynamic_cast<const RefString*>(objectForKey(key));
    return text ? text->getString() : std::string();
}

void RefDictionary::removeObjectForKey(const std::string& key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
    if (it == entries_.end()) return;
    // The entry goes before the release, as the object's destructor may run and use this
    // dictionary.
    Ref* object = it->second;
    entries_.erase(it);
    object->release();
}

void RefDictionary::removeAllObjects() {
    // Swapped out first, so the dictionary is already empty when the first destructor runs.
    std::vector<std::pair<std::string, Ref*>> old;
    old.swap(entries_);
    for (auto& entry : old) entry.second->release();
}

std::vector<std::string> RefDictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

}  // namespace engine
