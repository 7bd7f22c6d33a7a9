/*
 * Paces frames by sleeping on the steady clock and measures each one from the end of the previous
 * wait.
 */
#include "engine/core/Clock.h"

#include <thread>

namespace engine {

RealClock::RealClock() : origin_(Steady::now()), last_(origin_) {}

double RealClock::nextFrame(double interval) {
    if (!hasLast_) {
        // The first frame after a start or a pause lasts one interval.
        hasLast_ = true;
        last_ = Steady::now();
        return interval;
    }
    const auto due = last_ + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(interval));
    if (Steady::now() < due) std::this_thread::sleep_until(due);
    const auto now = Steady::now();
    // Lateness is included: at an interval of 0.016, a frame that gets here after 0.050 returns
    // 0.050, with no catch-up frames.
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return dt;
}

void RealClock::reset() { hasLast_ = false; }

double RealClock::now() const { return std::chrono::duration<double>(Steady::now() - origin_).count(); }

}  // namespace engine
