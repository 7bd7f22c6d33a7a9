/*
 * Checks when scheduled callbacks fire, in which order, and how they react to being paused,
 * replaced or removed, also from inside a callback. Most tests drive a bare Scheduler by hand in
 * frames of 1/60 s, so the expected counts follow from arithmetic on frames. A callback is
 * identified by its key together with its target's address, which these tests take from plain
 * ints. The last test goes through nodes and the engine's own frame loop instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

// The scheduler on its own, stepped by hand with exact 1/60 s frames.
class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler_ = Scheduler::create(); }
    // No frame loop runs here to empty the pool, so it is drained by hand.
    void TearDown() override { AutoreleasePool::instance().drain(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scheduler_->update(1.0f / 60.0f);
    }
    RefPtr<Scheduler> scheduler_;
    int target_ = 0;  // any address serves as a target
    int other_ = 0;
};

TEST_F(SchedulerTest, IntervalZeroRunsEveryFrameFromTheNext) {
    int calls = 0;
    // After the target come the interval, whether to start paused, and the key. The longer
    // overload used further down puts the repeat count and the delay between the interval and the
    // paused flag.
    scheduler_->schedule([&](float) { ++calls; }, &target_, 0.0f, false, "frame");
    EXPECT_EQ(calls, 0);
    frames(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(SchedulerTest, IntervalCallsComeOneIntervalApartAndGetTheTimeSinceTheLast) {
    std::vector<float> gaps;
    scheduler_->schedule([&](float dt) { gaps.push_back(dt); }, &target_, 0.1f, false, "tick");
    frames(5);
    EXPECT_TRUE(gaps.empty());
    frames(1);  // 6 frames = 0.1 s
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_NEAR(gaps[0], 0.1, 1e-5);
    // 54 more frames make 60 in all, one second, hence ten calls. A timer that began again from
    // zero at each call could lose a frame to float rounding and fall short.
    frames(54);
    EXPECT_EQ(gaps.size(), 10u);  // the phase is kept over a second
}

TEST_F(SchedulerTest, ALongFrameGivesOneCallNotABurst) {
    int calls = 0;
    scheduler_->schedule([&](float) { ++calls; }, &target_, 0.1f, false, "tick");
    // Ten intervals pass in this one update, yet one call is made; the others are dropped, not
    // carried into the next frame.
    scheduler_->update(1.0f);
    EXPECT_EQ(calls, 1);
    frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, RepeatAndDelay) {
    // Delay 0.5 s, then every 0.25 s; 2 repeats = 3 calls in all.
    std::vector<int> at;
    int frame = 0;
    scheduler_->schedule([&](float) { at.push_back(frame); }, &target_, 0.25f, 2, 0.5f, false, "r");
    // 30 frames of delay, then 15 for each interval: 30, 45 and 60. The loop runs on to 120 to
    // show that nothing follows the last call.
    for (frame = 1; frame <= 120; ++frame) frames(1);
    EXPECT_EQ(at, (std::vector<int>{30, 45, 60}));
    // A timer that has used up its repeats leaves the scheduler without an unschedule call.
    EXPECT_FALSE(scheduler_->isScheduled("r", &target_));
}

TEST_F(SchedulerTest, OnceAfterADelay) {
    int calls = 0;
    int frame = 0, firedAt = 0;
    scheduler_->schedule([&](float) { ++calls; firedAt = frame; }, &target_, 0.0f, 0, 0.5f, false, "once");
    // Repeat 0 means a single call. With interval 0 the delay alone sets the moment: 0.5 s is
    // frame 30.
    for (frame = 1; frame <= 90; ++frame) frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(firedAt, 30);
}

TEST_F(SchedulerTest, SchedulingAgainOnlyChangesTheInterval) {
    int first = 0, second = 0;
    scheduler_->schedule([&](float) { ++first; }, &target_, 1.0f, false, "t");
    frames(30);
    // Same key and target: this callback is discarded, and the first one carries on with the new
    // interval.
    scheduler_->schedule([&](float) { ++second; }, &target_, 0.5f, false, "t");
    frames(1);  // 31 frames > 0.5 s: the elapsed time counts toward the new interval
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // A pending one-shot asked for again keeps its remaining delay and runs once.
    int shots = 0;
    scheduler_->schedule([&](float) { ++shots; }, &other_, 0.0f, 0, 0.5f, false, "shot");
    frames(20);
    scheduler_->schedule([&](float) { ++shots; }, &other_, 0.0f, 0, 0.5f, false, "shot");
    // Of the 30 frames of delay 20 had passed at the second request, so 10 are left. Starting the
    // delay anew would still give 0 here.
    frames(10);
    EXPECT_EQ(shots, 1);
    frames(60);
    EXPECT_EQ(shots, 1);
}

TEST_F(SchedulerTest, UnschedulingInsideTheCallbackIsSafe) {
    int calls = 0;
    scheduler_->schedule(
        [&](float) {
            ++calls;
            scheduler_->unschedule("self", &target_);
            // Reads the captured this after the callback has removed itself, so the closure has to
            // survive its own removal until the call returns. The entry removed here is still due
            // in the same update.
            scheduler_->unschedule("next", &target_);
        },
        &target_, 0.0f, false, "self");
    int next = 0;
    scheduler_->schedule([&](float) { ++next; }, &target_, 0.0f, false, "next");
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(next, 0);
    EXPECT_FALSE(scheduler_->isScheduled("self", &target_));
}

TEST_F(SchedulerTest, ALastCallMayScheduleItsKeyAnew) {
    int calls = 0;
    std::function<void(float)> again = [&](float) {
        // With repeat 0 this is the timer's last call, so its key must already count as free. If
        // the request were taken as a change to the expiring timer, the chain would end after one
        // call.
        if (++calls < 3) scheduler_->schedule(again, &target_, 0.0f, 0, 0.1f, false, "again");
    };
    scheduler_->schedule(again, &target_, 0.0f, 0, 0.1f, false, "again");
    frames(60);
    EXPECT_EQ(calls, 3);
}

TEST_F(SchedulerTest, CallbacksScheduledDuringAnUpdateBeginInTheNextFrame) {
    int inner = 0;
    scheduler_->schedule(
        [&](float) { scheduler_->schedule([&](float) { ++inner; }, &other_, 0.0f, false, "inner"); }, &target_,
        0.0f, 0, 0.0f, false, "outer");
    frames(1);
    EXPECT_EQ(inner, 0);
    frames(1);
    EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerTest, PauseAndResumePerTarget) {
    int mine = 0, theirs = 0;
    scheduler_->schedule([&](float) { ++mine; }, &target_, 0.0f, false, "a");
    scheduler_->scheduleUpdate([&](float) { ++mine; }, &target_, 0, false);
    scheduler_->schedule([&](float) { ++theirs; }, &other_, 0.0f, false, "b");
    // Covers both the keyed timer and the per-frame update of this target, and leaves other_
    // alone. The five missed frames are not made up: one frame after resuming adds one call from
    // each, 2 in all.
    scheduler_->pauseTarget(&target_);
    EXPECT_TRUE(scheduler_->isTargetPaused(&target_));
    frames(5);
    EXPECT_EQ(mine, 0);
    EXPECT_EQ(theirs, 5);
    scheduler_->resumeTarget(&target_);
    frames(1);
    EXPECT_EQ(mine, 2);
}

TEST_F(SchedulerTest, APausedEveryFrameCallbackRunsOnlyWhileResumed) {
    // A receiver that is scheduled paused, woken when work arrives and
    // pausing itself when the work is done.
    std::vector<int> queue;
    int handled = 0;
    scheduler_->schedule(
        [&](float) {
            while (!queue.empty()) {
                queue.pop_back();
                ++handled;
            }
            // Pausing instead of unscheduling keeps the entry, so a resume is all it takes to wake
            // it again.
            scheduler_->pauseTarget(&target_);
        },
        &target_, 0.0f, true, "process");
    frames(3);
    EXPECT_TRUE(scheduler_->isScheduled("process", &target_));
    EXPECT_TRUE(scheduler_->isTargetPaused(&target_));
    queue = {1, 2};
    scheduler_->resumeTarget(&target_);
    frames(1);
    EXPECT_EQ(handled, 2);
    EXPECT_TRUE(scheduler_->isTargetPaused(&target_));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityBeforeIntervalCallbacks) {
    std::vector<std::string> order;
    int a = 0, b = 0, c = 0;
    scheduler_->schedule([&](float) { order.push_back("timer"); }, &a, 0.0f, false, "t");
    scheduler_->scheduleUpdate([&](float) { order.push_back("late"); }, &b, 10, false);
    scheduler_->scheduleUpdate([&](float) { order.push_back("early"); }, &c, -10, false);
    frames(1);
    // Lower priority numbers run first, -10 before 10, and both come before the keyed timer
    // although that was scheduled first.
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late", "timer"}));
    scheduler_->unscheduleAllForTarget(&b);
    EXPECT_FALSE(scheduler_->isUpdateScheduled(&b));
    order.clear();
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "timer"}));
}

TEST_F(SchedulerTest, FunctionsPostedFromOtherThreadsRunAtTheNextUpdate) {
    std::atomic<int> posted{0};
    int ran = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                scheduler_->performInMainThread([&] { ++ran; });
                ++posted;
            }
        });
    }
    // Joining first guarantees that all 4 x 100 functions are queued before the update. They run
    // on the test's own thread, so ran needs no atomic.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ran, 0);
    frames(1);
    EXPECT_EQ(ran, 400);
}

// Through nodes: the key names the callback per node.
using NodeScheduleTest = testing::EngineTest;

TEST_F(NodeScheduleTest, KeysArePerNodeAndUpdateCallsTheVirtual) {
    struct Updating : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    Scene* scene = runScene();
    auto* a = createAutoreleased<Updating>();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int ca = 0, cb = 0;
    a->schedule([&](float) { ++ca; }, "k");
    b->schedule([&](float) { ++cb; }, "k");
    a->scheduleUpdate();
    stepFrames(2);
    // Removes the key from a only; b's callback of the same name runs on, which gives 2 calls
    // against 4.
    a->unschedule("k");
    stepFrames(2);
    EXPECT_EQ(ca, 2);
    EXPECT_EQ(cb, 4);
    EXPECT_EQ(a->updates, 4);
    a->scheduleOnce([&](float) { ++ca; }, 0.5f, "once");
    stepSeconds(1.0);
    EXPECT_EQ(ca, 3);
    a->unscheduleAllCallbacks();
    stepFrames(2);
    // 2 + 2 frames, then 60 in the second of stepSeconds, and none after everything was
    // unscheduled: 64.
    EXPECT_EQ(a->updates, 64);
}

}  // namespace
}  // namespace engine
