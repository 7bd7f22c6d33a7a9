#pragma once
// The speed of a glide that keeps going after the finger lifts: a plain value
// living inside its user (the carousel, the vertical scroll layer), changed
// once per drawn frame by the forces of view/Force.h. Main thread; no
// allocation.

namespace ebrin {

class Intertia {
 public:
  // Below this magnitude a speed counts as at rest.
  static constexpr float kRest = 1e-5f;

  Intertia() = default;
  explicit Intertia(float speed) : speed(speed) {}

  float getSpeed() const { return speed; }
  void setSpeed(float value) { speed = value; }
  bool isResting() const;

  // Adds `delta` unless the speed is at rest; a change that would flip the
  // sign stops the glide instead (0), so a brake never pushes backwards.
  void addSpeedDecrease(float delta);

 private:
  float speed = 0;  // points per frame; the user picks axis and sign
};

}  // namespace ebrin
