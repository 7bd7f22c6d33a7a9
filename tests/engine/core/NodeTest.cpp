/*
 * Exercises the node tree, first as plain data (order, transforms, cascades) and then on a running
 * scene (callbacks, actions, removal, drawing). Tests of the second kind take a scene from the
 * fixture and move time on with stepFrames; their numbers count on 60 frames to the second.
 * Recorder nodes write to the fixture's journal, which is compared as a whole, so a missing, extra
 * or misplaced callback fails the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "engine/core/Renderer.h"
#include "engine/core/Value.h"
#include "engine/testing/EngineTest.h"
#include "Journaled.h"

namespace engine {
namespace {


using Recorder = testing::Journaled<Node>;

// The journal outlives the nodes: the tree exits at tear-down.
class NodeTest : public testing::EngineTest {
protected:
    std::vector<std::string> journal;
};

// Keeps the order in which getChildren hands the children out, which is what the ordering test
// compares.
std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (const Node* child : parent->getChildren()) tags.push_back(child->getTag());
    return tags;
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenByAddition) {
    Node* parent = Node::create();
    parent->addChild(Node::create(), 5, 1);
    parent->addChild(Node::create(), -1, 2);
    parent->addChild(Node::create(), 5, 3);
    parent->addChild(Node::create(), 0, 4);
    parent->addChild(Node::create(), -1, 5);
    // z -1 holds tags 2 and 5, z 0 holds 4, and z 5 holds 1 and 3; within one z the earlier
    // addition comes first.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 4, 1, 3}));

    // A change of z moves the child among the others, keeping its original
    // place of addition for ties.
    parent->getChildByTag(3)->setLocalZOrder(-1);
    // Tag 3 was added after 2 and before 5, so at z -1 it lands between them and not at the end.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 3, 5, 4, 1}));
    EXPECT_EQ(parent->getChildByTag(4)->getLocalZOrder(), 0);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
}

TEST_F(NodeTest, AChildHasOneParent) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    b->addChild(child);
    // The second addChild is refused with a log line, not treated as a move: the child stays with
    // its first parent.
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_TRUE(logs().contains("already has a parent"));
}

TEST_F(NodeTest, UserDataAndUserObject) {
    Node* node = Node::create();
    node->setUserData(42);
    EXPECT_EQ(node->getUserData(), 42);
    Integer* index = Integer::create(7);
    node->setUserObject(index);
    EXPECT_EQ(index->referenceCount(), 2u);  // the pool's and the node's
    EXPECT_EQ(dynamic_cast<Integer*>(node->getUserObject())->getValue(), 7);
    node->setUserObject(nullptr);
    // Setting null gives up the node's reference. The pool's is still there, so index can still be
    // read here.
    EXPECT_EQ(index->referenceCount(), 1u);
}

TEST_F(NodeTest, AnchorPlacesNodesAndOriginPlacesLayers) {
    Node* sprite = Node::create();
    sprite->setContentSize(Size(100, 50));
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite->setPosition(200, 100);
    // The anchor lies 0.5 * 100 = 50 across and 0.5 * 50 = 25 up, so the corner is at 200 - 50 =
    // 150 and 100 - 25 = 75.
    EXPECT_EQ(sprite->getBoundingBox(), Rect(150, 75, 100, 50));
    sprite->setScale(2);
    EXPECT_EQ(sprite->getBoundingBox(), Rect(100, 50, 200, 100));  // scaled about its anchor

    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(1136, 640));
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    layer->setPosition(10, 20);
    // The anchor is the centre here too, yet the position sets the layer's lower left corner, so
    // no half size is taken off.
    EXPECT_EQ(layer->getBoundingBox(), Rect(10, 20, 1136, 640));
    layer->setScale(0.5f);  // still scales about the anchor, the centre
    // Half of 1136 x 640 is 568 x 320. The size lost is split evenly about the centre, which moves
    // the corner by (1136 - 568) / 2 = 284 and (640 - 320) / 2 = 160.
    EXPECT_EQ(layer->getBoundingBox(), Rect(10 + 284, 20 + 160, 568, 320));
}

TEST_F(NodeTest, WorldTransformAndSpaceConversions) {
    Node* outer = Node::create();
    outer->setPosition(100, 100);
    outer->setScaleX(2);
    outer->setScaleY(3);
    Node* inner = Node::create();
    inner->setContentSize(Size(10, 10));
    inner->setAnchorPoint(Vec2(1, 1));
    inner->setPosition(5, 5);
    outer->addChild(inner);

    // inner's (10, 10) corner is its anchor, at (5, 5) in outer, at (110, 115) in the world.
    const Vec2 corner = inner->convertToWorldSpace(Vec2(10, 10));
    EXPECT_FLOAT_EQ(corner.x, 110);
    EXPECT_FLOAT_EQ(corner.y, 115);
    const Vec2 back = inner->convertToNodeSpace(Vec2(110, 115));
    // The way back divides by the scales 2 and 3, and a third has no exact float, hence the
    // tolerance.
    EXPECT_NEAR(back.x, 10, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);
    // World (100, 100) is outer's origin. Inner's own corner lies at (5 - 10, 5 - 10) = (-5, -5)
    // in outer, so that origin is at (5, 5) in inner.
    const Vec2 origin = inner->convertToNodeSpace(Vec2(100, 100));
    EXPECT_NEAR(origin.x, 5, 1e-4);
    EXPECT_NEAR(origin.y, 5, 1e-4);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenAsked) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    child->setOpacity(128);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);  // no cascade by default

    parent->setCascadeOpacityEnabled(true);
    // Displayed opacity is the node's own times its parent's displayed one over 255: 128 * 128 /
    // 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // child does not cascade
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    parent->setOpacity(255);
    // With the parent at 255 the child shows its own 128 again, and the grandchild follows through
    // it: the change passes down two levels.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    child->setColor(Color3B(128, 255, 255));
    // Each channel is multiplied by itself: 128 * 255 / 255 = 128, 255 * 0 / 255 = 0 and 255 * 128
    // / 255 = 128. The child's own colour is kept apart, so ending the cascade brings it back.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 0, 128));
    EXPECT_EQ(child->getColor(), Color3B(128, 255, 255));
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 255, 255));

    // A child added later takes the cascade at once.
    Node* late = Node::create();
    child->addChild(late);
    // The new node's own 255 times the child's displayed 128 over 255 gives 128, with no setter
    // called after the add.
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree) {
    Scene* scene = runScene();
    Recorder* a = Recorder::create(&journal, "a");
    a->addChild(Recorder::create(&journal, "b"));
    scene->addChild(a);
    // The scene is already on stage, so one addChild brings both rounds. The first round covers
    // the whole subtree before the second begins.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.enter", "b.enter", "a.entered", "b.entered"}));
    EXPECT_TRUE(a->isRunning());

    journal.clear();
    a->removeFromParentAndCleanup(false);
    // Leaving also takes two rounds, parent first. No cleanup entry appears because the removal
    // was asked to skip it.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.leaving", "b.leaving", "a.exit", "b.exit"}));
    EXPECT_FALSE(a->isRunning());
}

TEST_F(NodeTest, LeavingTheStagePausesAndEnteringResumesActionsAndCallbacks) {
    Scene* scene = runScene();
    // This reference keeps the node alive while it has no parent, between its removal and the next
    // addChild.
    RefPtr<Node> node(Node::create());
    scene->addChild(node.get());
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    stepFrames(10);
    EXPECT_EQ(ticks, 10);
    // 60 units in one second is 1 unit a frame at 60 frames a second, so 10 frames move it by 10.
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);

    node->removeFromParentAndCleanup(false);
    stepFrames(10);
    EXPECT_EQ(ticks, 10);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    // The action is only paused: it still counts as running and keeps the time it has used.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    scene->addChild(node.get());
    stepFrames(10);
    EXPECT_EQ(ticks, 20);
    // It goes on from 10 and adds 10 more; the 10 frames spent off stage do not count.
    EXPECT_NEAR(node->getPositionX(), 20, 1e-3);

    // Clean-up ends them for good, even when the node enters again.
    node->removeFromParentAndCleanup(true);
    scene->addChild(node.get());
    stepFrames(10);
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST_F(NodeTest, WorkScheduledOffStageWaitsForTheStage) {
    Scene* scene = runScene();
    Node* node = Node::create();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    node->runAction(MoveTo::create(0.5f, Vec2(30, 0)));
    scene->addChild(node);
    stepFrames(30);
    EXPECT_EQ(ticks, 30);
    // Half a second is 30 frames, so the move ends exactly on the last one. Both pieces of work
    // were set up before addChild and lose no frame by it.
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
}

TEST_F(NodeTest, RemovalVariants) {
    Scene* scene = runScene();
    for (int tag = 1; tag <= 4; ++tag) {
        auto* child = Recorder::create(&journal, std::to_string(tag));
        scene->addChild(child, 0, tag);
    }
    journal.clear();
    scene->removeChildByTag(1);  // cleans up by default
    scene->removeChild(scene->getChildByTag(2), false);
    // Child 1 gets a cleanup entry after its exit; child 2, removed with false, stops at the exit.
    EXPECT_EQ(journal, (std::vector<std::string>{"1.leaving", "1.exit", "1.cleanup", "2.leaving", "2.exit"}));
    journal.clear();
    scene->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(journal.size(), 2u * 3);  // leaving, exit and clean-up of each
    scene->removeChildByTag(7);  // absent: nothing happens
}

TEST_F(NodeTest, ACallbackMayRemoveItsOwnNode) {
    Scene* scene = runScene();

    // During the parent's enter walk.
    Node* holder = Node::create();
    auto* leaver = Recorder::create(&journal, "leaver");
    // The hook removes the node while the holder is still walking its children. The walk must
    // survive that and still reach "stayer", the next child.
    leaver->onEnterHook = [](Recorder* self) { self->removeFromParent(); };
    holder->addChild(leaver);
    holder->addChild(Recorder::create(&journal, "stayer"));
    scene->addChild(holder);
    EXPECT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "stayer.enter"), journal.end());

    // From its own action, in the middle of a sequence: nothing after runs.
    Node* doomed = Node::create();
    scene->addChild(doomed);
    bool after = false;
    doomed->runAction(Sequence::create({CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                        CallFunc::create([&] { after = true; })}));
    // From its own scheduled callback.
    Node* selfish = Node::create();
    scene->addChild(selfish);
    selfish->schedule([selfish](float) { selfish->removeFromParent(); }, "leave");
    // The first frame lets the callbacks fire; the second would expose any call left over for a
    // node already gone.
    stepFrames(2);
    EXPECT_FALSE(after);
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // only the holder remains
}

TEST_F(NodeTest, AChildAddedWhileTheSceneIsInTransitionWaitsForItsEnd) {
    // The scene is not run yet, so the hook can be set before the parent enters.
    Scene* scene = Scene::create();
    auto* parent = Recorder::create(&journal, "parent");
    scene->addChild(parent);
    parent->onEnterHook = [&](Recorder* self) { self->addChild(Recorder::create(&journal, "late")); };
    director()->runWithScene(scene);
    stepFrames(1);
    // "late" enters at once under a parent that has entered, but its second callback waits for the
    // scene's own round. If it got both at the add, "late.entered" would stand before
    // "parent.entered".
    EXPECT_EQ(journal, (std::vector<std::string>{"parent.enter", "late.enter", "parent.entered", "late.entered"}));
}

TEST_F(NodeTest, VisibleChangesOnStageDirtyTheFrame) {
    Scene* scene = runScene();
    Node* node = Node::create();
    Node* offStage = Node::create();
    scene->addChild(node);
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool dirties;
    };
    // The rows run in order on one node and lean on each other: "same position" repeats the values
    // of the row before it, and "remove" needs the child from "add". After the visibility row the
    // node stays hidden, and its later changes still dirty the frame.
    const std::vector<Change> changes = {
        {"position", [&] { node->setPosition(1, 2); }, true},
        {"same position", [&] { node->setPosition(1, 2); }, false},
        {"anchor", [&] { node->setAnchorPoint(Vec2(1, 0)); }, true},
        {"size", [&] { node->setContentSize(Size(3, 3)); }, true},
        {"scale", [&] { node->setScaleY(2); }, true},
        {"visibility", [&] { node->setVisible(false); }, true},
        {"opacity", [&] { node->setOpacity(3); }, true},
        {"colour", [&] { node->setColor(Color3B(1, 2, 3)); }, true},
        {"z", [&] { node->setLocalZOrder(4); }, true},
        {"tag", [&] { node->setTag(5); }, false},
        {"add", [&] { node->addChild(Node::create()); }, true},
        {"remove", [&] { node->removeAllChildren(); }, true},
        {"off-stage node", [&] { offStage->setPosition(9, 9); }, false},
    };
    for (const Change& change : changes) {
        // Cleared before each row, so the flag read below answers for that one change.
        Director::clearFrameDirty();
        change.apply();
        EXPECT_EQ(Director::isFrameDirty(), change.dirties) << change.what;
    }
}

// Accepts the drawing calls and does nothing with them, so a frame can be walked without a window.
class NullRenderer : public Renderer {
public:
    void beginFrame() override {}
    void endFrame() override {}
    void drawSolidRect(const AffineTransform&, const Size&, const Color4B&) override {}
};

// Draws by noting its tag.
class Mark : public Node {
public:
    static Mark* create(std::vector<int>* drawn, int tag) {
        auto* mark = createAutoreleased<Mark>();
        // The list is borrowed, not owned, so it must outlive any drawing of this node.
        mark->drawn_ = drawn;
        mark->setTag(tag);
        return mark;
    }
    void draw(Renderer&, const AffineTransform&, uint8_t, const Color3B&) override { drawn_->push_back(getTag()); }

private:
    std::vector<int>* drawn_ = nullptr;
};

// Relayouts its children in its own draw, as a finger-driven ring does:
// each draw mirrors their z-orders, so those drawn before it belong after it.
class Ring : public Node {
public:
    void draw(Renderer&, const AffineTransform&, uint8_t, const Color3B&) override {
        // The loop goes over the children while it changes the values they are sorted by. The sort
        // therefore has to wait, or nodes would shift under this loop and under the walk that
        // called draw.
        for (Node* child : getChildren()) child->setLocalZOrder(-child->getLocalZOrder());
        // The result is dropped; the lookup is there because it must not set off the pending sort
        // in the middle of the walk.
        getChildByTag(1);  // asks for the children again
    }
};

TEST_F(NodeTest, ADrawThatReordersItsChildrenDrawsEachOnceAndSortsForTheNextFrame) {
    std::vector<int> drawn;
    Scene* scene = runScene();
    auto* ring = createAutoreleased<Ring>();
    ring->addChild(Mark::create(&drawn, 1), -1, 1);
    // Tags 2 to 4 get z 1 to 3. With tag 1 at -1, one child is drawn before the ring and three
    // after it.
    for (int tag = 2; tag <= 4; ++tag) ring->addChild(Mark::create(&drawn, tag), tag - 1, tag);
    scene->addChild(ring);
    NullRenderer renderer;
    director()->setRenderer(&renderer);
    // The first frame has z -1, 1, 2, 3 for tags 1 to 4 and keeps that order although the ring
    // flips them halfway. The next frame sorts by 1, -1, -2, -3, which gives 4, 3, 2, 1, and flips
    // them back for the third.
    const std::vector<std::vector<int>> expected = {{1, 2, 3, 4}, {4, 3, 2, 1}, {1, 2, 3, 4}};
    for (const auto& order : expected) {
        drawn.clear();
        director()->drawScene(true);
        EXPECT_EQ(drawn, order);
    }
    // The renderer is a local of this test, so the director must let go of its address before the
    // test returns.
    director()->setRenderer(nullptr);
}

}  // namespace
}  // namespace engine
