// Costs of the galleries: one frame of a carousel of 100 items being dragged
// (the finger's move and the layout of every item; then the same with the
// frame drawn offscreen), and opening the timeline gallery with 100 saved
// points (host, carousel, 300 pictures, titles) and closing it again.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/store/SettingsStore.h"
#include "scene/CommonUI/TimelineGalleryAdapter.h"
#include "scene/Singletons.h"
#include "view/GalleryHolder.h"

namespace {

// The sample package, a settings store in a temporary folder, a running
// scene, and (when asked) an offscreen renderer drawing the frames.
class Screen {
 public:
  explicit Screen(bool drawn) {
    engine::SettingsStore::getInstance()->open(folder_.path() + "/settings.db");
    engine::FileUtils::getInstance()->setSearchPaths({EBRIN_PACKAGE_DIR});
    if (drawn) {
      engine::RenderOptions options;
      options.headless = true;
      device_ = engine::SdlRenderer::create(options);
      engine::Director::getInstance()->setRenderer(device_.get());
    }
    scene_ = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene_.get());
    frame();
  }
  ~Screen() {
    scene_.reset();
    engine::Director::getInstance()->setRenderer(nullptr);
    engine::Director::destroyInstance();
    engine::AutoreleasePool::instance().drain();
    ebrin::destroyCoreSingletons();
    engine::SettingsStore::destroyInstance();
    engine::FileUtils::destroyInstance();
    device_.reset();
  }

  engine::Scene* scene() const { return scene_.get(); }
  void frame() { engine::Director::getInstance()->mainLoop(1.0f / 60); }

 private:
  bench::TemporaryFolder folder_;
  std::unique_ptr<engine::SdlRenderer> device_;
  engine::RefPtr<engine::Scene> scene_;
};

// A finger dragging a carousel of `range(0)` timeline-sized pictures from
// side to side, one move per frame.
void dragFrames(benchmark::State& state, bool drawn) {
  Screen screen(drawn);
  ebrin::Gallery<int>* gallery = ebrin::Gallery<int>::create();
  const std::string picture =
      engine::FileUtils::getInstance()->fullPathForFilename("common/asset/image/timeline/scene_town_day.webp");
  for (int i = 0; i < state.range(0); ++i) {
    gallery->addChild(ebrin::GalleryItem<int>::create(i, engine::Sprite::create(picture)));
  }
  gallery->setPosition(engine::Vec2(568, 320));
  screen.scene()->addChild(gallery);
  engine::EventDispatcher* touches = engine::Director::getInstance()->getEventDispatcher();
  touches->dispatchTouchBegan(0, engine::Vec2(568, 320));
  float x = 568;
  float step = 7;
  for (auto _ : state) {
    if (x > 1000 || x < 100) step = -step;
    x += step;
    touches->dispatchTouchMoved(0, engine::Vec2(x, 320));
    screen.frame();
  }
  touches->dispatchTouchEnded(0, engine::Vec2(x, 320));
  benchmark::DoNotOptimize(gallery->getOffset());
}

void BM_CarouselDragFrame(benchmark::State& state) { dragFrames(state, false); }
BENCHMARK(BM_CarouselDragFrame)->Arg(100);

void BM_CarouselDragFrameDrawn(benchmark::State& state) { dragFrames(state, true); }
BENCHMARK(BM_CarouselDragFrameDrawn)->Arg(100)->Unit(benchmark::kMillisecond);

// The reading scene's part of the timeline: `count` passed points of three pictures each.
class Points : public ebrin::TimelineAdapter {
 public:
  explicit Points(int count) {
    const char* layers[][3] = {
        {"asset/image/timeline/scene_town_day.webp", "asset/image/timeline/bust_kaede.webp",
         "asset/image/timeline/ribbon_choice.webp"},
        {"asset/image/timeline/scene_pier_night.webp", "asset/image/timeline/bust_mio.webp",
         "asset/image/timeline/ribbon_end_mio.webp"},
    };
    for (int i = 0; i < count; ++i) {
      ebrin::TimelineItem point;
      point.scenarioId = 1 + i / 20;
      point.wordId = 1 + i % 20;
      point.hasState = true;
      for (const char* src : layers[i % 2]) point.layers.push_back({ebrin::TimelineItem::Layer::Type::Image, src});
      points.push_back(point);
    }
  }
  std::vector<ebrin::TimelineItem> getTimeLine() override { return points; }
  void onTimelineClose() override {}
  void startAt(const ebrin::TimelineItem&) override {}

 private:
  std::vector<ebrin::TimelineItem> points;
};

void BM_OpenTimelineGallery(benchmark::State& state) {
  Screen screen(false);
  Points points(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto holder = ebrin::GalleryHolder<ebrin::TimelineItem>::create(static_cast<ebrin::TimelineAdapter*>(&points));
    holder->showGallery(screen.scene(), 100);
    benchmark::DoNotOptimize(holder->getHost());
    holder->close();
    engine::AutoreleasePool::instance().drain();
  }
}
BENCHMARK(BM_OpenTimelineGallery)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
