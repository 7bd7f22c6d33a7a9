/*
 * Gives each test a fresh engine and moves it along by hand. Set-up and tear-down share one reset
 * of the singletons, so a test also starts clean after code that ran outside the fixture. The step
 * helpers tick the Director, and touches and accelerometer readings go straight to its event
 * dispatcher, so a test decides between which frames its input arrives.
 */
#include "engine/testing/EngineTest.h"

#include <ftw.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/TextInput.h"
#include "engine/net/HttpClient.h"
#include "engine/store/SettingsStore.h"

namespace engine::testing {

namespace {

// Built on first use, so a hook can be registered from a static initializer in another source
// file.
std::vector<std::function<void()>>& resetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// Callback for nftw: a non-zero result, here a failed removal, stops the walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void resetSingletons() {
    Director::destroyInstance();
    // Requests in flight die with the engine; their handlers must not reach the next test.
    HttpClient::destroyInstance();
    AudioEngine::destroyInstance();
    TextInput::getInstance()->detach(TextInput::getInstance()->getReceiver());
    // Drained here so that objects waiting for release are gone before the hooks run, and again at
    // the end for what the later steps leave in the pool.
    AutoreleasePool::instance().drain();
    runResetHooks();
    NotificationCenter::destroyInstance();
    SettingsStore::destroyInstance();
    FileUtils::destroyInstance();
    AutoreleasePool::instance().drain();
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/ebrin-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = buffer.data();
}

// FTW_DEPTH visits a folder after its contents, since a folder must be empty to be removed.
// FTW_PHYS does not follow symbolic links, so a link goes and its target stays.
TemporaryFolder::~TemporaryFolder() { ::nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

void addResetHook(std::function<void()> hook) { resetHooks().push_back(std::move(hook)); }

void runResetHooks() {
    // A hook must not add another one: growing the vector would invalidate this loop.
    for (auto& hook : resetHooks()) hook();
}

void EngineTest::SetUp() {
    resetSingletons();
    logs_ = std::make_unique<LogCapture>();
    folder_ = std::make_unique<TemporaryFolder>();
    FileUtils::getInstance()->setWritablePath(folder_->path());
    SettingsStore::getInstance()->open(folder_->file("settings.db"));
    Director* d = Director::getInstance();
    d->setClock(std::make_unique<VirtualClock>());
    d->setFrameSize(Size(1136, 640));
    d->setAnimationInterval(1.0 / 60.0);
}

void EngineTest::TearDown() {
    // The singletons go first, while their folder still exists and the log is still captured.
    resetSingletons();
    setLogLevel(LogLevel::Info);
    setLogFile("");
    folder_.reset();
    logs_.reset();
}

Scene* EngineTest::runScene(Scene* scene) {
    if (!scene) scene = Scene::create();
    if (director()->getRunningScene() || director()->getSceneCount() > 0) {
        director()->replaceScene(scene);
    } else {
        director()->runWithScene(scene);
    }
    stepFrames(1);
    return scene;
}

void EngineTest::stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) director()->tick();
}

// At 60 frames a second, 0.25 s is 15 frames and 0.26 s (15.6) becomes 16. Without the small
// subtraction, a quotient a rounding error above 15 would also give 16.
void EngineTest::stepSeconds(double seconds) {
    const double frames = seconds / director()->getAnimationInterval();
    // A hair under a whole number of frames still counts as that number.
    stepFrames(static_cast<int>(std::ceil(frames - 1e-9)));
}

// The condition is tested before the first tick, so one that already holds costs no frame. The
// limit uses the steady clock because the wait is for real threads, which virtual time does not
// measure.
bool EngineTest::stepUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        director()->tick();
        std::this_thread::yield();
    }
    return true;
}

void EngineTest::touchBegan(const Vec2& point) { director()->getEventDispatcher()->dispatchTouchBegan(0, point); }
void EngineTest::touchMoved(const Vec2& point) { director()->getEventDispatcher()->dispatchTouchMoved(0, point); }
void EngineTest::touchEnded(const Vec2& point) { director()->getEventDispatcher()->dispatchTouchEnded(0, point); }
void EngineTest::touchCancelled(const Vec2& point) {
    director()->getEventDispatcher()->dispatchTouchCancelled(0, point);
}

void EngineTest::tap(const Vec2& point) {
    touchBegan(point);
    stepFrames(1);
    touchEnded(point);
}

void EngineTest::drag(const Vec2& from, const Vec2& to, double seconds) {
    // With the default 0.25 s at 60 frames a second this makes 15 moves. At least one is made, so
    // a drag of zero seconds still reaches `to` before the release.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / director()->getAnimationInterval())));
    touchBegan(from);
    for (int i = 1; i <= steps; ++i) {
        stepFrames(1);
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMoved(from + (to - from) * t);
    }
    touchEnded(to);
}

void EngineTest::tilt(double x, double y, double z) {
    Acceleration reading;
    reading.x = x;
    reading.y = y;
    reading.z = z;
    reading.timestamp = director()->getTotalTime();
    accelerate(reading);
}

void EngineTest::accelerate(const Acceleration& reading) {
    director()->getEventDispatcher()->dispatchAcceleration(reading);
}

}  // namespace engine::testing
