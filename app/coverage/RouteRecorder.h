#pragma once
// Keeps a route file (RouteFile.h) up to date with the reader's route while
// it lives (main thread): written at once, and again whenever the route
// grows, so that a run that is killed still leaves what it reached.

#include <string>

namespace ebrin::app::coverage {

class RouteRecorder {
public:
    RouteRecorder(std::string path, std::string packageDir);
    ~RouteRecorder();
    RouteRecorder(const RouteRecorder&) = delete;
    RouteRecorder& operator=(const RouteRecorder&) = delete;

    // False when the file could not be written.
    bool write() const;

private:
    std::string path_;
    std::string packageDir_;
};

}  // namespace ebrin::app::coverage
