#pragma once
// `ebrin lint`: checks a novel package without opening a window, with the
// reader's own resolution rules, document reader, script loader, decoders,
// fonts and text layout, and prints one line per finding:
//
//   file:line: error|warning: message
//
// It checks, for each language asked for: that every picture and sound the
// documents name, and every one the reader loads by a name of its own
// (scene/FixedResources.h), resolves and decodes; the ids of scenarios, lines and
// choices; that jumps (targets, and the literal arguments of jump() in
// scripts) land on a line; that scripts compile; that the objects, keys and
// actions of the directions are defined; speaker colours; that every
// language has the same interface texts; and that lines, speaker names and
// options fit their boxes at 1136x640 and 1024x768.
//
// Runs on the main thread with the engine's singletons to itself: it sets
// them up and tears them down.

#include "app/lint/Findings.h"

#include <string>
#include <vector>

namespace ebrin::app::lint {

struct Options {
    std::string packageDir;
    std::vector<std::string> langs;  // locale codes; empty: English
    bool json = false;
};

// The findings of the package, for the languages asked for.
Findings lintPackage(const Options& options);

// lintPackage, printed to standard output; 1 when there is an error, else 0.
int run(const Options& options);

}  // namespace ebrin::app::lint
