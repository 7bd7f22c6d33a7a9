#pragma once

#include <functional>

#include "engine/ui/SwitchControl.h"

class Button;

namespace ebrin {

// The tilt-parallax switch that the title scene's name entry and the
// settings screen both show, with the two tap areas beside it that turn it
// on and off. Its owner listens to the switch's ValueChanged and stores the
// state ("kParallaxKey", through ConfigCenter). Main thread only.

// The switch of the localized mask, on, off and thumb pictures, set without
// animation to the stored "kParallaxKey" (default on).
engine::SwitchControl* createParallaxSwitch();
// The same switch, set without animation to `on` (the settings' other switches).
engine::SwitchControl* createSwitch(bool on);

// A tap area: a button of the switch's mask picture that takes touches
// without being seen.
Button* createTapArea(const std::function<void(engine::Ref* sender)>& callback);

// What a tap area does: the switch slides to `on`. A change reaches the
// owner through ValueChanged; an unchanged state is stored here, so that a
// tap always ends with the state stored.
void turnParallaxSwitch(engine::SwitchControl* control, bool on);

}  // namespace ebrin
