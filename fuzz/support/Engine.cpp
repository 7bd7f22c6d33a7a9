/*
 * Runs one headless engine per process for the fuzz targets and takes it down at exit. The
 * constructor makes a temporary folder, points the file search and the settings store into it, and
 * gives the Director a virtual clock, so that frames pass only as ticks are asked for. A target
 * writes its document into the package folder, restarts the core so that the next reader starts
 * afresh, and then ticks. At exit the engine goes first and its folder after it.
 */
#include "support/FuzzTarget.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/net/HttpClient.h"
#include "engine/core/Ref.h"
#include "engine/store/SettingsStore.h"
#include "io/Babel.h"
#include "scene/Singletons.h"

namespace ebrin::fuzz {

namespace {

// mkdtemp replaces the X's in place, so it gets a writable, NUL-terminated copy of the pattern,
// and the name is read back from that buffer. An empty TMPDIR counts as unset, since it would
// otherwise put the folder at the root.
std::string makeTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/ebrin-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    return buffer.data();
}

// The result of remove goes back to nftw, so the first entry that cannot be removed ends the walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Built on its first call, which the Engine constructor makes before std::atexit; the string is
// therefore still alive when removeFolder reads it.
std::string& folderToRemove() {
    static std::string folder;
    return folder;
}

void removeFolder() {
    // FTW_DEPTH visits a folder's contents before the folder itself, which must be empty to be
    // removed; FTW_PHYS does not follow symbolic links out of it.
    if (!folderToRemove().empty()) ::nftw(folderToRemove().c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// The tests' private font configuration: what the readers lay out does not
// depend on the machine's fonts, and the system configuration's rules (which
// fontconfig keeps until exit) are not taken for a leak.
void useOwnFonts(const std::string& folder) {
    // A configuration already named in the environment wins.
    if (std::getenv("FONTCONFIG_FILE") != nullptr) return;
    const std::string file = folder + "/fonts.conf";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                           "  <dir>" EBRIN_FUZZ_SOURCE_DIR "/package/fonts</dir>\n"
                           "  <dir>/usr/share/fonts/truetype/liberation2</dir>\n"
                           "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                           "  <dir>/usr/share/fonts/opentype/noto</dir>\n"
                           "  <cachedir>" EBRIN_FUZZ_BUILD_DIR "/fontconfig-cache</cachedir>\n"
                           "  <config></config>\n</fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
}

}  // namespace

Engine& Engine::get() {
    static Engine engine;
    return engine;
}

Engine::Engine() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (std::getenv("EBRIN_FUZZ_LOG") == nullptr) engine::setLogLevel(engine::LogLevel::None);
    const std::string root = makeTemporaryFolder();
    folderToRemove() = root;
    // Registered while the static Engine is still being built, so at exit, which runs in reverse
    // order, ~Engine comes first and the folder is deleted after it.
    std::atexit(removeFolder);
    useOwnFonts(root);
    dataDir_ = root + "/data";
    packageDir_ = root + "/package";
    std::filesystem::create_directories(dataDir_);
    std::filesystem::create_directories(packageDir_);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(dataDir_);
    files->setSearchPaths({packageDir_, EBRIN_FUZZ_SOURCE_DIR "/tests/fixtures/scene"});
    engine::SettingsStore::getInstance()->open(dataDir_ + "/settings.db");
    engine::Director* director = engine::Director::getInstance();
    director->setClock(std::make_unique<engine::VirtualClock>());
    director->setFrameSize(engine::Size(1136, 640));
    director->setAnimationInterval(1.0 / 60.0);
    Babel::getInstance()->setLanguage(Lang::English);
}

// Everything goes before the process ends, so that what is left over is a leak.
Engine::~Engine() {
    // Kept objects are released while the Director and the other singletons still exist.
    kept_.clear();
    engine::Director::destroyInstance();
    engine::HttpClient::destroyInstance();
    engine::AudioEngine::destroyInstance();
    engine::AutoreleasePool::instance().drain();
    destroyCoreSingletons();
    engine::NotificationCenter::destroyInstance();
    engine::SettingsStore::destroyInstance();
    engine::FileUtils::destroyInstance();
    // Drained again for whatever the teardown above left in the pool.
    engine::AutoreleasePool::instance().drain();
}

void Engine::writePackageFile(const std::string& path, const std::string& content) const {
    const std::filesystem::path file = packageDir_ + "/" + path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

void Engine::tick(int frames) const {
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->tick();
}

void Engine::restartCore() const {
    destroyCoreSingletons();
    engine::AutoreleasePool::instance().drain();
}

}  // namespace ebrin::fuzz
