#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

// What a touch comes from: a finger on a touch screen, or the mouse's
// button on a desktop, where a reader's habits differ a little.
enum class PointerKind { Finger, Mouse };

// One finger (or the mouse) on the screen. Locations are in points of the
// frame, origin at the bottom left, y up.
class Touch : public Ref {
public:
    Touch(int id, const Vec2& location, PointerKind kind = PointerKind::Finger)
        : id_(id), kind_(kind), start_(location), previous_(location), location_(location) {}

    int getId() const { return id_; }
    PointerKind getKind() const { return kind_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    // The movement since the previous event of this touch.
    Vec2 getDelta() const { return location_ - previous_; }

    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    PointerKind kind_;
    Vec2 start_;
    Vec2 previous_;
    Vec2 location_;
};

}  // namespace engine
