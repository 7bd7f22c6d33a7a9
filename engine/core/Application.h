#pragma once

namespace engine {

// The program's entry into the engine. Exactly one exists; the constructor
// registers it as the shared instance and the destructor unregisters it. The
// shell calls the three moments below.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    // Launching has finished: set up the first scene. Returns whether the
    // launch succeeded.
    virtual bool applicationDidFinishLaunching() = 0;
    // The program is hidden: stop drawing, pause the music.
    virtual void applicationDidEnterBackground() = 0;
    // The program is shown again.
    virtual void applicationWillEnterForeground() = 0;

private:
    static Application* instance_;
};

}  // namespace engine
