#pragma once
// The reader's singletons for a writer's tool that reads a package without
// playing it (`ebrin lint`, `ebrin coverage`), main thread: the package as
// the search path, a settings store of its own in a temporary folder (the
// reader's language is a setting), the package's fonts, and only errors in
// the log, since what the reader would log is the tool's to report. All of
// it is torn down, and the log level put back, when the session ends. A
// temporary folder that cannot be made throws std::runtime_error.

#include "engine/core/Log.h"

#include <string>

namespace ebrin::app {

class PackageSession {
public:
    explicit PackageSession(const std::string& packageDir);
    ~PackageSession();
    PackageSession(const PackageSession&) = delete;
    PackageSession& operator=(const PackageSession&) = delete;

private:
    std::string folder_;
    engine::LogLevel levelBefore_ = engine::LogLevel::Info;
};

}  // namespace ebrin::app
