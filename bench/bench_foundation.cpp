// Costs of the foundation calls that run often: resource look-up (every
// picture, sound and document goes through it), text look-up, the main-thread
// executor, and the string helpers used on every line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "common/StringUtil.h"
#include "common/Url.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/store/SettingsStore.h"
#include "io/Babel.h"
#include "io/Executor.h"
#include "io/Json.h"

namespace {

namespace fs = std::filesystem;

// A small package and a settings store in a temporary folder.
class Package {
 public:
  Package() {
    write("ja/ui/x.webp", "x");
    write("common/ui/y.webp", "y");
    std::string texts = "<texts>";
    for (int i = 0; i < 40; ++i) {
      texts += "<text name=\"id" + std::to_string(i) + "\">text " + std::to_string(i) + "</text>";
    }
    write("common/text.xml", texts + "</texts>");
    engine::FileUtils::getInstance()->setSearchPaths({folder_.path()});
    engine::SettingsStore::getInstance()->open(folder_.path() + "/settings.db");
  }
  ~Package() { engine::SettingsStore::destroyInstance(); }

 private:
  void write(const std::string& path, const std::string& content) {
    const fs::path file = fs::path(folder_.path()) / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << content;
  }
  bench::TemporaryFolder folder_;
};

// A file of the reader's language, and one found only under "common".
void BM_BabelFind(benchmark::State& state, const char* path) {
  Package package;
  ebrin::Babel babel(std::make_unique<ebrin::PlatformBabel>());
  babel.setLanguage(ebrin::Lang::Japanese);
  for (auto _ : state) {
    benchmark::DoNotOptimize(babel.find(path));
  }
}
BENCHMARK_CAPTURE(BM_BabelFind, localized, "ui/x.webp");
BENCHMARK_CAPTURE(BM_BabelFind, shared, "ui/y.webp");

void BM_BabelText(benchmark::State& state) {
  Package package;
  ebrin::Babel babel(std::make_unique<ebrin::PlatformBabel>());
  babel.setLanguage(ebrin::Lang::Japanese);
  for (auto _ : state) {
    benchmark::DoNotOptimize(babel.text("id39"));
  }
}
BENCHMARK(BM_BabelText);

// One frame's drain of `n` posted functions.
void BM_ExecutorPostAndDrain(benchmark::State& state) {
  engine::RefPtr<engine::Scheduler> scheduler(engine::Scheduler::create());
  ebrin::Executor executor(scheduler.get());
  int ran = 0;
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) {
      executor.post([&ran] { ++ran; });
    }
    scheduler->update(1.0f / 60);
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExecutorPostAndDrain)->Arg(1)->Arg(100);

void BM_IdleExecutorFrame(benchmark::State& state) {
  engine::RefPtr<engine::Scheduler> scheduler(engine::Scheduler::create());
  ebrin::Executor executor(scheduler.get());
  for (auto _ : state) {
    scheduler->update(1.0f / 60);
  }
}
BENCHMARK(BM_IdleExecutorFrame);

const std::string kLine =
    "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x80world and more words "
    "\xE3\x81\x95\xE3\x82\x88\xE3\x81\xAA\xE3\x82\x89 line\nnext line of the scenario text\r\n";

void BM_SplitSpace(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(ebrin::splitSpace(kLine));
  }
}
BENCHMARK(BM_SplitSpace);

void BM_StrlenUTF8(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(ebrin::strlenUTF8(kLine));
  }
}
BENCHMARK(BM_StrlenUTF8);

void BM_EncodeForm(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(ebrin::url::encodeForm(kLine));
  }
}
BENCHMARK(BM_EncodeForm);

// Every API answer is parsed whole; a chapter's comment list is the largest.
// Its members are strings, as the server sends them.
void BM_ParseCommentAnswer(benchmark::State& state) {
  std::string body = R"({"result": true, "data": [)";
  for (int i = 0; i < state.range(0); ++i) {
    if (i > 0) body += ",";
    body += R"({"id": ")" + std::to_string(i) +
            R"(", "scenario_id": "12", "language": "2", "body": "\u3053\u308c\u306f comment )" +
            std::to_string(i) + R"("})";
  }
  body += "]}";
  for (auto _ : state) {
    benchmark::DoNotOptimize(ebrin::parseJson(body));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ParseCommentAnswer)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
