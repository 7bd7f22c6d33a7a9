#pragma once
// The forces that change a glide's speed once per drawn frame: plain
// friction (vertical scrolling), a latch that stops a speed grown too small,
// and a stepwise brake that stops a glide at a rest position (the carousel).
// Main thread; tiny value types, built on the stack or held as members.

#include "view/Intertia.h"

namespace ebrin {

class Force {
 public:
  virtual ~Force() = 0;
  virtual void apply(Intertia& inertia) = 0;
};

// Takes `coefficient` of the speed away at each application.
class Friction : public Force {
 public:
  explicit Friction(float coefficient) : coefficient(coefficient) {}
  void apply(Intertia& inertia) override;

 private:
  float coefficient;
};

// Stops a speed whose magnitude is below the threshold.
class Latch : public Force {
 public:
  explicit Latch(float threshold) : threshold(threshold) {}
  void apply(Intertia& inertia) override;

 private:
  float threshold;
};

// A brake that works in steps, like stairs: a glide from `position` loses
// window width / 200 points per frame each time it passes a multiple of
// `step`, and stops at the first one it passes too slowly. Made fresh for
// every application, so the deceleration follows the window's width.
class Kaidan : public Force {
 public:
  Kaidan(float position, float step);
  void apply(Intertia& inertia) override;

  float getDeceleration() const { return deceleration; }

 private:
  float position;
  float step;
  float deceleration;
};

}  // namespace ebrin
