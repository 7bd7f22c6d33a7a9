/*
 * Runs one scene through the engine's frame loop to see that actions, scheduled callbacks and the
 * settings store work together.
 */
#include <gtest/gtest.h>

#include "engine/core/Actions.h"
#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using Smoke = testing::EngineTest;

TEST_F(Smoke, SceneRunsActionsAndCallbacks) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    int calls = 0;
    // The sequence starts the call only when the move is over, and both must fit into the same 0.5
    // s.
    node->runAction(Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })}));
    stepSeconds(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
    EXPECT_EQ(calls, 1);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.1f, "tick");
    // One second at an interval of 0.1 s makes ten ticks.
    stepSeconds(1.0);
    EXPECT_EQ(ticks, 10);
    SettingsStore::getInstance()->setIntegerForKey("k", 7);
    EXPECT_TRUE(SettingsStore::getInstance()->flush());
    EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("k", 0), 7);
}

}  // namespace
}  // namespace engine
