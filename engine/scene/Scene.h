#pragma once
// The root of a tree the director shows. Its content size is the window
// (design) size; it is positioned by its bottom-left corner at (0, 0).

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    // A new autoreleased scene, or null.
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

}  // namespace engine
