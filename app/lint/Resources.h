#pragma once
// The lint's view of the package's files (main thread): a path that a
// document names is resolved for the language in force as the reader
// resolves it (Babel: the language's folder, then "common"), and the file it
// resolves to is decoded as the reader would decode it. Each file is decoded
// once per run, whatever the number of languages and documents naming it.

#include "app/lint/Findings.h"

#include <map>
#include <string>

namespace ebrin::app::lint {

class Resources {
public:
    enum class Kind { Picture, Sound };

    explicit Resources(Findings& findings) : findings_(findings) {}

    // Checks that `path`, named at file:line, resolves for the current
    // language and that its file decodes; the findings go to file:line.
    void check(const std::string& path, Kind kind, const std::string& file, int line);
    // The same for a file the reader loads by a name of its own
    // (scene/FixedResources.h), which no document names: the finding goes to
    // the file, as resolved or as it would be shared ("common/<path>").
    void checkFixed(const std::string& path, Kind kind, const std::string& screen);

private:
    // Why the file does not decode, or the empty text.
    const std::string& decodeError(const std::string& resolved, Kind kind);

    Findings& findings_;
    std::map<std::string, std::string> decoded_;
};

}  // namespace ebrin::app::lint
