#include "app/PackageSession.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Ref.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "scene/Singletons.h"

namespace ebrin::app {

namespace fs = std::filesystem;

PackageSession::PackageSession(const std::string& packageDir) {
    levelBefore_ = engine::getLogLevel();
    engine::setLogLevel(engine::LogLevel::Error);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ebrin-tool-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({packageDir});
    files->setWritablePath(folder_);
    engine::SettingsStore::getInstance()->open(folder_ + "/settings.db");
    if (fs::is_directory(packageDir + "/fonts"))
        engine::FontLibrary::getInstance().addFontDirectory(packageDir + "/fonts");
}

PackageSession::~PackageSession() {
    engine::AutoreleasePool::instance().drain();
    destroyCoreSingletons();
    engine::Director::destroyInstance();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::SettingsStore::destroyInstance();
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
    engine::setLogLevel(levelBefore_);
}

}  // namespace ebrin::app
