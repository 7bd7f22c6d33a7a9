#pragma once

#include <chrono>

namespace engine {

// What drives the frames: how long the next frame lasts.
class Clock {
public:
    virtual ~Clock() = default;
    // Waits (when the clock is real) until the next frame is due and returns
    // the seconds since the previous frame.
    virtual double nextFrame(double interval) = 0;
    // Forgets the previous frame, so that the next one does not account for
    // a pause in between (the drawing loop was stopped).
    virtual void reset() = 0;
    // Seconds since the clock was made, in its own time.
    virtual double now() const = 0;
};

// The wall clock: frames are paced at the interval and last as long as they
// really took.
class RealClock : public Clock {
public:
    RealClock();
    double nextFrame(double interval) override;
    void reset() override;
    double now() const override;

private:
    using Steady = std::chrono::steady_clock;
    Steady::time_point origin_;
    Steady::time_point last_;
    bool hasLast_ = false;
};

// Time that passes by exactly one interval per frame, as fast as the machine
// goes: tests and scripted runs see the same frames every time.
class VirtualClock : public Clock {
public:
    double nextFrame(double interval) override {
        now_ += interval;
        return interval;
    }
    void reset() override {}
    double now() const override { return now_; }

private:
    double now_ = 0.0;
};

}  // namespace engine
