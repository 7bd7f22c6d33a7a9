#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Types.h"
#include "engine/input/Acceleration.h"

namespace engine::testing {

// A folder under $TMPDIR (or /tmp) that is removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Functions that put a singleton of another engine part back to its first
// state; every EngineTest runs them at tear-down, after the Director is gone.
void addResetHook(std::function<void()> hook);
void runResetHooks();

// A fresh engine for each test: a Director on the virtual clock (1/60 s per
// frame) with a 1136x640 frame, a temporary data folder with its own settings
// store, and a log capture. Tear-down leaves no singleton state behind.
//
// Touch helpers take points in the frame, origin at the bottom left.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Director* director() const { return Director::getInstance(); }
    const std::string& dataDir() const { return folder_->path(); }
    LogCapture& logs() { return *logs_; }

    // Runs `scene` (a new empty one when null) and one frame, so it is on stage.
    Scene* runScene(Scene* scene = nullptr);

    void stepFrames(int frames = 1);
    // As many frames as fit in `seconds` (rounded up).
    void stepSeconds(double seconds);
    // Steps frames until `condition` holds or `timeout` of wall time passes;
    // for work finishing on another thread. Returns whether it held.
    bool stepUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

    void touchBegan(const Vec2& point);
    void touchMoved(const Vec2& point);
    void touchEnded(const Vec2& point);
    void touchCancelled(const Vec2& point);
    // Down, one frame, up at the same point.
    void tap(const Vec2& point);
    // Down at `from`, one move per frame along the line for `seconds`, up at `to`.
    void drag(const Vec2& from, const Vec2& to, double seconds = 0.25);
    void tilt(double x, double y = 0.0, double z = 0.0);
    void accelerate(const Acceleration& reading);

private:
    std::unique_ptr<TemporaryFolder> folder_;
    std::unique_ptr<LogCapture> logs_;
};

}  // namespace engine::testing
