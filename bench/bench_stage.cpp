// Costs of the stage: a tilt reading (at the accelerometer's rate, on every
// object), the directions of a line that places an object and cross-fades it
// in, and the stage's state text written at every advance and read on resume.
#include <benchmark/benchmark.h>

#include <tinyxml2.h>

#include <string>

#include "BenchFolder.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/store/SettingsStore.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/Singletons.h"

namespace {

// The stage fixture package of the tests, a settings store in a temporary
// folder, and a running scene holding one stage layer.
class Stage {
 public:
  Stage() {
    engine::SettingsStore::getInstance()->open(folder_.path() + "/settings.db");
    engine::FileUtils::getInstance()->setSearchPaths({std::string(EBRIN_SOURCE_DIR) + "/tests/fixtures/stage"});
    scene_ = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene_.get());
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    stage_ = ebrin::ImageLayer::create();
    scene_->addChild(stage_.get());
  }
  ~Stage() {
    stage_.reset();
    scene_.reset();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::instance().drain();
    ebrin::destroyCoreSingletons();
    engine::SettingsStore::destroyInstance();
    engine::FileUtils::destroyInstance();
  }

  ebrin::ImageLayer* get() const { return stage_.get(); }

  void direct(const char* xml) {
    tinyxml2::XMLDocument document;
    document.Parse(xml);
    stage_->manipulateLayer(document.FirstChildElement());
  }

 private:
  bench::TemporaryFolder folder_;
  engine::RefPtr<engine::Scene> scene_;
  engine::RefPtr<ebrin::ImageLayer> stage_;
};

void BM_TiltReading(benchmark::State& state) {
  Stage stage;
  for (int i = 0; i < state.range(0); ++i) {
    const std::string xml = "<layer object='o" + std::to_string(i) + "' z='" + std::to_string(i % 7) + "'/>";
    stage.direct(xml.c_str());
  }
  engine::Acceleration reading;
  int n = 0;
  for (auto _ : state) {
    reading.x = (n++ % 20) * 0.01;
    stage.get()->onAcceleration(reading, nullptr);
  }
  benchmark::DoNotOptimize(stage.get()->getChildren().front()->getPositionX());
}
BENCHMARK(BM_TiltReading)->Arg(1)->Arg(8);

void BM_PlaceAndCrossFade(benchmark::State& state) {
  Stage stage;
  tinyxml2::XMLDocument act;
  act.Parse("<act name='smile' object='hero'/>");
  for (auto _ : state) {
    stage.direct("<layer object='hero' index='1' x='300' y='0' z='3'/>");
    benchmark::DoNotOptimize(stage.get()->getAction(act.FirstChildElement()));
    stage.get()->removeAllLayers();
    engine::AutoreleasePool::instance().drain();
  }
}
BENCHMARK(BM_PlaceAndCrossFade);

void BM_StageStateRoundTrip(benchmark::State& state) {
  Stage stage;
  stage.direct("<layer object='room' index='-1' x='568'/>");
  stage.direct("<layer object='hero' index='1' x='300'/>");
  stage.direct("<layer object='extra' index='2' x='800'/>");
  stage.get()->getLayer("room")->switchTo("night");
  stage.get()->getLayer("hero")->switchTo("smile");
  for (auto _ : state) {
    const std::string text = stage.get()->getState();
    stage.get()->setState(text);
    engine::AutoreleasePool::instance().drain();
  }
}
BENCHMARK(BM_StageStateRoundTrip);

}  // namespace

BENCHMARK_MAIN();
