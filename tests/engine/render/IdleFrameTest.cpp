// A reader resting on a line: frames keep running (the scheduler, the tilt
// readings), nothing changes, and nothing is allocated.
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/testing/DrawnEngineTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (its header is not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

// Counts the allocations of this process while counting is on, through the
// allocator's own hook (every malloc and operator new passes it).
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

#if defined(__SANITIZE_ADDRESS__)
void onAllocation(const volatile void*, std::size_t) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
void onFree(const volatile void*) {}

bool installCounter() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocation, onFree) != 0;
    return installed;
}
#else
bool installCounter() { return false; }
#endif

}  // namespace

namespace engine {
namespace {

class TiltedLayer : public Layer {
public:
    static TiltedLayer* create() { return createAutoreleased<TiltedLayer>(); }
    bool init() override {
        if (!Layer::init()) return false;
        setAccelerometerEnabled(true);
        return true;
    }
    void onAcceleration(const Acceleration& reading, Event*) override { lastX = reading.x; }
    double lastX = 0;
};

class IdleFrameTest : public testing::DrawnEngineTest {
protected:
    void TearDown() override {
        counting = false;
        testing::DrawnEngineTest::TearDown();
    }
};

TEST_F(IdleFrameTest, ARestingSceneAllocatesNothing) {
    if (!installCounter()) GTEST_SKIP() << "allocations are counted through the sanitizer's allocator";
    Scene* scene = runScene();
    scene->addChild(LayerColor::create(Color4B(20, 30, 60, 255)));
    TiltedLayer* stage = TiltedLayer::create();
    scene->addChild(stage);
    Sprite* picture = Sprite::create();
    picture->setPosition(Vec2(568, 320));
    stage->addChild(picture);
    Label* line = Label::createWithSystemFont("A line that stays on screen", "", 28);
    line->setPosition(Vec2(568, 120));
    scene->addChild(line, 1);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 0.5f, Node::kRepeatForever, 0.0f, "auto");

    // Settle: the first frames draw and fill caches.
    for (int i = 0; i < 30; ++i) {
        tilt(0.1);
        stepFrames(1);
    }
    allocations = 0;
    counting = true;
    for (int i = 0; i < 120; ++i) {
        tilt(0.1);
        stepFrames(1);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GE(ticks, 4);
    EXPECT_DOUBLE_EQ(stage->lastX, 0.1);
}

}  // namespace
}  // namespace engine
