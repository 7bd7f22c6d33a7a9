/*
 * Runs actions on a node at 60 frames a second and compares the node's state after an exact number
 * of frames. Stepping frames drives the director, which steps the actions; the tests then read
 * position, opacity, visibility, the count of running actions, or a journal filled by callbacks.
 * Much of it is about timing: how a frame's time is divided between the parts of a composite. The
 * rest covers easing, stopping, repeating and finishing early. An action takes its first step on
 * the next frame, so n frames give n / 60 seconds of progress.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ActionManager.h"
#include "engine/core/Actions.h"
#include "engine/core/Node.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

class ActionTest : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
        node_ = Node::create();
        scene_->addChild(node_);
    }
    // Frames of 1/60 s.
    static constexpr float kFrame = 1.0f / 60.0f;
    Scene* scene_ = nullptr;
    Node* node_ = nullptr;
};

TEST_F(ActionTest, IntervalActionsReachTheirEndAfterTheirDuration) {
    node_->setPosition(10, 10);
    node_->runAction(MoveTo::create(0.5f, Vec2(40, 70)));
    // 15 frames are 0.25 s, half the duration: x is 10 + 30 / 2 = 25 and y is 10 + 60 / 2 = 40.
    stepFrames(15);
    EXPECT_NEAR(node_->getPositionX(), 25, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), 40, 1e-3);
    stepFrames(15);
    EXPECT_EQ(node_->getPosition(), Vec2(40, 70));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);

    node_->runAction(MoveBy::create(1.0f, Vec2(-40, 0)));
    node_->runAction(ScaleTo::create(1.0f, 3.0f, 0.5f));
    node_->setOpacity(200);
    node_->runAction(FadeTo::create(1.0f, 100));
    stepFrames(60);
    EXPECT_EQ(node_->getPosition(), Vec2(0, 70));
    EXPECT_FLOAT_EQ(node_->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(node_->getScaleY(), 0.5f);
    EXPECT_EQ(node_->getOpacity(), 100);

    node_->runAction(FadeOut::create(0.25f));
    stepSeconds(0.25);
    EXPECT_EQ(node_->getOpacity(), 0);
    node_->runAction(FadeIn::create(0.25f));
    stepSeconds(0.25);
    EXPECT_EQ(node_->getOpacity(), 255);
}

TEST_F(ActionTest, MovesAddUpWithOtherChanges) {
    node_->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    node_->runAction(MoveBy::create(1.0f, Vec2(0, 60)));
    stepFrames(30);
    node_->setPositionX(node_->getPositionX() + 100);  // a nudge from elsewhere (tilt)
    stepFrames(30);
    // 30 + 100 + 30 = 160: a move adds to the position it finds, so neither the other move nor the
    // nudge is overwritten. A move that wrote its start plus an offset would end at 60.
    EXPECT_NEAR(node_->getPositionX(), 160, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), 60, 1e-3);
}

TEST_F(ActionTest, SequenceHandsLeftoverTimeOnAndRunsInstantPartsWhenReached) {
    std::vector<std::string> journal;
    auto note = [&](const char* what) { return CallFunc::create([&journal, what] { journal.push_back(what); }); };
    // 0.1 s of delay ends inside the 6th frame... (0.1 = 6 frames exactly)
    node_->runAction(Sequence::create({note("start"), DelayTime::create(0.1f), note("after delay"),
                                       MoveBy::create(0.05f, Vec2(30, 0)), note("after move"),
                                       DelayTime::create(0.0f), note("after zero delay")}));
    stepFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"start"}));
    stepFrames(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "after delay"}));
    // The move got no time yet: it started exactly at the boundary.
    EXPECT_NEAR(node_->getPositionX(), 0, 1e-3);
    stepFrames(3);  // 0.05 s = 3 frames
    // The zero delay takes no frame of its own: the call after it runs in the same frame that ends
    // the move.
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "after delay", "after move", "after zero delay"}));
    EXPECT_FLOAT_EQ(node_->getPositionX(), 30);
}

TEST_F(ActionTest, LeftoverTimeCarriesIntoTheNextPartWithinTheFrame) {
    // Parts of 0.025 s on frames of 1/60 s: the second part starts in the
    // middle of frame 2 and has moved by the remainder at its end.
    node_->runAction(Sequence::create({MoveBy::create(0.025f, Vec2(25, 0)), MoveBy::create(0.025f, Vec2(0, 25))}));
    stepFrames(2);  // 0.0333 s
    EXPECT_FLOAT_EQ(node_->getPositionX(), 25);
    // Two frames are 0.0333 s. The first part uses 0.025 s, and the 0.0083 s left over are a third
    // of the second part, so y is about 8.33.
    EXPECT_NEAR(node_->getPositionY(), (2 * kFrame - 0.025f) / 0.025f * 25, 1e-3);
    stepFrames(1);
    EXPECT_FLOAT_EQ(node_->getPositionY(), 25);
}

TEST_F(ActionTest, ZeroLengthActionsCompleteOnTheFirstStep) {
    node_->runAction(MoveTo::create(0.0f, Vec2(5, 5)));
    node_->runAction(Sequence::create({}));
    node_->runAction(Spawn::create({DelayTime::create(0.0f)}));
    // All three count as running until a step ends them, even the empty sequence: runAction itself
    // completes nothing.
    EXPECT_EQ(node_->getNumberOfRunningActions(), 3u);
    stepFrames(1);
    EXPECT_EQ(node_->getPosition(), Vec2(5, 5));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnRunsPartsTogetherForTheLongest) {
    int calls = 0;
    auto* spawn = Spawn::create({MoveBy::create(0.5f, Vec2(10, 0)), FadeTo::create(1.0f, 0),
                                 CallFunc::create([&] { ++calls; })});
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    node_->runAction(spawn);
    stepFrames(1);
    EXPECT_EQ(calls, 1);
    stepFrames(29);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 10);
    // At half its time the fade from 255 to 0 stands at 127.5, hence the tolerance of 1 for
    // rounding.
    EXPECT_NEAR(node_->getOpacity(), 128, 1);
    stepFrames(30);
    EXPECT_EQ(node_->getOpacity(), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, EaseInOutFollowsItsRate) {
    EXPECT_FLOAT_EQ(EaseInOut::ease(0.0f, 3), 0.0f);
    EXPECT_FLOAT_EQ(EaseInOut::ease(0.25f, 3), 0.0625f);  // 0.5 * 0.5^3
    EXPECT_FLOAT_EQ(EaseInOut::ease(0.5f, 3), 0.5f);
    // The second half mirrors the first: 1 - 0.5 * (2 - 2 * 0.75)^3 = 1 - 0.0625 = 0.9375.
    EXPECT_FLOAT_EQ(EaseInOut::ease(0.75f, 3), 0.9375f);
    EXPECT_FLOAT_EQ(EaseInOut::ease(1.0f, 3), 1.0f);

    node_->runAction(EaseInOut::create(MoveBy::create(1.0f, Vec2(100, 0)), 2.0f));
    stepFrames(15);
    EXPECT_NEAR(node_->getPositionX(), 12.5, 1e-3);  // 0.5 * (0.5)^2
    stepFrames(45);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 100);
}

TEST_F(ActionTest, EasedSequenceStillRunsEveryPart) {
    int calls = 0;
    node_->runAction(EaseInOut::create(
        Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] { ++calls; }),
                          MoveBy::create(0.5f, Vec2(0, 10))}),
        2.0f));
    // The curve passes 0.5 at half time whatever the rate, so the call in the middle is still due
    // after 30 frames. It must run once, and both moves must arrive in full.
    stepFrames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node_->getPosition(), Vec2(10, 10));
}

TEST_F(ActionTest, ShowHidePlaceAndRemoveSelf) {
    node_->runAction(Sequence::create({Hide::create(), DelayTime::create(0.1f), Show::create()}));
    stepFrames(1);
    EXPECT_FALSE(node_->isVisible());
    // The first frame already used 1/60 s of the delay, so seven frames in all go one beyond the
    // six that 0.1 s needs.
    stepFrames(6);
    EXPECT_TRUE(node_->isVisible());
    node_->runAction(Place::create(Vec2(3, 4)));
    stepFrames(1);
    EXPECT_EQ(node_->getPosition(), Vec2(3, 4));
    node_->runAction(RemoveSelf::create());
    stepFrames(1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(ActionTest, StopAllAndStopByTag) {
    // Held by a RefPtr, because stopping the action drops the manager's hold on it and its target
    // is read after that.
    RefPtr<MoveBy> tagged(MoveBy::create(1.0f, Vec2(60, 0)));
    tagged->setTag(7);
    node_->runAction(tagged.get());
    node_->runAction(MoveBy::create(1.0f, Vec2(0, 60)));
    EXPECT_EQ(node_->getActionByTag(7), tagged.get());
    stepFrames(30);
    node_->stopActionByTag(7);
    EXPECT_EQ(node_->getActionByTag(7), nullptr);
    EXPECT_EQ(tagged->getTarget(), nullptr);
    stepFrames(30);
    // Stopping keeps what was done: 30 of the 60 units, after half a second.
    EXPECT_NEAR(node_->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), 60, 1e-3);

    node_->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    node_->runAction(FadeOut::create(1.0f));
    node_->stopAllActions();
    stepFrames(10);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node_->getPositionX(), 30, 1e-3);
    EXPECT_EQ(node_->getOpacity(), 255);
}

TEST_F(ActionTest, ACallbackThatStopsTheActionsEndsTheSequenceThere) {
    int after = 0;
    // The callback stops the very sequence that is running it. The sequence must notice this
    // before it goes on to the next part, which would otherwise be due in the same frame.
    node_->runAction(Sequence::create({CallFuncN::create([](Node* n) { n->stopAllActions(); }),
                                       CallFunc::create([&] { ++after; })}));
    stepFrames(2);
    EXPECT_EQ(after, 0);
}

TEST_F(ActionTest, ActionsStartedDuringAFrameBeginInTheNext) {
    Node* other = Node::create();
    scene_->addChild(other);
    node_->runAction(CallFunc::create([other] { other->runAction(MoveBy::create(1.0f, Vec2(60, 0))); }));
    stepFrames(1);
    EXPECT_FLOAT_EQ(other->getPositionX(), 0);  // not stepped in the frame that started it
    stepFrames(1);
    EXPECT_NEAR(other->getPositionX(), 1, 1e-3);
}

TEST_F(ActionTest, RepeatAndRepeatForever) {
    int calls = 0;
    auto counted = [&] { return Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}); };
    node_->runAction(Repeat::create(counted(), 3));
    stepSeconds(1.0);
    // Three rounds of 0.1 s end after 0.3 s; the rest of the second shows that no fourth one
    // comes.
    EXPECT_EQ(calls, 3);

    calls = 0;
    node_->runAction(RepeatForever::create(counted()));
    stepSeconds(1.0);
    // 1.0 / 0.1 = 10 rounds of six frames, with no frame lost where one round hands over to the
    // next.
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    node_->stopAllActions();
}

TEST_F(ActionTest, CompositesRefuseMissingParts) {
    // Refusal is a null return, not an exception. One null part is enough to refuse the whole
    // composite, even after a good one.
    EXPECT_EQ(Sequence::create({MoveBy::create(1, Vec2()), nullptr}), nullptr);
    EXPECT_EQ(Spawn::create({nullptr}), nullptr);
    EXPECT_EQ(EaseInOut::create(nullptr, 2), nullptr);
    EXPECT_EQ(Repeat::create(DelayTime::create(1), 0), nullptr);
    // A refused composite can therefore be handed straight to runAction, which gives the null
    // back.
    EXPECT_EQ(node_->runAction(nullptr), nullptr);
}

TEST_F(ActionTest, FinishingRunsActionsToTheirEndsAtOnceAlsoTheOnesTheyStartInTheTree) {
    ActionManager* actions = director()->getActionManager();
    Node* child = Node::create();
    node_->addChild(child);
    Node* outside = Node::create();
    scene_->addChild(outside);
    std::vector<std::string> calls;
    // A line's sequence: a call that starts a fade on a child, a long wait, a last call.
    RefPtr<Action> line(node_->runAction(Sequence::create({
        CallFunc::create([&] {
            calls.push_back("start");
            child->runAction(FadeTo::create(2.0f, 40));
        }),
        DelayTime::create(5.0f),
        CallFunc::create([&] { calls.push_back("end"); }),
    })));
    node_->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(1, 0))));
    outside->runAction(MoveTo::create(1.0f, Vec2(100, 0)));
    stepFrames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"start"});

    EXPECT_TRUE(actions->finishAction(line.get()));
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "end"}));
    // The RefPtr keeps `line` valid for this second call, after the manager has let go of it.
    EXPECT_FALSE(actions->finishAction(line.get()));  // no longer running
    // This reaches below node_ as well, and so ends the fade that the line started on the child,
    // long before its two seconds are up.
    actions->finishActionsInTree(node_);
    EXPECT_EQ(child->getOpacity(), 40);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    // What has no end keeps running; what lies outside the tree keeps its pace.
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(outside->getNumberOfRunningActions(), 1u);
    EXPECT_LT(outside->getPositionX(), 100);
    node_->stopAllActions();
}

TEST_F(ActionTest, AnActionRunsOnOneNode) {
    auto* move = MoveBy::create(1.0f, Vec2(60, 0));
    node_->runAction(move);
    Node* other = Node::create();
    scene_->addChild(other);
    other->runAction(move);
    // The second run is refused, not moved over to the new node: an action has one target, so two
    // nodes cannot share it.
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(logs().contains("already runs"));
}

}  // namespace
}  // namespace engine
