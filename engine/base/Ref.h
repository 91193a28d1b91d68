#pragma once
// Reference counting for every engine object. A new object starts with one
// reference, owned by whoever created it; autorelease() hands that reference to
// the current autorelease pool, which gives it up when the frame ends (or when
// a test drains the pool). Parents and Vector<T*> retain what they hold.
// Main thread only.

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Inline: the scene walk and the action loop retain and release every
    // node and action they touch, every frame.
    void retain() { ++referenceCount_; }
    // Drops one reference; the object is deleted when none is left. Releasing
    // an object with no reference left is a bug and aborts with a message.
    void release() {
        if (referenceCount_ > 1) {
            --referenceCount_;
            return;
        }
        releaseLast();
    }
    // Hands one reference to the current pool; returns this for chaining.
    Ref* autorelease();

    unsigned getReferenceCount() const { return referenceCount_; }

    // Number of Ref objects alive in the process (for leak checks in tests).
    static long liveCount();

protected:
    Ref();

private:
    // The last reference goes (or there was none: the abort).
    void releaseLast();

    unsigned referenceCount_ = 1;
};

// Retains a new value, releases the old one. Safe when both are the same.
template <typename T>
void assignRetained(T*& slot, T* value) {
    if (slot == value) return;
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

}  // namespace engine
