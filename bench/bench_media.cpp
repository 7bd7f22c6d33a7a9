// Sound, HTTP and the table view: what a frame pays when music starts, how
// fast FFmpeg decodes, the round trip of a request through the client's
// worker, and a frame of scrolling through a long list of labelled rows.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Label.h"
#include "engine/ui/TableView.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A three-minute AAC track, the length of a title theme; made once per run.
const std::string& longTrack() {
  static const std::string path = [] {
    const fs::path file = fs::temp_directory_path() / ("ebrin-bench-" + std::to_string(::getpid()) + ".m4a");
    std::vector<std::string> args = {"ffmpeg",     "-hide_banner",
                                     "-loglevel",  "error",
                                     "-nostdin",   "-y",
                                     "-f",         "lavfi",
                                     "-i",         "sine=frequency=440:duration=180:sample_rate=44100",
                                     "-ac",        "2",
                                     "-c:a",       "aac",
                                     file.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "bench_media: ffmpeg could not make %s\n", file.c_str());
      std::exit(1);
    }
    std::atexit([] {
      fs::remove(fs::temp_directory_path() / ("ebrin-bench-" + std::to_string(::getpid()) + ".m4a"));
    });
    return file.string();
  }();
  return path;
}

// The cost to the frame that starts a long .m4a: opening it and starting the
// decoder thread, not decoding it.
void BM_PlayLongM4aMusic(benchmark::State& state) {
  engine::setLogLevel(engine::LogLevel::Warning);
  const std::string& track = longTrack();
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  for (auto _ : state) {
    audio->playMusic(track, false);
    state.PauseTiming();
    audio->stopMusic(true);  // the next play opens and decodes afresh
    state.ResumeTiming();
  }
  engine::AudioEngine::destroyInstance();
}
BENCHMARK(BM_PlayLongM4aMusic)->Unit(benchmark::kMillisecond);

// Whole-track decoding speed, on the worker: seconds of music per second.
void BM_DecodeLongM4a(benchmark::State& state) {
  const std::string& track = longTrack();
  std::vector<std::uint8_t> pcm;
  for (auto _ : state) {
    std::string error;
    if (!engine::AudioDecoder::decodeFile(track, engine::PcmFormat{}, pcm, error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(180.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeLongM4a)->Unit(benchmark::kMillisecond);

// Send to handler over loopback, through the worker and the frame loop.
void BM_HttpRoundTrip(benchmark::State& state) {
  engine::setLogLevel(engine::LogLevel::Warning);
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.Get("/ping",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/ping";

  engine::Director* director = engine::Director::getInstance();
  for (auto _ : state) {
    bool done = false;
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setResponseCallback([&done](engine::HttpClient*, engine::HttpResponse*) { done = true; });
    engine::HttpClient::getInstance()->send(request);
    while (!done) director->mainLoop(0.0f);
  }
  engine::HttpClient::destroyInstance();
  engine::Director::destroyInstance();
  server.stop();
  thread.join();
}
BENCHMARK(BM_HttpRoundTrip)->Unit(benchmark::kMicrosecond);

// Rows of one label each, as the backlog and the settings screen have.
class LabelledRows : public engine::TableViewDataSource {
 public:
  std::size_t numberOfCells(engine::TableView*) override { return 1000; }
  engine::Size cellSize(engine::TableView*, std::size_t) override { return engine::Size(1136, 128); }
  engine::TableViewCell* cellAtIndex(engine::TableView* table, std::size_t index) override {
    engine::TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) {
      cell = engine::TableViewCell::create();
      cell->addChild(engine::Label::createWithSystemFont("", "", 35), 0, 1);
    }
    static_cast<engine::Label*>(cell->getChildByTag(1))->setString("line " + std::to_string(index));
    return cell;
  }
};

// One frame of a steady scroll by range(0) points: cells leave, are reused
// and relabelled (16: a slow drag; 128: a new row every frame).
void BM_TableViewScrollFrame(benchmark::State& state) {
  engine::setLogLevel(engine::LogLevel::Warning);
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = engine::Scene::create();
  director->runWithScene(scene);
  director->mainLoop(0.0f);
  LabelledRows rows;
  engine::TableView* table = engine::TableView::create(&rows, engine::Size(1136, 640));
  scene->addChild(table);
  table->reloadData();
  float y = table->getMinContainerOffset().y;
  for (auto _ : state) {
    y += static_cast<float>(state.range(0));
    if (y > 0) y = table->getMinContainerOffset().y;
    table->setContentOffset(engine::Vec2(0, y));
    director->mainLoop(1.0f / 60.0f);
  }
  engine::Director::destroyInstance();
}
BENCHMARK(BM_TableViewScrollFrame)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
