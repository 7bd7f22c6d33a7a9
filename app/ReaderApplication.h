#pragma once
// The reader's application object: the three moments the shell calls.
//
// Launching makes sure the per-install secret exists, sets the 1/60 s frame
// interval, runs the first scene (the one asked for with --scene, else the
// developer menu when --dev-menu is given, else the title screen), writes
// the file search paths to the debug log and sends the start-up report,
// whose failure is silent. Going to the background stops drawing and pauses
// the background music; coming back resumes both. Voices are left alone.
// Main thread.

#include "app/Shell.h"
#include "engine/core/Application.h"

namespace ebrin::app {

class ReaderApplication : public engine::Application {
public:
    explicit ReaderApplication(const Options& options) : options_(options) {}

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    const Options& options_;
};

}  // namespace ebrin::app
