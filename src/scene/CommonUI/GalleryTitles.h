#pragma once
// The title lines at the top of a gallery's host. Main thread; the labels
// are added to the host, which owns them.

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace ebrin {

// Adds the lines in "Arial" at size 64, one below the other, their top 30
// points below the host's top edge, all scaled alike so that the tallest is
// a twelfth of the host's height (smaller when the widest would take more
// than four fifths of the width). Returns that scale.
float addTitleLines(engine::Node* host, const std::vector<std::string>& lines);

}  // namespace ebrin
