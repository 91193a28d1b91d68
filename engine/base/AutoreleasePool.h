#pragma once
// The pool that autorelease() hands references to. The director drains it at
// the end of every frame; tests may drain it themselves. One pool per process,
// main thread only. Objects autoreleased while the pool drains go into the next
// drain, never freed twice.

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every object added before this call (once per time added).
    void drain();
    std::size_t size() const { return objects_.size(); }
    bool isDraining() const { return draining_; }

private:
    AutoreleasePool();
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_objects_;
    bool draining_ = false;
};

}  // namespace engine
