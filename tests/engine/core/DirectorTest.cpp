/*
 * Exercises the director's frame loop and its stack of scenes. Scenes made by the fixture write
 * lines such as enter, exit and cleanup to one shared journal; a test asks for a change, steps
 * frames, and compares what take() returns with the exact order expected. A request only notes the
 * change, and the end of the next frame carries it out, so the tests step once before they
 * compare. Others count drawn frames through a renderer of their own, or check the clock, the
 * stopped loop and the teardown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Renderer.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/input/EventDispatcher.h"
#include "engine/testing/EngineTest.h"
#include "Journaled.h"

namespace engine {
namespace {

using JournalScene = testing::Journaled<Scene>;

// Counts frames and remembers what it was asked to draw.
class CountingRenderer : public Renderer {
public:
    void beginFrame() override { ++frames; }
    void endFrame() override {}
    void drawSolidRect(const AffineTransform&, const Size&, const Color4B& color) override {
        rects.push_back(color);
    }
    int frames = 0;
    std::vector<Color4B> rects;
};

class DirectorTest : public testing::EngineTest {
protected:
    JournalScene* scene(const std::string& name) { return JournalScene::create(&journal_, name); }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        // Swapping empties the journal as it is read, so a comparison sees only the lines written
        // since the last take().
        out.swap(journal_);
        return out;
    }
    std::vector<std::string> journal_;
};

using Lines = std::vector<std::string>;

TEST_F(DirectorTest, SceneChangesTakeEffectAtTheEndOfTheFrame) {
    JournalScene* a = scene("a");
    director()->runWithScene(a);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_EQ(take(), (Lines{"a.enter", "a.entered"}));
}

TEST_F(DirectorTest, PushPopReplaceAndPopToRoot) {
    director()->runWithScene(scene("a"));
    stepFrames(1);
    take();

    director()->pushScene(scene("b"));
    stepFrames(1);
    // There is no cleanup line for a: a scene that is pushed over exits but stays on the stack, to
    // enter again on the pop.
    EXPECT_EQ(take(), (Lines{"a.leaving", "a.exit", "b.enter", "b.entered"}));
    EXPECT_EQ(director()->getSceneCount(), 2u);

    director()->popScene();
    stepFrames(1);
    EXPECT_EQ(take(), (Lines{"b.leaving", "b.exit", "b.cleanup", "a.enter", "a.entered"}));

    director()->replaceScene(scene("c"));
    stepFrames(1);
    EXPECT_EQ(take(), (Lines{"a.leaving", "a.exit", "a.cleanup", "c.enter", "c.entered"}));
    EXPECT_EQ(director()->getSceneCount(), 1u);

    director()->pushScene(scene("d"));
    stepFrames(1);
    director()->pushScene(scene("e"));
    stepFrames(1);
    take();
    director()->popToRootScene();
    stepFrames(1);
    // d was covered by e and had already left, so it is only cleaned up, without a second leaving
    // or exit. The running e goes through all three, and the root c enters last.
    EXPECT_EQ(take(), (Lines{"d.cleanup", "e.leaving", "e.exit", "e.cleanup", "c.enter", "c.entered"}));
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_EQ(director()->getRunningScene()->getName(), "c");
}

TEST_F(DirectorTest, ChangesAskedForInOneFrameAddUp) {
    director()->runWithScene(scene("a"));
    stepFrames(1);
    take();
    // Pushed over, then the pushed scene replaced before it ever showed: a
    // stays below, paused but not cleaned up.
    director()->pushScene(scene("b"));
    director()->replaceScene(scene("c"));
    stepFrames(1);
    EXPECT_EQ(take(), (Lines{"a.leaving", "a.exit", "c.enter", "c.entered"}));
    // Pushed and popped again: nothing changes at all.
    director()->pushScene(scene("d"));
    director()->popScene();
    stepFrames(1);
    EXPECT_TRUE(take().empty());
    director()->popScene();
    stepFrames(1);
    // The pop shows that a was still there under c, and that b left nothing behind on the stack.
    EXPECT_EQ(take(), (Lines{"c.leaving", "c.exit", "c.cleanup", "a.enter", "a.entered"}));
}

TEST_F(DirectorTest, APushedOverSceneIsPausedAndResumesOnPop) {
    JournalScene* a = scene("a");
    director()->runWithScene(a);
    stepFrames(1);
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    stepFrames(5);
    director()->pushScene(scene("b"));
    stepFrames(10);
    EXPECT_EQ(ticks, 6);  // the push took effect at the end of the first of those frames
    director()->popScene();
    stepFrames(5);
    // 6 + 4 = 10: the pop also waits for the end of a frame, so the first of these five does not
    // tick.
    EXPECT_EQ(ticks, 10);
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirector) {
    director()->runWithScene(scene("a"));
    stepFrames(1);
    director()->popScene();
    stepFrames(1);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(director()->tick());
    EXPECT_EQ(take(), (Lines{"a.enter", "a.entered", "a.leaving", "a.exit", "a.cleanup"}));
}

TEST_F(DirectorTest, CrossFadeEntersAtItsStartAndFinishesAtItsEnd) {
    JournalScene* a = scene("a");
    director()->runWithScene(a);
    stepFrames(1);
    take();
    JournalScene* b = scene("b");

    director()->pushScene(TransitionFade::create(1.0f, b));
    stepFrames(1);
    // Both scenes run during the fade: a has begun to leave but has not exited, and b has entered
    // but not arrived. Touches stay off until it is over.
    EXPECT_EQ(take(), (Lines{"a.leaving", "b.enter"}));
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    EXPECT_FALSE(director()->getEventDispatcher()->isTouchEnabled());

    auto* fade = dynamic_cast<TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    stepFrames(30);
    EXPECT_NEAR(fade->getProgress(), 0.5f, 0.02f);
    EXPECT_GT(fade->getOverlayOpacity(), 245);
    // 30 + 29 = 59 frames, one short of the end, so no further line may have been written yet.
    stepFrames(29);
    EXPECT_TRUE(take().empty());
    stepFrames(1);  // one second after the start
    EXPECT_EQ(take(), (Lines{"a.exit", "b.entered"}));
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_EQ(director()->getSceneCount(), 2u);  // a stays below: it was pushed over
    EXPECT_TRUE(director()->getEventDispatcher()->isTouchEnabled());

    director()->popScene();
    stepFrames(1);
    EXPECT_EQ(take(), (Lines{"b.leaving", "b.exit", "b.cleanup", "a.enter", "a.entered"}));
}

TEST_F(DirectorTest, ACrossFadeThatReplacesCleansTheOldSceneUp) {
    director()->runWithScene(scene("a"));
    stepFrames(1);
    take();
    director()->replaceScene(TransitionFade::create(0.5f, scene("b")));
    // These are 36 frames: one to put the transition on and 30 for the fade, with five to spare.
    stepSeconds(0.6);
    // The order is that of a pushed fade with a's cleanup added, which comes last, after b has
    // fully arrived.
    EXPECT_EQ(take(), (Lines{"a.leaving", "b.enter", "a.exit", "b.entered", "a.cleanup"}));
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(DirectorTest, ARendererDrawsOnlyDirtyFrames) {
    CountingRenderer renderer;
    // The renderer is a local object, so the test takes it off the director again before it goes
    // out of scope.
    director()->setRenderer(&renderer);
    Scene* s = runScene();
    EXPECT_EQ(renderer.frames, 1);
    stepFrames(10);
    EXPECT_EQ(renderer.frames, 1);  // nothing changed
    Node* node = Node::create();
    s->addChild(node);
    stepFrames(1);
    EXPECT_EQ(renderer.frames, 2);
    node->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    stepFrames(20);
    // The move changes the node on six frames (0.1 s), and those are drawn; the other 14 of the 20
    // are skipped.
    EXPECT_EQ(renderer.frames, 2 + 6);
    director()->drawScene(true);
    EXPECT_EQ(renderer.frames, 9);
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, TheFadeDrawsItsColourOverTheVisibleScene) {
    CountingRenderer renderer;
    director()->setRenderer(&renderer);
    runScene();
    director()->replaceScene(TransitionFade::create(1.0f, Scene::create(), Color3B(10, 20, 30)));
    // One frame puts the transition on, and 30 more lead to the middle of the fade, where the
    // colour is densest.
    stepFrames(31);
    ASSERT_FALSE(renderer.rects.empty());
    // The overlay has to be the last rectangle drawn, or the scene's own drawing would cover it.
    EXPECT_EQ(renderer.rects.back().r, 10);
    EXPECT_GT(renderer.rects.back().a, 240);
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, NoFramesAndNoWorkWhileTheLoopIsStopped) {
    Scene* s = runScene();
    int ticks = 0;
    s->schedule([&](float) { ++ticks; }, "tick");
    Node* node = Node::create();
    s->addChild(node);
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    director()->stopAnimation();
    const uint64_t frames = director()->getTotalFrames();
    EXPECT_FALSE(director()->tick());
    director()->mainLoop(1.0f / 60);
    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_EQ(ticks, 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    director()->startAnimation();
    stepFrames(1);
    // The stopped time is not made up: one frame after the restart there is one tick and one unit
    // of movement.
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(node->getPositionX(), 1, 1e-3);
}

TEST_F(DirectorTest, SizesFollowTheFrameAndTheVirtualClockStepsTheInterval) {
    EXPECT_EQ(director()->getWinSize(), Size(1136, 640));
    EXPECT_EQ(director()->getVisibleSize(), Size(1136, 640));
    EXPECT_EQ(director()->getVisibleOrigin(), Vec2(0, 0));
    director()->setFrameSize(Size(960, 640));
    EXPECT_EQ(director()->getVisibleSize(), Size(960, 640));
    EXPECT_EQ(Layer::create()->getContentSize(), Size(960, 640));

    director()->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30);
    runScene();
    const double before = director()->getTotalTime();
    stepFrames(3);
    // Three virtual frames of 1/30 s make 0.1 s, however long the test really takes.
    EXPECT_NEAR(director()->getTotalTime() - before, 0.1, 1e-6);
    director()->setAnimationInterval(0);  // refused
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30);
}

TEST_F(DirectorTest, TheAutoreleasePoolIsEmptyAfterEachFrame) {
    runScene();
    // Nothing takes a reference to these two nodes, so they are left to the pool, which the end of
    // the frame empties.
    Node::create();
    Node::create();
    stepFrames(1);
    EXPECT_EQ(AutoreleasePool::instance().size(), 0u);
}

TEST_F(DirectorTest, TearDownLeavesAFreshDirector) {
    Scene* s = runScene();
    // Leaves a callback scheduled, so that the teardown has something to clear away.
    s->schedule([](float) {}, "x");
    Director* old = director();
    Director::destroyInstance();
    // This asks for an instance, not for a different address, since the allocator may hand out the
    // same one again. The checks after it show that the state is fresh.
    EXPECT_NE(Director::getInstance(), nullptr);
    (void)old;
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getTotalFrames(), 0u);
}

class App : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
};

TEST_F(DirectorTest, TheApplicationRegistersItselfForItsLifetime) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        // The inner scope ends the object's life, so the last check can see that its destructor
        // took the registration back.
        App app;
        EXPECT_EQ(Application::getInstance(), &app);
        app.applicationDidEnterBackground();
        EXPECT_FALSE(director()->isAnimating());
        app.applicationWillEnterForeground();
        EXPECT_TRUE(director()->isAnimating());
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

}  // namespace
}  // namespace engine
