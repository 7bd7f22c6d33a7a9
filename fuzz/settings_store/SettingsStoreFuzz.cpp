// The settings store opening a file: each input is the file found where the
// store lives. Whatever it holds, the store opens (moving a broken file aside
// and keeping what it can read), answers reads, and keeps a write.
#include <filesystem>
#include <fstream>

#include "engine/store/SettingsStore.h"
#include "support/FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ebrin::fuzz::Engine::get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const std::string folder = ebrin::fuzz::Engine::get().dataDir() + "/store";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = folder + "/settings.db";
    std::ofstream(path, std::ios::binary) << ebrin::fuzz::text(data, size);

    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    if (!store->open(path)) __builtin_trap();  // a file, however broken, never locks the reader out
    store->getStringForKey("kSecretKey");
    store->getStringForKey("auto_save");
    store->getIntegerForKey("kPointKey", 900);
    store->getFloatForKey("kTextSpeedKey", 0.5f);
    store->getBoolForKey("kParallaxKey", true);
    store->getDoubleForKey("kNextPresentKey", 1.0);
    store->setIntegerForKey("kPointKey", 901);
    store->flush();
    if (store->getIntegerForKey("kPointKey", 900) != 901) __builtin_trap();
    engine::SettingsStore::destroyInstance();
    return 0;
}
