#include "app/NodeSelector.h"

#include "app/SceneDump.h"
#include "common/StringUtil.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/LayerColor.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

namespace ebrin::app {

namespace {

// The common part of two rectangles, if any. A rectangle of no width (or no
// height), as a container's is, keeps its place when it lies within the
// other; one with an area must share some of it.
std::optional<engine::Rect> common(const engine::Rect& box, const engine::Rect& area) {
    const float x0 = std::max(box.getMinX(), area.getMinX()), x1 = std::min(box.getMaxX(), area.getMaxX());
    const float y0 = std::max(box.getMinY(), area.getMinY()), y1 = std::min(box.getMaxY(), area.getMaxY());
    if (x1 < x0 || y1 < y0) return std::nullopt;
    if ((x1 == x0 && box.size.width > 0) || (y1 == y0 && box.size.height > 0)) return std::nullopt;
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

// Where on the screen a node's content may show, as its drawing step cuts it:
// a scroll view to its window, a clipping node to its stencil's shape. None
// for a node that cuts nothing.
std::optional<std::vector<engine::Rect>> clipArea(const engine::Node& node) {
    if (const auto* window = dynamic_cast<const engine::ScrollView*>(&node)) {
        if (!window->isClippingToBounds()) return std::nullopt;
        return std::vector<engine::Rect>{screenBox(node)};
    }
    if (const auto* clip = dynamic_cast<const engine::ClippingNode*>(&node)) {
        if (clip->getStencil() == nullptr) return std::nullopt;
        return clip->stencilRects(clip->getNodeToWorldTransform());
    }
    return std::nullopt;
}

// The parts of a node's rectangle that its clipping ancestors let show:
// none when one of them cuts it away entirely.
std::vector<engine::Rect> shownParts(const engine::Node& node) {
    std::vector<engine::Rect> parts{screenBox(node)};
    for (const engine::Node* above = node.getParent(); above != nullptr && !parts.empty(); above = above->getParent()) {
        const auto area = clipArea(*above);
        if (!area) continue;
        std::vector<engine::Rect> cut;
        for (const engine::Rect& part : parts)
            for (const engine::Rect& piece : *area)
                if (const auto kept = common(part, piece)) cut.push_back(*kept);
        parts = std::move(cut);
    }
    return parts;
}

// The largest part of a node's rectangle that shows (its whole rectangle when none does).
engine::Rect shownBox(const engine::Node& node) {
    const std::vector<engine::Rect> parts = shownParts(node);
    if (parts.empty()) return screenBox(node);
    return *std::max_element(parts.begin(), parts.end(), [](const engine::Rect& a, const engine::Rect& b) {
        return a.size.width * a.size.height < b.size.width * b.size.height;
    });
}

// The first node of one subtree that `matches`, front first: the reverse of
// Node::visit, which draws the children below zero, then the node, then the
// others. A node that a scroll view or a clipping node above it cuts away
// entirely is not on the screen.
template <class Match>
engine::Node* frontmost(engine::Node* node, const Match& matches) {
    if (!node->isVisible()) return nullptr;  // draws nothing, not even its children
    const std::vector<engine::Node*>& children = node->getChildren();
    auto visitChild = [&](std::size_t i) -> engine::Node* { return frontmost(children[i], matches); };
    std::size_t i = children.size();
    for (; i > 0 && children[i - 1]->getLocalZOrder() >= 0; --i)
        if (engine::Node* found = visitChild(i - 1)) return found;
    if (node->isVisibleOnStage() && matches(*node) && !shownParts(*node).empty()) return node;
    for (; i > 0; --i)
        if (engine::Node* found = visitChild(i - 1)) return found;
    return nullptr;
}

// Whether the node itself puts something on the screen: a picture, a text, a colour.
bool drawsItself(const engine::Node& node) {
    if (shownPicture(node) != nullptr) return true;
    if (const std::string* text = shownText(node)) return !text->empty();
    if (const auto* colour = dynamic_cast<const engine::LayerColor*>(&node)) return colour->getDisplayedOpacity() > 0;
    return dynamic_cast<const engine::NineSliceSprite*>(&node) != nullptr;
}

bool hasArea(const engine::Rect& box) { return box.size.width > 0 && box.size.height > 0; }

bool strictlyInside(const engine::Rect& box, const engine::Vec2& p) {
    return p.x > box.getMinX() && p.x < box.getMaxX() && p.y > box.getMinY() && p.y < box.getMaxY();
}

engine::Vec2 middleOf(const engine::Rect& box) { return engine::Vec2(box.getMidX(), box.getMidY()); }

}  // namespace

bool NodeSelector::parse(const std::string& text, NodeSelector* selector, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const auto equals = text.find('=');
    if (equals == std::string::npos)
        return fail("a selector is kind=NAME, tag=N, text=TEXT or picture=PATH (got \"" + text + "\")");
    const std::string field = text.substr(0, equals);
    NodeSelector s;
    s.value_ = text.substr(equals + 1);
    s.source_ = text;
    if (s.value_.empty()) return fail("the selector " + text + " names nothing");
    if (field == "kind") {
        s.field_ = Field::Kind;
    } else if (field == "text") {
        s.field_ = Field::Text;
    } else if (field == "picture") {
        s.field_ = Field::Picture;
    } else if (field == "tag") {
        s.field_ = Field::Tag;
        errno = 0;
        char* end = nullptr;
        const long tag = std::strtol(s.value_.c_str(), &end, 10);
        if (*end != '\0' || errno == ERANGE || tag < INT_MIN || tag > INT_MAX)
            return fail("tag= takes an integer (got \"" + s.value_ + "\")");
        s.tag_ = static_cast<int>(tag);
    } else {
        return fail("unknown selector \"" + field + "=\" (kind=, tag=, text= or picture=)");
    }
    *selector = std::move(s);
    return true;
}

bool NodeSelector::matches(const engine::Node& node) const {
    switch (field_) {
    case Field::Kind:
        return value_ == node.getKind();
    case Field::Tag:
        return node.getTag() == tag_;
    case Field::Text: {
        const std::string* text = shownText(node);
        return text && text->find(value_) != std::string::npos;
    }
    case Field::Picture: {
        const std::string* picture = shownPicture(node);
        return picture && endsWith(*picture, value_);
    }
    }
    return false;
}

engine::Node* NodeSelector::findFrontmost(engine::Node* root) const {
    return root ? frontmost(root, [this](const engine::Node& node) { return matches(node); }) : nullptr;
}

engine::Vec2 tapPoint(engine::Node& node) {
    const engine::Vec2 middle = middleOf(shownBox(node));
    if (drawsItself(node)) return middle;
    // The middle of a container's rectangle may lie beside what it shows (a
    // button's picture is centred on its origin): then the middle of the
    // frontmost thing it draws.
    const auto shows = [&](const engine::Node& n) {
        return &n != &node && drawsItself(n) && hasArea(shownBox(n));
    };
    const auto under = [&](const engine::Node& n) { return shows(n) && strictlyInside(shownBox(n), middle); };
    if (frontmost(&node, under) != nullptr) return middle;
    const engine::Node* drawn = frontmost(&node, shows);
    return drawn != nullptr ? middleOf(shownBox(*drawn)) : middle;
}

}  // namespace ebrin::app
