#pragma once
// The scene tree as text, one node per line, indented by depth:
//
//   Menu tag=-1 z=0 pos=(568, 320) scale=(1, 1) visible=1 opacity=255 box=(0, 0, 1136, 640)
//     MenuItemSprite tag=-1 z=0 pos=(0, 65) … text="…"
//
// Positions are in the parent's points, `box` is the node's rectangle on the
// screen (x, y, width, height), origin at the bottom left like the script
// coordinates; labels add their text and sprites the picture they show. Stable enough for tests to search.

#include "engine/core/Node.h"

#include <string>

namespace ebrin::app {

std::string dumpTree(const engine::Node* root);

// What the dump prints of one node, for the script commands that find nodes
// the way a dump shows them: the node's rectangle on the screen, the text of
// a label and the picture a sprite shows (nullptr when it has none).
engine::Rect screenBox(const engine::Node& node);
const std::string* shownText(const engine::Node& node);
const std::string* shownPicture(const engine::Node& node);

}  // namespace ebrin::app
