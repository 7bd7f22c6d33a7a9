#pragma once
// The `ebrin` program: options, the window or headless loop, scripted runs.
// main.cpp only calls ebrin::app::main; tests and benchmarks drive the same
// functions in process.

#include <string>
#include <vector>

namespace ebrin::app {

struct Options {
    std::string packageDir;  // the novel package
    std::string dataDir;     // settings store and server database
    std::string apiUrl;      // empty: the embedded server
    int width = 1136;
    int height = 640;
    bool sizeGiven = false;  // --size: the window opens at the frame's size, not the last run's
    bool fullscreen = false;
    bool headless = false;
    std::string script;
    std::string lang;        // en, ja, ko, zh-CN, zh-TW; empty: from the environment
    std::string logLevel = "info";
    std::string logFile;
    std::string scene;       // a registered scene to start in
    bool devMenu = false;
    int rouletteStart = -1;  // 0..11: the login roulette's spin starts there; else at random
    std::string coverage;    // the route file of a scripted run

    // A writer's tool to run instead of the reader: "lint" or "coverage" (empty: read).
    std::string tool;
    std::vector<std::string> lintLangs;  // locale codes
    bool lintJson = false;
    std::vector<std::string> routeFiles;  // coverage: the runs to merge
    bool packageGiven = false;            // coverage: --package named one
};

// The data folder when none is given: $XDG_DATA_HOME/ebrin, else ~/.local/share/ebrin.
std::string defaultDataDir();

// Parses the command line. Returns -1 to go on, or the exit status to stop
// with at once (after --help: 0; after a usage error, of the reader, lint or
// coverage alike: 2, with the message printed).
int parseOptions(int argc, const char* const* argv, Options& options);

// Runs the reader with parsed options; returns the exit status.
int run(const Options& options);

// parseOptions, then run; what reaches it as an exception (a packaging
// error such as a missing picture) is printed as one line, status 1.
int main(int argc, const char* const* argv);

}  // namespace ebrin::app
