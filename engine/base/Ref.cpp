/*
 * Counts live objects in a plain global and deletes an object when release() reaches its last
 * reference.
 */
#include "engine/base/Ref.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/AutoreleasePool.h"

namespace engine {
namespace {
long gLiveRefs = 0;
}

Ref::Ref() { ++gLiveRefs; }

Ref::~Ref() { --gLiveRefs; }

void Ref::releaseLast() {
    if (referenceCount_ == 0) {
        std::fprintf(stderr, "engine: release() of an object with no reference left (%p); "
                             "a retain is missing or the object was released twice\n",
                     static_cast<void*>(this));
        std::abort();
    }
    // At zero, an extra release() from a destructor aborts instead of deleting twice.
    referenceCount_ = 0;
    delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

long Ref::liveCount() { return gLiveRefs; }

}  // namespace engine
