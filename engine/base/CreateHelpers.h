#pragma once
// The last step of a two-phase create(): runs `init` on a new object and hands
// it to the autorelease pool, or frees it and returns null when init fails.
//     return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithFile(name); });

namespace engine {

template <typename T, typename Init>
T* finishCreate(T* object, Init&& init) {
    if (!init(object)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
