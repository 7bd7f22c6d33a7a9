// Costs of the scenario document, its scripts and the progress stores:
// loading a large novel (what every entry of the reading scene pays, since it
// reloads the document), a script run within its bounds and the longest a
// stopped one can take, and saving a timeline point when many are saved
// already.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "engine/core/FileUtils.h"
#include "engine/store/SettingsStore.h"
#include "io/Babel.h"
#include "scene/NovelScene/LuaGuard.h"
#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/NovelScene/TimeLine.h"
#include "scene/Singletons.h"

namespace {

// A package and a settings store in a temporary folder.
class PackageFixture {
 public:
  PackageFixture() {
    engine::SettingsStore::destroyInstance();
    engine::SettingsStore::getInstance()->open(folder_.path() + "/settings.db");
    engine::FileUtils::getInstance()->setSearchPaths({folder_.path() + "/package"});
    ebrin::Babel::getInstance()->setLanguage(ebrin::Lang::English);
  }
  ~PackageFixture() {
    ebrin::destroyCoreSingletons();
    engine::SettingsStore::destroyInstance();
  }

  // `path` under a locale folder ("en/…") or the shared one ("common/…").
  void write(const std::string& path, const std::string& content) {
    const std::filesystem::path file = folder_.path() + "/package/" + path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

 private:
  bench::TemporaryFolder folder_;
};

struct Novel {
  std::string document;
  int lastScenario = 0;
  int lastWord = 0;
};

// Chapters of lines with speakers, stage directions and scripts, up to `bytes`.
Novel makeNovel(std::size_t bytes) {
  constexpr int kWordsPerScenario = 2000;
  Novel novel;
  std::string& xml = novel.document;
  xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scenarios>\n";
  while (xml.size() < bytes) {
    ++novel.lastScenario;
    xml += "<scenario id=\"" + std::to_string(novel.lastScenario) + "\"><contents>\n";
    for (int word = 1; word <= kWordsPerScenario; ++word) {
      xml += "<word id=\"" + std::to_string(word) +
             "\" speaker=\"●●\" speaker_color=\"#ffcc88\">The harbour lanterns flicker as the tide comes in, "
             "line " + std::to_string(word) + ".<layer name=\"bg\" key=\"night\"/></word>\n";
      if (word % 50 == 0) xml += "<evaluate>setLove(\"Ann\", getLove(\"Ann\") + 1)</evaluate>\n";
    }
    xml += "</contents></scenario>\n";
    novel.lastWord = kWordsPerScenario;
  }
  xml += "</scenarios>\n";
  return novel;
}

// A language change: the whole document is read and parsed again.
void BM_LoadScenario5MB(benchmark::State& state) {
  PackageFixture fixture;
  const Novel novel = makeNovel(5 * 1024 * 1024);
  fixture.write("en/xml/scenario.xml", novel.document);
  fixture.write("ja/xml/scenario.xml", novel.document);
  ebrin::ScriptDataManager* script = ebrin::ScriptDataManager::getInstance();
  bool japanese = false;
  for (auto _ : state) {
    state.PauseTiming();
    japanese = !japanese;
    ebrin::Babel::getInstance()->setLanguage(japanese ? ebrin::Lang::Japanese : ebrin::Lang::English);
    state.ResumeTiming();
    script->setScriptByCurrentLanguage();
    benchmark::DoNotOptimize(script->getWord(novel.lastScenario, novel.lastWord));
  }
  if (script->getWord(novel.lastScenario, novel.lastWord) == nullptr) state.SkipWithError("last line not found");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * novel.document.size()));
}
BENCHMARK(BM_LoadScenario5MB)->Unit(benchmark::kMillisecond);

// Re-entering the reading scene in the same language (back from the picture viewer).
void BM_ReenterScenario5MB(benchmark::State& state) {
  PackageFixture fixture;
  const Novel novel = makeNovel(5 * 1024 * 1024);
  fixture.write("common/xml/scenario.xml", novel.document);
  ebrin::ScriptDataManager* script = ebrin::ScriptDataManager::getInstance();
  for (auto _ : state) {
    script->setScriptByCurrentLanguage();
    benchmark::DoNotOptimize(script->getWord(novel.lastScenario, novel.lastWord));
  }
}
BENCHMARK(BM_ReenterScenario5MB)->Unit(benchmark::kMicrosecond);

// A scene snapshot as the reading scene writes it: a few stage objects, the
// music, the cursor and the love values.
std::string snapshot(int point) {
  std::string stage;
  for (const char* name : {"bg", "chara_left", "chara_right", "effect"}) {
    stage += "<layer name=\"" + std::string(name) + "\" index=\"" + std::to_string(point % 7) +
             "\" x=\"568.000000\" y=\"320.000000\" key=\"pose_" + std::to_string(point) + "\"/>\n";
  }
  return "<ImageLayer state=\"" + stage + "\"/>\n<WordLayer fullscreen=\"false\"/>\n"
         "<AudioEngine filename=\"asset/sound/bgm/harbour.m4a\"/>\n<NovelScene scenarioID=\"" +
         std::to_string(point) + "\" wordID=\"1\"/>\n<ScenarioLuaEngine state=\"<love character=&quot;Ann&quot; "
         "point=&quot;4&quot;/>\"/>\n";
}

void BM_SaveNovelSceneWith100Saved(benchmark::State& state) {
  PackageFixture fixture;
  std::string collection = "<collection>\n";
  for (int point = 1; point <= 100; ++point) {
    collection += "<quelt_chapter scenario_id=\"" + std::to_string(point) +
                  "\" word_id=\"1\"><image timeline=\"timeline/" + std::to_string(point) + ".webp\"/></quelt_chapter>\n";
  }
  fixture.write("common/xml/collection.xml", collection + "</collection>\n");
  ebrin::TimeLine* timeline = ebrin::TimeLine::getInstance();
  for (int point = 1; point <= 100; ++point) timeline->saveNovelScene(point, 1, snapshot(point));
  int point = 0;
  for (auto _ : state) {
    point = point % 100 + 1;
    if (!timeline->saveNovelScene(point, 1, snapshot(point))) state.SkipWithError("not a point");
  }
}
BENCHMARK(BM_SaveNovelSceneWith100Saved)->Unit(benchmark::kMicrosecond);

// A script of the kind scenarios carry, run with every bound armed.
void BM_ScriptRun(benchmark::State& state) {
  PackageFixture fixture;
  ebrin::ScenarioLuaEngine* lua = ebrin::ScenarioLuaEngine::getInstance();
  for (auto _ : state) {
    if (lua->executeString("if getLove('Ann') < 1000000 then setLove('Ann', getLove('Ann') + 1) end", false) != 0) {
      state.SkipWithError("the script failed");
    }
  }
}
BENCHMARK(BM_ScriptRun)->Unit(benchmark::kMicrosecond);

// How long the reader waits, at most, for a script that never ends: a loop
// of the virtual machine, and a pattern that backtracks without end.
void stoppedScript(benchmark::State& state, const char* code) {
  PackageFixture fixture;
  ebrin::ScenarioLuaEngine* lua = ebrin::ScenarioLuaEngine::getInstance();
  for (auto _ : state) {
    if (lua->executeString(code, false) != 1) state.SkipWithError("the script was not stopped");
  }
  state.counters["budget"] = static_cast<double>(ebrin::LuaGuard::kInstructions);
}
void BM_ScriptStoppedInALoop(benchmark::State& state) { stoppedScript(state, "while true do end"); }
BENCHMARK(BM_ScriptStoppedInALoop)->Unit(benchmark::kMillisecond);
void BM_ScriptStoppedInAPattern(benchmark::State& state) {
  stoppedScript(state, "string.find(('a'):rep(20), ('a*'):rep(40) .. 'b')");
}
BENCHMARK(BM_ScriptStoppedInAPattern)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
