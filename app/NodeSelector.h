#pragma once
// How a script names a node without its coordinates (main thread). A selector
// is one of
//
//   kind=NAME      the kind that `dump` prints (exactly)
//   tag=N          the node's tag
//   text=TEXT      a label whose text contains TEXT (the rest of the line, spaces included)
//   picture=PATH   a sprite showing a picture whose path ends with PATH
//
// and finds the first node that matches among those a reader could see:
// running, neither it nor an ancestor hidden, not wholly cut away by a scroll
// view or a clipping node above it (a row scrolled out of a list), front
// first (the reverse of the drawing order).

#include "engine/core/Node.h"

#include <string>

namespace ebrin::app {

class NodeSelector {
public:
    enum class Field { Kind, Tag, Text, Picture };

    // Reads "field=value"; false, with the reason, when it is none of the forms above.
    static bool parse(const std::string& text, NodeSelector* selector, std::string* error);

    bool matches(const engine::Node& node) const;
    // The first visible, running node under `root` (itself included) that matches, front first.
    engine::Node* findFrontmost(engine::Node* root) const;

    // The selector as the script wrote it, for messages.
    const std::string& describe() const { return source_; }

private:
    Field field_ = Field::Kind;
    std::string value_;
    int tag_ = 0;
    std::string source_;
};

// Where a script's tap on `node` lands: the middle of its rectangle (of the
// part that its clipping ancestors show) when it draws itself or when that
// middle lies on something it draws, else the middle of the frontmost
// picture, text or colour it draws.
engine::Vec2 tapPoint(engine::Node& node);

}  // namespace ebrin::app
