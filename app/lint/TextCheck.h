#pragma once
// Whether the interface texts of the languages have the same ids (main
// thread; switches the reader's language and puts it back).

#include "app/lint/Findings.h"
#include "io/Lang.h"

#include <vector>

namespace ebrin::app::lint {

// Reports, for each of `langs`, the ids that another language's text.xml has
// and its own lacks, and a text.xml the reader cannot use.
void checkTexts(const std::vector<Lang>& langs, Findings& findings);

}  // namespace ebrin::app::lint
