#include "app/SceneDump.h"

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

#include <cstdio>

namespace ebrin::app {

namespace {

std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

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
    const engine::Size& size = node->getContentSize();
    const engine::Rect box = node->getNodeToWorldTransform().apply(engine::Rect(0, 0, size.width, size.height));
    out += " box=(" + number(box.origin.x) + ", " + number(box.origin.y) + ", " + number(box.size.width) + ", " +
           number(box.size.height) + ")";
    if (const auto* label = dynamic_cast<const engine::Label*>(node)) {
        out += " text=";
        quoteInto(out, label->getString());
    }
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node); sprite && sprite->getTexture()) {
        out += " picture=";
        quoteInto(out, sprite->getTexture()->name());
    }
    out += '\n';
    for (const engine::Node* child : node->getChildren()) dump(child, depth + 1, out);
}

}  // namespace

std::string dumpTree(const engine::Node* root) {
    std::string out;
    if (root) dump(root, 0, out);
    return out;
}

}  // namespace ebrin::app
