#pragma once
// One finger on the screen, from touch-down to touch-up. Locations are in
// design space (points, y up: the world space of the scene graph); the "in
// view" variants are the window coordinates the platform reported (pixels,
// origin top-left, y down). Created and updated by the GL view; listeners may
// keep a pointer while the touch lasts and retain it to keep it longer.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    Touch() = default;

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previousLocation_; }
    Vec2 getStartLocation() const { return startLocation_; }
    // Location minus previous location.
    Vec2 getDelta() const { return location_ - previousLocation_; }

    Vec2 getLocationInView() const { return locationInView_; }
    Vec2 getPreviousLocationInView() const { return previousLocationInView_; }
    Vec2 getStartLocationInView() const { return startLocationInView_; }

    // The first call sets the start and previous location too; later calls
    // move the current location into the previous one.
    void setTouchInfo(int id, const Vec2& location, const Vec2& locationInView);

private:
    int id_ = 0;
    bool started_ = false;
    Vec2 location_, previousLocation_, startLocation_;
    Vec2 locationInView_, previousLocationInView_, startLocationInView_;
};

}  // namespace engine
