#pragma once

#include <string>

#include "engine/core/Types.h"

namespace ebrin {

// The backlog: the last lines the reading scene showed, read again in a
// scrolling list. The screen itself arrives with its own change; the entries
// are kept by the reading scene from now on.
class LogScene {
 public:
  // One shown line: the speaker's colour, and the speaker and text with the
  // reader's name substituted.
  struct History {
    engine::Color3B color;
    std::string speaker;
    std::string text;
  };
};

}  // namespace ebrin
