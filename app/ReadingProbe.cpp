/*
 * Answers a script's questions about the reading scene: whether one is running, what keeps a tap
 * from advancing it, where the stage can be tapped and which options a choice offers. The answers
 * are read from the live node tree and the order of the touch listeners, so they hold only until
 * the next frame or input changes either.
 */
#include "app/ReadingProbe.h"

#include "app/SceneDump.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Menu.h"
#include "scene/NovelScene/EndingLayer.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/NovelScene/SelectLayer.h"
#include "scene/NovelScene/TextMenuItem.h"
#include "view/Slider.h"

#include <algorithm>

namespace ebrin::app {

using engine::Node;
using engine::Vec2;

namespace {

// Searches depth first, a node before its children, and returns the first match. A node of the
// right type that is not running is passed over, but its children are still searched.
template <class T>
T* findRunning(Node* node) {
    if (node == nullptr) return nullptr;
    if (auto* found = dynamic_cast<T*>(node); found && found->isRunning()) return found;
    for (Node* child : node->getChildren())
        if (T* found = findRunning<T>(child)) return found;
    return nullptr;
}

// Whether the node behind a touch listener would claim a touch at `p`: a menu
// only on its items, the slide-out menu as it says, any other node on its rectangle.
bool wouldTake(Node& node, const Vec2& p) {
    if (!node.isVisibleOnStage()) return false;
    if (auto* slider = dynamic_cast<ebrin::Slider*>(&node)) return slider->claimsTouchAt(p);
    if (auto* menu = dynamic_cast<engine::Menu*>(&node)) {
        if (!menu->isEnabled()) return false;
        for (Node* child : menu->getChildren()) {
            auto* item = dynamic_cast<engine::MenuItem*>(child);
            if (item && item->isVisible() && item->isEnabled() && screenBox(*item).containsPoint(p)) return true;
        }
        // A touch between the items is left to the listeners behind the menu.
        return false;
    }
    return screenBox(node).containsPoint(p);
}

}  // namespace

NovelScene* readingSceneOnStage(Node* root) { return findRunning<NovelScene>(root); }

// The first reason that applies is the one given, so an ending is reported even when auto mode is
// on as well. An empty string means that none of these states holds the scene back.
std::string whyNoAdvance(NovelScene& scene) {
    if (findRunning<EndingLayer>(&scene)) return "the reading scene shows its ending";
    if (scene.isSelecting()) return "a choice is open (choose TEXT picks an option)";
    if (scene.isFrozen()) return "a screen covers the reading scene";
    if (scene.isAutoMode()) return "auto mode is on";
    if (!scene.isTouchEnabled()) return "the line is still playing";
    return {};
}

bool stageTapPoint(NovelScene& scene, Vec2* point, std::string* coveredBy) {
    ImageLayer* stage = scene.getImageLayer();
    const engine::Size frame = engine::Director::getInstance()->getWinSize();
    const engine::Rect box = screenBox(*stage);
    // Cuts the stage to the window, so that no candidate lies off the screen.
    const float left = std::max(0.f, box.getMinX()), right = std::min(frame.width, box.getMaxX());
    const float bottom = std::max(0.f, box.getMinY()), top = std::min(frame.height, box.getMaxY());
    // The middle first, then a grid over the rest of the stage.
    std::vector<Vec2> candidates = {Vec2((left + right) / 2, (bottom + top) / 2)};
    // The fractions are the centres of a four by four grid, top row first: a stage from 0 to 800
    // is tried at x = 100, 300, 500 and 700.
    for (float fy : {0.875f, 0.625f, 0.375f, 0.125f})
        for (float fx : {0.125f, 0.375f, 0.625f, 0.875f})
            candidates.emplace_back(left + (right - left) * fx, bottom + (top - bottom) * fy);

    const auto listeners = engine::Director::getInstance()->getEventDispatcher()->touchListenersInOrder();
    for (const Vec2& p : candidates) {
        const Node* blocker = nullptr;
        for (engine::TouchListener* listener : listeners) {
            Node* node = listener->getNode();
            // Listeners after the stage's own come too late to take the touch from it, so the
            // search ends here with no blocker.
            if (node == stage) break;
            if (listener->isEnabled() && node && node->isRunning() && wouldTake(*node, p)) {
                blocker = node;
                break;
            }
        }
        if (blocker == nullptr) {
            *point = p;
            return true;
        }
        // Each covered candidate overwrites the last, so after a false return this names what
        // covers the final one. It may also be set when a later point succeeds, so read it only on
        // failure.
        if (coveredBy) *coveredBy = blocker->getKind();
    }
    return false;
}

SelectLayer* openChoice(Node* root) {
    SelectLayer* choice = findRunning<SelectLayer>(root);
    // A choice whose menu is disabled does not count as open, since its options could not be
    // picked.
    if (choice == nullptr || !choice->isVisibleOnStage() || !choice->getMenu()->isEnabled()) return nullptr;
    return choice;
}

std::vector<ChoiceOption> choiceOptions(SelectLayer& choice) {
    std::vector<ChoiceOption> options;
    for (Node* child : choice.getMenu()->getChildren()) {
        auto* item = dynamic_cast<TextMenuItem*>(child);
        // Skipped items leave no gap, so an option's index need not be its place among the menu's
        // children.
        if (item == nullptr || !item->isVisible() || !item->isEnabled()) continue;
        const std::string* text = item->getLabel() ? shownText(*item->getLabel()) : nullptr;
        const engine::Rect box = screenBox(*item);
        // An item without readable text is still listed, with an empty string.
        options.push_back({text ? *text : std::string(), Vec2(box.getMidX(), box.getMidY())});
    }
    return options;
}

}  // namespace ebrin::app
