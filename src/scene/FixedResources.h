#pragma once
// The files the reader loads by names of its own rather than names a
// package's documents give: the interface's pictures, the title screen's
// pictures and music, and the documents themselves. A package provides each
// one for every language, as Babel resolves it (the language's folder, then
// "common/"); the reader stops on a missing one. `ebrin lint` checks a
// package against this list, the sample novel's checks read it, and a test
// holds it to the names the reader's sources give, so that a name added to a
// screen is added here too. Constant data, built on first use; any thread.

#include <string>
#include <vector>

namespace ebrin {

enum class FixedResourceKind { Picture, Sound, Document };

struct FixedResource {
  std::string path;  // as the reader asks Babel for it: "ui/novel_end_button_lu.webp"
  FixedResourceKind kind;
  const char* screen;  // what the reader uses it for, for messages: "the ending"
};

// Every one, in the list's order, with each "%02d" name expanded to the
// numbers the reader asks for.
const std::vector<FixedResource>& fixedResources();

// The names as the reader's sources spell them: a "%02d" name once, unexpanded.
std::vector<std::string> fixedResourceNames();

}  // namespace ebrin
