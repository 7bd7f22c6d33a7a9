#pragma once

namespace engine {

// One accelerometer reading, in g, in the device's landscape frame: x grows
// when the device tilts to the right.
struct Acceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;  // seconds
};

}  // namespace engine
