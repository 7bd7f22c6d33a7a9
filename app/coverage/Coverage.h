#pragma once
// `ebrin coverage FILE... [--package DIR]`: merges the routes of scripted
// runs (RouteFile.h) and prints, per scenario of the package's scenario
// document, the share of its lines and of its choices' options that some run
// reached, then every line and option that no run reached, where it stands:
//
//   Route coverage of 2 runs: common/xml/scenario.xml (en)
//     scenario 1: lines 18 of 18 (100%), options 2 of 2 (100%)
//     …
//   Not reached:
//     common/xml/scenario.xml:120: line 1 of scenario 4: Kaede and I stayed on the pier…
//
// Main thread; sets up and tears down the reader's singletons itself.

#include "app/coverage/RouteFile.h"

#include <string>
#include <vector>

namespace ebrin::app::coverage {

// The report of merged runs over the package's scenario document, in the
// language of the first run; false, with the reason, when the document
// cannot be read.
bool report(const std::vector<Route>& runs, const std::string& packageDir, std::string* text);

struct Options {
    std::vector<std::string> files;
    // The package; empty: the one the runs name, else the sample novel.
    std::string packageDir;
    std::string defaultPackageDir;
};

// Reads the files and prints the report; 0, or 2 with a message when a file
// or the package cannot be read.
int run(const Options& options);

}  // namespace ebrin::app::coverage
