#pragma once

#include <tinyxml2.h>

#include <functional>

#include "engine/core/Action.h"
#include "engine/core/Types.h"

namespace engine {
class Node;
}

namespace ebrin {

class ImageLayer;

// What the reading scene gives the directions of a line.
struct StageDirectionTarget {
  ImageLayer* stage = nullptr;
  // Shows or hides the scene's share buttons ("quelt_sharestart" / "quelt_shareend").
  std::function<void(bool)> setShareEnabled = [](bool) {};
};

// Executes or builds one direction element of a line (the body of
// NovelScene::getEffect). "layer", "bgm", "specialeffect" and the share
// markers act at once and give none; "act" gives the action to play at its
// place in the line; "simultaneous" gives its children's actions as one
// parallel group (none when there are none). Unknown elements are logged.
engine::FiniteTimeAction* getStageEffect(tinyxml2::XMLElement* direction, const StageDirectionTarget& target);

// Black bands above and below the stage on screens narrower than 3:2 (the
// body of NovelScene::showKuroObi): two colour layers added to `scene` at
// z-orders 2 (top) and 3 (bottom), over the stage and the text window.
void showKuroObi(engine::Node* scene);

// The speaker colour "#rrggbb" (the first character is skipped, whatever it
// is; hex digits in either case). None gives white; a pair that is missing or
// not hexadecimal gives 0.
engine::Color3B parseColor(const char* text);
// Whether parseColor reads every component of `text` from digits: "#" (or
// any first character) and exactly six hexadecimal digits.
bool isColorText(const char* text);

// Whether getStageEffect knows the direction element `name`.
bool isStageDirection(const char* name);

}  // namespace ebrin
