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

}  // namespace ebrin::app
