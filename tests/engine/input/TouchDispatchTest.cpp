/*
 * Checks who hears a touch or a tilt reading, and in which order. Layers in a running scene write
 * what they hear to one shared journal, which a test compares with the expected lines after a
 * gesture. The start of a touch is offered from front to back, and a layer's answer decides
 * whether it gets the rest of that touch. The tests then disturb this path with swallowing,
 * removal, a second finger and a disabled dispatcher. Tilt readings are not claimed: they go to
 * the running layers that asked for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/input/EventDispatcher.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

// A layer that claims touches inside a rectangle and journals what it hears.
class Pad : public Layer {
public:
    // The pool holds the new pad, so a test has to add it to the scene before a frame ends, or it
    // is destroyed.
    static Pad* create(std::vector<std::string>* journal, const std::string& name, bool swallow,
                       const Rect& area = Rect(0, 0, 1136, 640)) {
        auto* pad = createAutoreleased<Pad>();
        pad->journal_ = journal;
        pad->setName(name);
        pad->area_ = area;
        pad->setTouchEnabled(true);
        pad->setSwallowsTouches(swallow);
        return pad;
    }
    bool onTouchBegan(Touch* touch, Event* event) override {
        // The event must name the pad whose turn it is, not the one asked first.
        EXPECT_EQ(event->getCurrentTarget(), this);
        // Settled before the hook runs, so nothing the hook does can change the answer.
        const bool claim = area_.containsPoint(touch->getLocation());
        note(claim ? "began+" : "began-");
        if (onBegan) {
            auto hook = onBegan;  // the hook may replace itself
            hook(this);
        }
        // Reads only a local, as the hook may have taken this pad off the stage.
        return claim;
    }
    void onTouchMoved(Touch* touch, Event*) override {
        note("moved");
        lastDelta = touch->getDelta();
    }
    void onTouchEnded(Touch*, Event*) override { note("ended"); }
    void onTouchCancelled(Touch*, Event*) override { note("cancelled"); }
    void onAcceleration(const Acceleration& a, Event*) override {
        note("tilt");
        lastX = a.x;
    }

    // Called at the start of a touch whether the pad claims it or not, once the journal entry is
    // written. Empty unless a test sets it.
    std::function<void(Pad*)> onBegan;
    Vec2 lastDelta;
    double lastX = 0;

private:
    void note(const char* what) { journal_->push_back(getName() + "." + what); }
    std::vector<std::string>* journal_ = nullptr;
    Rect area_;
};

class TouchDispatchTest : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
    }
    // The default area covers all the points these tests touch, so a pad claims unless a test
    // gives it a smaller one.
    Pad* pad(const std::string& name, bool swallow, const Rect& area = Rect(0, 0, 1136, 640)) {
        return Pad::create(&journal_, name, swallow, area);
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(journal_);
        return out;
    }
    Scene* scene_ = nullptr;
    std::vector<std::string> journal_;
};

using Lines = std::vector<std::string>;

TEST_F(TouchDispatchTest, FrontMostIsAskedFirstAndClaimersGetTheRest) {
    // Drawing order: back (z -1), middle (z 0, child "inner" at z 5), front (z 2).
    Pad* back = pad("back", false);
    Pad* middle = pad("middle", false, Rect(0, 0, 10, 10));
    Pad* inner = pad("inner", false);
    Pad* front = pad("front", false);
    scene_->addChild(middle, 0);
    // z counts among siblings only: inner's 5 puts it in front of its parent middle, but not in
    // front of front, whose 2 beats middle's 0. That gives the order front, inner, middle, back.
    middle->addChild(inner, 5);
    scene_->addChild(front, 2);
    scene_->addChild(back, -1);

    touchBegan(Vec2(100, 100));
    EXPECT_EQ(take(), (Lines{"front.began+", "inner.began+", "middle.began-", "back.began+"}));
    // middle declined at the start because (100, 100) lies outside its 10 x 10 area, so it gets
    // neither moves nor the end.
    touchMoved(Vec2(110, 95));
    EXPECT_EQ(take(), (Lines{"front.moved", "inner.moved", "back.moved"}));
    // The step from (100, 100) to (110, 95).
    EXPECT_EQ(front->lastDelta, Vec2(10, -5));
    touchEnded(Vec2(110, 95));
    EXPECT_EQ(take(), (Lines{"front.ended", "inner.ended", "back.ended"}));
}

TEST_F(TouchDispatchTest, ASwallowingClaimHidesTheTouchFromWhatIsBehind) {
    Pad* back = pad("back", false);
    Pad* modal = pad("modal", true, Rect(0, 0, 100, 100));
    scene_->addChild(back, 0);
    scene_->addChild(modal, 1);

    tap(Vec2(50, 50));  // inside: the modal claims and swallows
    EXPECT_EQ(take(), (Lines{"modal.began+", "modal.ended"}));
    tap(Vec2(500, 500));  // outside: not claimed, so it passes despite swallowing
    EXPECT_EQ(take(), (Lines{"modal.began-", "back.began+", "back.ended"}));
}

TEST_F(TouchDispatchTest, ListenersOfNodesOffStageOrDisabledAreSkipped) {
    Pad* off = pad("off", false);  // never added
    Pad* on = pad("on", false);
    Pad* quiet = pad("quiet", false);
    scene_->addChild(on);
    scene_->addChild(quiet);
    // quiet is on stage but disabled, and off is enabled but not on stage; failing either
    // condition is enough to be skipped.
    quiet->setTouchEnabled(false);
    tap(Vec2(1, 1));
    EXPECT_EQ(take(), (Lines{"on.began+", "on.ended"}));
    (void)off;
    // Invisible nodes still hear touches: visibility is the widget's business.
    on->setVisible(false);
    tap(Vec2(1, 1));
    EXPECT_EQ(take(), (Lines{"on.began+", "on.ended"}));
}

TEST_F(TouchDispatchTest, OneTouchAtATime) {
    Pad* p = pad("p", false);
    scene_->addChild(p);
    // The dispatcher is called directly so that the test can choose the touch ids.
    auto* dispatcher = director()->getEventDispatcher();
    dispatcher->dispatchTouchBegan(1, Vec2(1, 1));
    dispatcher->dispatchTouchBegan(2, Vec2(2, 2));  // a second finger is ignored
    dispatcher->dispatchTouchMoved(2, Vec2(3, 3));
    dispatcher->dispatchTouchEnded(2, Vec2(3, 3));
    // Ends the touch that is being followed, id 1, after which no touch counts as active.
    dispatcher->dispatchTouchCancelled(1, Vec2(1, 1));
    EXPECT_EQ(take(), (Lines{"p.began+", "p.cancelled"}));
    EXPECT_FALSE(dispatcher->hasActiveTouch());
}

TEST_F(TouchDispatchTest, ListenersMayBeAddedAndRemovedDuringDispatch) {
    Pad* back = pad("back", false);
    Pad* front = pad("front", false);
    scene_->addChild(back, 0);
    scene_->addChild(front, 1);
    Pad* added = nullptr;
    // Runs within front's own delivery, while the same touch is still on its way to back.
    front->onBegan = [&](Pad* self) {
        back->removeFromParent();  // removed before its turn: not asked
        added = pad("added", false);
        scene_->addChild(added, 5);  // added during the touch: hears the next one
        // Without this the second tap would run the hook again and add another pad.
        self->onBegan = nullptr;
    };
    touchBegan(Vec2(1, 1));
    touchEnded(Vec2(1, 1));
    EXPECT_EQ(take(), (Lines{"front.began+", "front.ended"}));
    tap(Vec2(1, 1));
    // At z 5 added is now in front of front, so it is asked first. Neither swallows, so both claim
    // and both hear the end.
    EXPECT_EQ(take(), (Lines{"added.began+", "front.began+", "added.ended", "front.ended"}));
}

TEST_F(TouchDispatchTest, AHandlerMayRemoveItsOwnNode) {
    Pad* p = pad("p", false);
    scene_->addChild(p);
    // The pad still returns its claim after leaving the scene, but a claim alone does not earn it
    // later events.
    p->onBegan = [](Pad* self) { self->removeFromParent(); };
    touchBegan(Vec2(1, 1));
    touchEnded(Vec2(1, 1));  // the node is gone: no end reaches it
    EXPECT_EQ(take(), (Lines{"p.began+"}));
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(TouchDispatchTest, ATransitionCancelsTheTouchAndBlocksNewOnes) {
    Pad* p = pad("p", false);
    scene_->addChild(p);
    touchBegan(Vec2(1, 1));
    // Cancels the touch in progress, so its holder is told. Neither the late end nor the whole tap
    // that follows is delivered.
    director()->getEventDispatcher()->setTouchEnabled(false);
    touchEnded(Vec2(1, 1));
    tap(Vec2(1, 1));
    EXPECT_EQ(take(), (Lines{"p.began+", "p.cancelled"}));
    director()->getEventDispatcher()->setTouchEnabled(true);
}

TEST_F(TouchDispatchTest, DragAndTapHelpersMoveOncePerFrame) {
    Pad* p = pad("p", false);
    scene_->addChild(p);
    // 0.1 s is six frames, so the 100 units are covered in steps of 100 / 6, about 16.67.
    drag(Vec2(0, 0), Vec2(100, 0), 0.1);
    const Lines lines = take();
    ASSERT_EQ(lines.size(), 8u);  // began, six moves, ended
    EXPECT_EQ(lines.front(), "p.began+");
    EXPECT_EQ(lines.back(), "p.ended");
    EXPECT_NEAR(p->lastDelta.x, 100.0 / 6, 1e-3);
}

TEST_F(TouchDispatchTest, ATouchDirtiesTheFrameAReadingDoesNot) {
    // A flick starts a glide that only draw steps advance; a steady stream of
    // readings that moves nothing must not keep an idle reader drawing.
    scene_->addChild(pad("p", false));
    // The flag stays set until it is cleared, and building the scene may have set it. Clearing it
    // before a step shows what that step alone does.
    Director::clearFrameDirty();
    tilt(0.1);
    EXPECT_FALSE(Director::isFrameDirty());
    touchBegan(Vec2(1, 1));
    EXPECT_TRUE(Director::isFrameDirty());
    Director::clearFrameDirty();
    touchEnded(Vec2(1, 1));
    EXPECT_TRUE(Director::isFrameDirty());
}

TEST_F(TouchDispatchTest, AccelerationReachesEveryEnabledRunningLayer) {
    Pad* a = pad("a", false);
    Pad* b = pad("b", false);
    Pad* c = pad("c", false);
    for (Pad* p : {a, b, c}) p->setAccelerometerEnabled(true);
    scene_->addChild(a);
    scene_->addChild(b);  // c is not on stage
    tilt(0.25);
    EXPECT_EQ(take(), (Lines{"a.tilt", "b.tilt"}));
    EXPECT_DOUBLE_EQ(b->lastX, 0.25);
    b->setAccelerometerEnabled(false);
    // c was enabled while off the stage and needs no second call to hear readings now, whereas b
    // is on stage but switched off.
    scene_->addChild(c);
    tilt(-0.5);
    EXPECT_EQ(take(), (Lines{"a.tilt", "c.tilt"}));
}

}  // namespace
}  // namespace engine
