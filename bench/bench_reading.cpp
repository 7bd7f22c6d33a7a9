// What the reader pays per line on the sample novel: one advance of the
// reading scene (the walk, the snapshot, the automatic save and its flush,
// the timeline point and album writes, the comment look-up, and the line's
// actions built) for a reader with one album picture unlocked, plain, with
// 100 saved timeline points, with 5,000 comments in the chapter and with both;
// and the snapshot round trip of a resume.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchFolder.h"

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/store/SettingsStore.h"
#include "io/Babel.h"
#include "io/ConfigCenter.h"
#include "scene/Comment/CommentManager.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/Singletons.h"

namespace {

// The lines of chapter 1 that a run goes through before starting over.
constexpr int kLinesPerRound = 18;

// The reading scene on stage over the sample novel, with its settings in a
// temporary folder.
class ReadingFixture {
 public:
  ReadingFixture(int savedPoints, int comments) {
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
    addComments(comments);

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

  // Comments spread over the lines of chapter 1, as a download would leave them.
  static void addComments(int count) {
    for (int i = 0; i < count; ++i) {
      engine::Dictionary* record = engine::Dictionary::create();
      record->setObject(engine::String::create(std::to_string(i)), "id");
      record->setObject(engine::Integer::create(2 + i % 20), "scenario_id");
      record->setObject(engine::String::create(i % 2 ? "0" : "2"), "language");
      record->setObject(engine::String::create("What a lovely harbour, comment " + std::to_string(i)), "body");
      ebrin::CommentManager::sharedInstance()->addLocalComment(record);
    }
  }

  bench::TemporaryFolder folder_;
  ebrin::NovelScene* scene_ = nullptr;
  std::string start_;
};

// Args: saved timeline points, comments in the chapter.
void BM_Advance(benchmark::State& state) {
  ReadingFixture reading(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
BENCHMARK(BM_Advance)->Args({0, 0})->Args({100, 0})->Args({0, 5000})->Args({100, 5000})->Unit(benchmark::kMicrosecond);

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

}  // namespace

BENCHMARK_MAIN();
