/*
 * Sets up the engine's singletons around one package and tears them down when the object goes out
 * of scope. They are shared by the whole process, so sessions must not overlap: the end of one
 * would destroy what the other is using.
 */
#include "app/PackageSession.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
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
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp ? tmp : "/tmp";
    // mkdtemp replaces the six X characters in place, so the string must be writable and
    // afterwards holds the real folder name.
    std::string pattern = base + "/ebrin-tool-XXXXXX";
    // Without a folder of its own the settings store would land wherever "/settings.db" leads.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("PackageSession: cannot make a temporary folder in " + base + ": " +
                                 std::strerror(errno));
    folder_ = pattern;
    levelBefore_ = engine::getLogLevel();
    engine::setLogLevel(engine::LogLevel::Error);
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
    // The settings store is destroyed before its folder is deleted, and a failed deletion is
    // ignored rather than thrown from the destructor.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    engine::setLogLevel(levelBefore_);
}

}  // namespace ebrin::app
