#pragma once
// Whether the lines, speaker names and options of a scenario document fit
// their boxes, laid out by the reader's text window and choice menu with
// the fonts of the language in force (main thread; needs the Director,
// whose frame size it changes).

#include "app/lint/Findings.h"
#include "engine/core/Types.h"

namespace ebrin::app::lint {

struct Document;

// The design screen, and the 4:3 screen on which the stage is letterboxed.
inline const engine::Size kFitSizes[] = {engine::Size(1136, 640), engine::Size(1024, 768)};

void checkFit(const Document& scenario, Findings& findings);

}  // namespace ebrin::app::lint
