#pragma once
// The pieces every gallery host shows around its carousel: the close
// button, the loading label and the notice of a failed load. Main thread;
// each piece is added to the host, which owns it.

#include <functional>

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace ebrin {

class TapButton;

// The close button at the host's top-right corner, at most a sixteenth of
// the width and an eighth of the height, half a button from the edges.
TapButton* addCloseButton(engine::Node* host, std::function<void()> onClose);

// "Now loading..." at the centre of the host.
engine::Label* addLoadingLabel(engine::Node* host);

// The connection-error notice (its card and its description) at the centre
// of the host, scaled as the design screen is.
void addErrorNotice(engine::Node* host);

}  // namespace ebrin
