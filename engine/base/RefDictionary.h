#pragma once
// An engine dictionary: text keys to engine objects, each retained while it
// is in the dictionary. Keys keep the order they were first set in.

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class RefDictionary : public Ref {
public:
    // Autoreleased and empty.
    static RefDictionary* create();
    ~RefDictionary() override;

    // Stores (retains) the object under the key, releasing an earlier one; a
    // null object removes the key.
    void setObject(Ref* object, const std::string& key);
    // The object, or null.
    Ref* objectForKey(const std::string& key) const;
    template <typename T>
    T* objectForKey(const std::string& key) const {
        return dynamic_cast<T*>(objectForKey(key));
    }
    // The text of a RefString stored under the key; empty when there is none.
    std::string stringForKey(const std::string& key) const;

    void removeObjectForKey(const std::string& key);
    void removeAllObjects();
    std::size_t count() const { return entries_.size(); }
    std::vector<std::string> allKeys() const;

private:
    RefDictionary() = default;
    std::vector<std::pair<std::string, Ref*>> entries_;
};

}  // namespace engine
