/*
 * Hooks into the reader's route for as long as the object lives and rewrites the whole file from
 * the current items and options at each change.
 */
#include "app/coverage/RouteRecorder.h"

#include <filesystem>

#include "app/coverage/RouteFile.h"
#include "engine/core/Log.h"
#include "io/Babel.h"
#include "io/Lang.h"
#include "scene/NovelScene/ReadingRoute.h"

namespace ebrin::app::coverage {

// The package path is made absolute and normalised, so the recorded name holds whatever directory
// a later command runs from.
RouteRecorder::RouteRecorder(std::string path, std::string packageDir)
    : path_(std::move(path)), packageDir_(std::filesystem::absolute(packageDir).lexically_normal().string()) {
    ReadingRoute::getInstance()->setOnChange([this] {
        if (!write()) engine::logError("RouteRecorder: cannot write %s", path_.c_str());
    });
}

// The callback captures this, so it must be gone before the members are.
RouteRecorder::~RouteRecorder() { ReadingRoute::getInstance()->removeOnChange(); }

bool RouteRecorder::write() const {
    const ReadingRoute* reading = ReadingRoute::getInstance();
    Route route;
    route.package = packageDir_;
    route.language = langToLocale(Babel::getInstance()->getCurrentLanguage());
    route.items = reading->getItems();
    route.options = reading->getOptions();
    return writeRoute(route, path_);
}

}  // namespace ebrin::app::coverage
