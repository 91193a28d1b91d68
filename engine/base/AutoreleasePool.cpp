#include "engine/base/AutoreleasePool.h"

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

AutoreleasePool::AutoreleasePool() {
    objects_.reserve(256);
    draining_objects_.reserve(256);
}

void AutoreleasePool::addObject(Ref* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
    if (draining_) return;  // a destructor drained again: the outer drain finishes the job
    draining_ = true;
    // Swap first: destructors that autorelease land in objects_ for next time.
    draining_objects_.swap(objects_);
    for (Ref* object : draining_objects_) object->release();
    draining_objects_.clear();
    draining_ = false;
}

}  // namespace engine
