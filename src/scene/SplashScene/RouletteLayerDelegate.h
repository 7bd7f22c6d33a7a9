#pragma once

// What the login roulette tells the screen that opened it: that it is done
// (the jewels are paid and the wheel has slid out). Main thread only.
class RouletteLayerDelegate {
 public:
  virtual ~RouletteLayerDelegate() = default;
  virtual void rouletteDidRemoveFromParent() {}
};
