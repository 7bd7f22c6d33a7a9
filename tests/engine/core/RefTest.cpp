/*
 * Pins down the lifetime of reference-counted objects: who holds the first reference, when the
 * autorelease pool gives it up, and what a smart pointer adds. Objects report their destruction by
 * raising an int in the test body, so that int must outlive them. A test ends a frame with
 * stepFrames or empties the pool with drain, then compares the counter and the reference count.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

// Counts its destruction so tests can see exactly when an object goes.
class Probe : public Ref {
public:
    bool init(int* destroyed, bool succeed = true) {
        destroyed_ = destroyed;
        return succeed;
    }
    ~Probe() override {
        // An object whose init never ran has no counter to raise.
        if (destroyed_) ++*destroyed_;
    }
    static Probe* create(int* destroyed, bool succeed = true) {
        return createAutoreleased<Probe>(destroyed, succeed);
    }

private:
    int* destroyed_ = nullptr;
};

using RefTest = testing::EngineTest;

TEST_F(RefTest, CreateHandsTheObjectToThePoolUntilTheFrameEnds) {
    int destroyed = 0;
    Probe* probe = Probe::create(&destroyed);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->referenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::instance().contains(probe));
    stepFrames(1);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, ARetainedObjectOutlivesTheFrameUntilReleased) {
    int destroyed = 0;
    Probe* probe = Probe::create(&destroyed);
    // The count goes to 2; the frame's end takes the pool's share and leaves 1 for the test to
    // release.
    probe->retain();
    stepFrames(1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(probe->referenceCount(), 1u);
    probe->release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, FailedInitGivesNothingAndDeletesTheObject) {
    int destroyed = 0;
    // Compared with the size before rather than with zero, since the pool may already hold other
    // objects.
    const std::size_t pending = AutoreleasePool::instance().size();
    EXPECT_EQ(Probe::create(&destroyed, false), nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(AutoreleasePool::instance().size(), pending);
}

TEST_F(RefTest, RefPtrHoldsOneReferenceThroughCopyMoveAndReset) {
    int destroyed = 0;
    RefPtr<Probe> a(Probe::create(&destroyed));
    // Drops the pool's reference, so the counts below are those of the RefPtrs alone.
    AutoreleasePool::instance().drain();
    ASSERT_EQ(destroyed, 0);
    EXPECT_EQ(a->referenceCount(), 1u);
    {
        RefPtr<Probe> b = a;
        EXPECT_EQ(a->referenceCount(), 2u);
        // The move hands over b's reference: the count stays at 2, held by a and c.
        RefPtr<Probe> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->referenceCount(), 2u);
    }
    EXPECT_EQ(a->referenceCount(), 1u);
    a = a;  // self-assignment keeps the object
    EXPECT_EQ(destroyed, 0);
    a.reset();
    EXPECT_EQ(destroyed, 1);
}

// Leaves an autoreleased object behind when it goes.
class Dropper : public Ref {
public:
    bool init(int* destroyed) {
        destroyed_ = destroyed;
        return true;
    }
    // Runs while the pool is being drained, so the new Probe enters it in mid-drain. A drain that
    // took only the objects present at its start would leave it behind.
    ~Dropper() override { Probe::create(destroyed_); }

private:
    int* destroyed_ = nullptr;
};

TEST_F(RefTest, DrainingReachesObjectsAutoreleasedByDestructors) {
    int destroyed = 0;
    createAutoreleased<Dropper>(&destroyed);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(AutoreleasePool::instance().size(), 0u);
}

}  // namespace
}  // namespace engine
