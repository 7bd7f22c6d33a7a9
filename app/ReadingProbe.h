#pragma once
// What the script commands `advance` and `choose` ask of the reading scene on
// stage (main thread): whether a tap on the stage would show the next line,
// where such a tap reaches the stage before anything in front of it, and the
// options of the open choice. Nothing here changes the scene; the script taps
// through the device like a reader.

#include "engine/core/Types.h"

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace ebrin {
class NovelScene;
class SelectLayer;
}  // namespace ebrin

namespace ebrin::app {

// The running reading scene under `root` (itself included), or nullptr.
NovelScene* readingSceneOnStage(engine::Node* root);

// Why a tap on the stage would not advance now: "" when the line has
// finished playing and the next tap shows the next item.
std::string whyNoAdvance(NovelScene& scene);

// A point of the screen where a touch reaches the stage before any other
// node that would take it (the middle of the stage when nothing covers it).
// False, with the covering node's kind in *coveredBy, when there is none.
bool stageTapPoint(NovelScene& scene, engine::Vec2* point, std::string* coveredBy);

struct ChoiceOption {
    std::string text;    // as shown, the reader's name filled in
    engine::Vec2 centre;  // the button's middle on the screen
};

// The open choice under `root` (visible, running, taking touches), or nullptr.
SelectLayer* openChoice(engine::Node* root);
std::vector<ChoiceOption> choiceOptions(SelectLayer& choice);

}  // namespace ebrin::app
