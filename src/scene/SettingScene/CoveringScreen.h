#pragma once

#include <functional>

#include "engine/core/Ref.h"

class Button;

namespace engine {
class Node;
class TableView;
}  // namespace engine

namespace ebrin {

class SettingTableViewCell;

// What the full-screen screens over the reading scene (settings, backlog)
// share: the backdrop, the close button, closing and the reuse of their
// rows. Main thread only; what they make is autoreleased, for the screen
// (or its table) to hold.

// The localized "common_ui/menu-bg.webp", stretched over the visible area, added at z-order 0.
void addBackdrop(engine::Node* screen);

// The localized close button, scaled by W / 1136, in the top-right corner
// (W − half its unscaled width, H − half its unscaled height).
Button* createCloseButton(const std::function<void(engine::Ref* sender)>& callback);

// What the close button and Escape do: the reading scene below the screen
// (its parent, when it is one) thaws, and the screen goes.
void closeCoveringScreen(engine::Node* screen);

// A cell of the table to fill again: a reused one emptied, or a new one.
SettingTableViewCell* emptyCell(engine::TableView* table);

}  // namespace ebrin
