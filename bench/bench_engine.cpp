// Costs of the engine core's frame: actions on many nodes, and a scheduler
// full of interval callbacks. Build with the release preset to read figures.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

// A running scene of `count` nodes, each running the action `make` builds.
Scene* sceneOfMovingNodes(int count, const std::function<Action*()>& make) {
    Director::destroyInstance();
    Director* director = Director::getInstance();
    director->setClock(std::make_unique<VirtualClock>());
    director->setFrameSize(Size(1136, 640));
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    for (int i = 0; i < count; ++i) {
        Node* node = Node::create();
        node->setPosition(static_cast<float>(i % 1136), static_cast<float>(i % 640));
        scene->addChild(node, i % 7);
        node->runAction(make());
    }
    director->mainLoop(kFrame);
    return scene;
}

void runFrames(benchmark::State& state, const std::function<Action*()>& make) {
    const auto count = static_cast<int>(state.range(0));
    sceneOfMovingNodes(count, make);
    for (auto _ : state) Director::getInstance()->mainLoop(kFrame);
    state.SetItemsProcessed(state.iterations() * count);
    Director::destroyInstance();
}

// One frame of a scene whose every node moves back and forth.
void BM_FrameWithMovingNodes(benchmark::State& state) {
    runFrames(state, [] {
        return RepeatForever::create(
            Sequence::create({MoveBy::create(1.0f, Vec2(10, 0)), MoveBy::create(1.0f, Vec2(-10, 0))}));
    });
}
BENCHMARK(BM_FrameWithMovingNodes)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame of a scene whose every node runs a plain move.
void BM_FrameWithMoveTo(benchmark::State& state) {
    runFrames(state, [] { return MoveTo::create(1e9f, Vec2(1000, 1000)); });
}
BENCHMARK(BM_FrameWithMoveTo)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A scheduler update with range(0) callbacks, the i-th at interval(i).
void runScheduler(benchmark::State& state, float (*interval)(int)) {
    RefPtr<Scheduler> scheduler(Scheduler::create());
    const auto count = static_cast<int>(state.range(0));
    std::vector<int> targets(static_cast<std::size_t>(count));
    long calls = 0;
    for (int i = 0; i < count; ++i)
        scheduler->schedule([&calls](float) { ++calls; }, &targets[static_cast<std::size_t>(i)], interval(i), false,
                            "tick");
    for (auto _ : state) scheduler->update(kFrame);
    state.counters["calls/frame"] = benchmark::Counter(static_cast<double>(calls) / state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
    AutoreleasePool::instance().drain();
}

// Many interval callbacks, most not due this frame.
void BM_SchedulerIntervalCallbacks(benchmark::State& state) {
    runScheduler(state, [](int i) { return 0.05f + 0.001f * static_cast<float>(i % 100); });
}
BENCHMARK(BM_SchedulerIntervalCallbacks)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same number of callbacks, every one due every frame.
void BM_SchedulerEveryFrameCallbacks(benchmark::State& state) {
    runScheduler(state, [](int) { return 0.0f; });
}
BENCHMARK(BM_SchedulerEveryFrameCallbacks)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Adding and removing many children (scene building, comment labels coming and going).
void BM_AddAndRemoveChildren(benchmark::State& state) {
    Scene* scene = sceneOfMovingNodes(0, nullptr);
    Director* director = Director::getInstance();
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) scene->addChild(Node::create(), i % 5);
        scene->removeAllChildren();
        director->mainLoop(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * count);
    Director::destroyInstance();
}
BENCHMARK(BM_AddAndRemoveChildren)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
