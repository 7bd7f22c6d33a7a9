#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Layer.h"
#include "scene/SplashScene/RouletteLayerDelegate.h"

namespace engine {
class Label;
class MenuItemImage;
class Sprite;
}  // namespace engine

// The daily login roulette: a wheel of 12 segments slides in from the right;
// the reader presses start, a highlight runs round the wheel, one step per
// frame at first and ever more slowly, and stops after 200 frames on a
// segment whose jewels are paid at once (Watchdog::addPoint). The number
// flies in, the wheel slides out to the right and the delegate is told.
// The once-per-day rule is the title scene's.
//
// The start button is offered once: a second offer (the slide-in's end
// after the title scene's own call) and a second press change nothing.
//
// The spin starts at a random segment, or at the one fixStartIndex() names.
// Main thread only; the title scene's engine scene owns the layer, which
// stays there, out of sight, when it is done. The delegate is not owned.
class RouletteLayer : public engine::Layer {
 public:
  static constexpr int kSegments = 12;
  // Frames until the highlight stops: the slowdown grows by 0.1 a frame up to 20.
  static constexpr double kSlowdownStep = 0.1;
  static constexpr double kSlowdownEnd = 20;
  static constexpr int kButtonTag = 10;

  // Jewels per segment index.
  static const std::array<int, kSegments>& payouts();
  // The segment a spin starts from: 0 to 11, or any other value for the
  // random start of every spin (the default).
  static void fixStartIndex(int index);

  static RouletteLayer* create();
  bool init() override;

  // Shows the start button and its number plate, once.
  void enableRoulette();
  // The start button's callback.
  void runRoulette(engine::Ref* sender);
  // One frame of the spin.
  void timer(float dt);
  // The end: a pause, the slide out, the delegate told.
  void backToSplash(engine::Label* label);
  void clean(engine::Node* node);

  int getIndex() const { return index; }
  bool isSpinning() const { return spinning; }
  engine::Sprite* getHighlight(int segment) const { return highlights[segment]; }

  RouletteLayerDelegate* delegate = nullptr;

  const char* getKind() const override { return "RouletteLayer"; }

 private:
  std::array<engine::Sprite*, kSegments> highlights{};  // children
  engine::MenuItemImage* startButton = nullptr;
  int index = 0;
  int framesSinceStep = 0;
  double slowdown = 0;
  float scale = 1;
  bool offered = false;
  bool spinning = false;
};
