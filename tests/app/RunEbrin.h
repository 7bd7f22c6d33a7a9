#pragma once
// Runs the ebrin shell in process, headless, on a script, with a data folder
// of its own.

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/EngineTest.h"

namespace ebrin::app::testing {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text that the settings store of a data folder holds under `key`
// ("" when there is none, or no store opens there).
inline std::string storedString(const std::string& dataDir, const std::string& key) {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    const std::string value = store->open(dataDir + "/settings.db") ? store->getStringForKey(key, "") : "";
    engine::SettingsStore::destroyInstance();
    return value;
}

// Changes the settings store of a data folder as an earlier run would have
// left it, before a run starts there; false when it does not open or write.
inline bool editSettings(const std::string& dataDir, const std::function<void(engine::SettingsStore&)>& edit) {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    bool done = store->open(dataDir + "/settings.db");
    if (done) {
        edit(*store);
        done = store->flush();
    }
    engine::SettingsStore::destroyInstance();
    return done;
}

// The lines of a scene dump from the `occurrence`-th line (0 for the first)
// whose node is of `kind`, at any depth, through its subtree.
inline std::string subtree(const std::string& dump, const std::string& kind, int occurrence = 0) {
    std::string out;
    std::size_t depth = std::string::npos;
    std::size_t at = 0;
    while (at < dump.size()) {
        const std::size_t end = dump.find('\n', at);
        const std::string line = dump.substr(at, end - at);
        at = end == std::string::npos ? dump.size() : end + 1;
        const std::size_t indent = line.find_first_not_of(' ');
        if (depth == std::string::npos) {
            if (line.compare(indent, kind.size() + 1, kind + " ") == 0 && occurrence-- == 0) {
                depth = indent;
                out += line + "\n";
            }
        } else if (indent > depth) {
            out += line + "\n";
        } else {
            break;
        }
    }
    return out;
}

// The text the text window shows in a dump.
inline std::string shownLine(const std::string& dump) {
    const std::string window = subtree(dump, "WordLayer");
    const std::regex text("text=\"([^\"]+)\"");
    std::string last;
    for (auto it = std::sregex_iterator(window.begin(), window.end(), text); it != std::sregex_iterator(); ++it)
        last = (*it)[1];
    return last;
}

// <build>/screenshots/<name>/, emptied, with the scripts of `folder` copied
// in: a script writes its screenshots and dumps next to itself, where they
// stay for a reader's eye.
inline std::string prepareRun(const std::string& name, const std::string& folder,
                              const std::vector<std::string>& scripts) {
    namespace fs = std::filesystem;
    const std::string dir = std::string(EBRIN_SCREENSHOT_DIR) + "/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& script : scripts) fs::copy_file(folder + "/" + script, dir + "/" + script);
    return dir;
}

class RunEbrin {
public:
    // The status of `ebrin --headless --data-dir <folder>/data --script <script> extra...`.
    int play(const std::string& script, std::vector<std::string> extra = {}) {
        const std::string path = folder.file("run.script");
        std::ofstream(path) << script;
        return playFile(path, std::move(extra));
    }
    // The same with a script file (which writes its screenshots and dumps next to itself).
    int playFile(const std::string& path, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"ebrin", "--headless", "--data-dir", dataDir(), "--script", path};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        return main(static_cast<int>(argv.size()), argv.data());
    }
    std::string dataDir() const { return folder.file("data"); }

    engine::testing::TemporaryFolder folder;
};

}  // namespace ebrin::app::testing
