#pragma once
// Runs the ebrin shell in process, headless, on a script, with a data folder
// of its own.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "engine/testing/EngineTest.h"

namespace ebrin::app::testing {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RunEbrin {
public:
    // The status of `ebrin --headless --data-dir <folder>/data --script <script> extra...`.
    int play(const std::string& script, std::vector<std::string> extra = {}) {
        const std::string path = folder.file("run.script");
        std::ofstream(path) << script;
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
