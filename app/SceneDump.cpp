/*
 * Turns a node tree into text by walking it depth first, a parent before its children, with one
 * string handed down the recursion. The values of a line come partly from helpers that are also
 * callable from outside, so a search by text or picture compares what the dump prints. The walk
 * only reads the nodes.
 */
#include "app/SceneDump.h"

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

#include <cstdio>

namespace ebrin::app {

namespace {

std::string number(float v) {
    char buffer[32];
    // %g keeps six significant digits and drops trailing zeros: 568 prints as "568", 0.5 as "0.5".
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// Escapes quotes, backslashes and newlines, so a label of several lines still takes one line of
// the dump. Other bytes, UTF-8 included, pass unchanged.
void quoteInto(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    out += '"';
}

void dump(const engine::Node* node, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += node->getKind();
    out += " tag=" + std::to_string(node->getTag());
    out += " z=" + std::to_string(node->getLocalZOrder());
    out += " pos=(" + number(node->getPositionX()) + ", " + number(node->getPositionY()) + ")";
    out += " scale=(" + number(node->getScaleX()) + ", " + number(node->getScaleY()) + ")";
    out += " visible=" + std::string(node->isVisible() ? "1" : "0");
    out += " opacity=" + std::to_string(node->getDisplayedOpacity());
    const engine::Rect box = screenBox(*node);
    out += " box=(" + number(box.origin.x) + ", " + number(box.origin.y) + ", " + number(box.size.width) + ", " +
           number(box.size.height) + ")";
    if (const std::string* text = shownText(*node)) {
        out += " text=";
        quoteInto(out, *text);
    }
    if (const std::string* picture = shownPicture(*node)) {
        out += " picture=";
        quoteInto(out, *picture);
    }
    out += '\n';
    // Hidden nodes are printed too, with their children; visible=0 marks them.
    for (const engine::Node* child : node->getChildren()) dump(child, depth + 1, out);
}

}  // namespace

// Takes the rectangle from the node's own origin to its content size and maps it through the
// parents' transforms as well as its own.
engine::Rect screenBox(const engine::Node& node) {
    const engine::Size& size = node.getContentSize();
    return node.getNodeToWorldTransform().apply(engine::Rect(0, 0, size.width, size.height));
}

const std::string* shownText(const engine::Node& node) {
    const auto* label = dynamic_cast<const engine::Label*>(&node);
    return label ? &label->getString() : nullptr;
}

// A sprite without a texture gives nullptr, just like a node that is no sprite.
const std::string* shownPicture(const engine::Node& node) {
    const auto* sprite = dynamic_cast<const engine::Sprite*>(&node);
    return sprite && sprite->getTexture() ? &sprite->getTexture()->name() : nullptr;
}

std::string dumpTree(const engine::Node* root) {
    std::string out;
    if (root) dump(root, 0, out);
    return out;
}

}  // namespace ebrin::app
