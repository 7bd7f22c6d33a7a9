// What the reader pays per line on the sample novel: one advance of the
// reading scene (the walk, the snapshot, the automatic save and its flush,
// the timeline point and album writes, the comment look-up, and the line's
// actions built) for a reader with one album picture unlocked, plain, with
// 100 saved timeline points, with 5,000 or 50,000 comments in the chapter and
// with both; the snapshot round trip of a resume; and a frame of a line
// resting over a stage of six objects while 100 comments flow over it.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <algorithm>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "NullRenderer.h"

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/render/SdlRenderer.h"
#include "engine/store/SettingsStore.h"
#include "io/Babel.h"
#include "io/ConfigCenter.h"
#include "scene/Comment/CommentLayer.h"
#include "scene/Comment/CommentManager.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/Singletons.h"

namespace {

// The lines of chapter 1 that a run goes through before starting over.
constexpr int kLinesPerRound = 18;

// The reading scene on stage over the sample novel, with its settings in a
// temporary folder.
class ReadingFixture {
 public:
  // `comments` spread over the chapter's lines, `perLine` on each line.
  ReadingFixture(int savedPoints, int comments, int perLine = 1) {
    engine::setLogLevel(engine::LogLevel::Warning);
    engine::FileUtils::getInstance()->setSearchPaths({EBRIN_PACKAGE_DIR});
    engine::FileUtils::getInstance()->setWritablePath(folder_.path());
    engine::SettingsStore::getInstance()->open(folder_.path() + "/settings.db");
    ebrin::Babel::getInstance()->setLanguage(ebrin::Lang::English);
    engine::Director* director = engine::Director::getInstance();
    director->setClock(std::make_unique<engine::VirtualClock>());

    ebrin::ConfigCenter::getInstance()->setTimeline(savedTimeline(savedPoints));
    // A reader who has come this way before: the first album picture is theirs.
    ebrin::ConfigCenter::getInstance()->setAlbumGallery("<unlocked s=\"2\" w=\"5\"/>\n");
    addComments(comments, perLine);

    scene_ = ebrin::NovelScene::create();
    director->runWithScene(scene_);
    director->tick();
    // The automatic save of the first line: restoring it shows that line again.
    start_ = ebrin::ConfigCenter::getInstance()->getAutoSave();
  }

  ~ReadingFixture() {
    engine::Director::destroyInstance();
    ebrin::destroyCoreSingletons();
    engine::SettingsStore::destroyInstance();
  }

  ebrin::NovelScene* scene() const { return scene_; }
  // Back to the first line, with the stage as it was then.
  void startOver() { scene_->setState(start_); }
  // One frame: the line's actions step, and the autorelease pool drains.
  void frame() { engine::Director::getInstance()->tick(); }

 private:
  // `count` saved points of later chapters, each with a snapshot of the size a real one has.
  std::string savedTimeline(int count) {
    if (count == 0) return std::string();
    const std::string state = std::string(1800, 'x');
    std::string text;
    for (int i = count; i >= 1; --i) {
      text += "<timeline state=\"" + state + "\" scenarioID=\"" + std::to_string(100 + i) +
              "\" wordID=\"1\" unlocked_at=\"29000000\"/>\n";
    }
    return text;
  }

  // Comments on the lines of chapter 1, `perLine` each, as a download would
  // leave them: the first lines have theirs, the rest lie on lines further on.
  static void addComments(int count, int perLine) {
    const int lines = std::max(1, count / std::max(1, perLine));
    for (int i = 0; i < count; ++i) {
      engine::Dictionary* record = engine::Dictionary::create();
      record->setObject(engine::String::create(std::to_string(i)), "id");
      record->setObject(engine::Integer::create(2 + i % lines), "scenario_id");
      record->setObject(engine::String::create(i % 2 ? "0" : "2"), "language");
      record->setObject(engine::String::create("What a lovely harbour, comment " + std::to_string(i)), "body");
      ebrin::CommentManager::sharedInstance()->addLocalComment(record);
    }
  }

  bench::TemporaryFolder folder_;
  ebrin::NovelScene* scene_ = nullptr;
  std::string start_;
};

// Args: saved timeline points, comments in the chapter, comments on each line.
void BM_Advance(benchmark::State& state) {
  ReadingFixture reading(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                         static_cast<int>(state.range(2)));
  int line = 1;
  for (auto _ : state) {
    reading.scene()->nextWord();
    state.PauseTiming();
    if (reading.scene()->isSelecting()) state.SkipWithError("ran into the choice");
    reading.frame();
    if (++line == kLinesPerRound) {
      reading.startOver();
      line = 1;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
// 5,000 comments on 20 lines (250 on each: what the overlay copies), then
// 10 on each line of a long chapter of 5,000 and of 50,000.
BENCHMARK(BM_Advance)
    ->Args({0, 0, 0})
    ->Args({100, 0, 0})
    ->Args({0, 5000, 250})
    ->Args({100, 5000, 250})
    ->Args({0, 5000, 10})
    ->Args({0, 50000, 10})
    ->Unit(benchmark::kMicrosecond);

// A resume: the snapshot of a stage with a background and two characters,
// then restoring it (which shows its line).
void BM_SnapshotRoundTrip(benchmark::State& state) {
  ReadingFixture reading(0, 0);
  for (int i = 1; i < 12; ++i) {
    reading.scene()->nextWord();
    reading.frame();
  }
  for (auto _ : state) {
    const std::string snapshot = reading.scene()->getState();
    reading.scene()->setState(snapshot);
    state.PauseTiming();
    reading.frame();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnapshotRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_Snapshot(benchmark::State& state) {
  ReadingFixture reading(0, 0);
  for (int i = 1; i < 12; ++i) {
    reading.scene()->nextWord();
    reading.frame();
  }
  for (auto _ : state) benchmark::DoNotOptimize(reading.scene()->getState());
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

// Six objects on the stage of the first line: two backgrounds, a veil, two
// characters and a picture.
void fillStage(ebrin::ImageLayer* stage) {
  tinyxml2::XMLDocument info;
  const struct {
    const char* name;
    const char* key;
    int index;
    int x;
  } objects[] = {{"bg_town", "day", 0, 568},  {"bg_shop", "day", 1, 568}, {"veil", "full", 2, 568},
                 {"kaede", "smile", 10, 380}, {"mio", "smile", 11, 760},  {"cg_tea", "full", 20, 568}};
  for (const auto& object : objects) {
    tinyxml2::XMLElement* layer = info.NewElement("layer");
    layer->SetAttribute("name", object.name);
    layer->SetAttribute("index", object.index);
    layer->SetAttribute("x", object.x);
    layer->SetAttribute("y", 320);
    layer->SetAttribute("key", object.key);
    info.InsertEndChild(layer);
  }
  stage->setLayersInfo(&info);
}

// One frame of the scene resting on its first line while that line's
// comments flow. Args: comments on the line (short ones, so that many are in
// sight at once), drawn (0: our own work only, the update with its flow step
// and moving labels and the walk over the tree, to a renderer that draws
// nothing; 1: the frame drawn by the software renderer as a window's is, the
// part that changed, the labels' text pictures included; 2: the same, drawn
// whole every frame).
void BM_FrameWithFlowingComments(benchmark::State& state) {
  const int comments = static_cast<int>(state.range(0));
  const bool drawn = state.range(1) != 0;
  ReadingFixture reading(0, 0);
  fillStage(reading.scene()->getImageLayer());
  const int line = ebrin::ScriptDataManager::getInstance()->getWordID();
  engine::Array* records = engine::Array::create();
  const char* bodies[] = {"Nice!", "So pretty", "I love this town", "ww", "Kaede!!", "Here we go", "懐かしい", "いいね"};
  for (int i = 0; i < comments; ++i) {
    engine::Dictionary* record = engine::Dictionary::create();
    record->setObject(engine::String::create(std::to_string(i)), "id");
    record->setObject(engine::Integer::create(line), "scenario_id");
    record->setObject(engine::String::create(i % 2 ? "0" : "2"), "language");
    record->setObject(engine::String::create(bodies[i % 8]), "body");
    records->addObject(record);
  }
  ebrin::CommentManager::sharedInstance()->replaceComments(records);
  CommentLayer* overlay = reading.scene()->getCommentLayer();
  overlay->fetchCurrentComment(line);

  bench::NullRenderer nothing;
  engine::RenderOptions options;
  options.headless = true;
  std::unique_ptr<engine::SdlRenderer> software = drawn ? engine::SdlRenderer::create(options) : nullptr;
  if (software) software->setPartialRedraw(state.range(1) == 1);
  engine::Director* director = engine::Director::getInstance();
  // Until the lane is full from the launch point to the left edge (walked, not drawn: quicker).
  director->setRenderer(&nothing);
  for (int i = 0; i < 12 * 60; ++i) reading.frame();
  director->setRenderer(drawn ? static_cast<engine::Renderer*>(software.get()) : &nothing);
  std::size_t flowing = 0;
  double redrawn = 0;  // pixels drawn again
  for (auto _ : state) {
    // Drawn also without comments, as while anything else moves: the
    // difference is what the flowing comments cost.
    engine::Director::markFrameDirty();
    const unsigned long presented = software ? software->stats().frames : 0;
    reading.frame();
    if (software && software->stats().frames != presented) redrawn += software->stats().redrawnPixels;
    flowing += overlay->getShowingLabels()->count();
  }
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  if (software) state.counters["pixels"] = redrawn / iterations;
  state.counters["labels"] = static_cast<double>(flowing) / iterations;
  director->setRenderer(nullptr);
}
BENCHMARK(BM_FrameWithFlowingComments)
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({0, 1})
    ->Args({100, 1})
    ->Args({0, 2})
    ->Args({100, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
