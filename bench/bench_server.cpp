// The API server on loopback: requests per second and latency percentiles
// of fetching a chapter's comments (with many comments stored in other
// chapters) and of posting comments.
#include "BenchFolder.h"
#include "server/ApiServer.h"
#include "server/Store.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using ebrin::server::ApiServer;
using ebrin::server::CommentDraft;
using ebrin::server::SeedData;
using ebrin::server::Settings;

constexpr int kChapterComments = 20;

// One server per amount of stored comments, made on first use and kept for
// every benchmark that needs it.
class Environment {
public:
    explicit Environment(int otherComments) {
        Settings settings;
        settings.database = folder_.path() + "/bench.db";
        settings.limits = {};
        settings.limits.commentIntervalMs = 0;
        settings.limits.commentsPerHour = 0;
        settings.threads = 32;
        server_ = std::make_unique<ApiServer>(settings);

        SeedData data;
        for (int i = 0; i < otherComments; ++i) {
            data.comments.push_back({2 + i % 500, 2 + i % 40, "0", "a comment in another chapter #" + std::to_string(i)});
        }
        for (int i = 0; i < kChapterComments; ++i) {
            data.comments.push_back({1, 2 + i % 5, i % 2 == 0 ? "0" : "2", "a comment on this chapter #" + std::to_string(i)});
        }
        server_->store().add(data);
        url_ = server_->start();
    }

    const std::string& url() const { return url_; }
    ApiServer& server() { return *server_; }

    // A registered reader's secret, one per benchmark thread.
    std::string reader(int index) {
        const std::string secret = "bench-reader-" + std::to_string(index);
        httplib::Client client(url_);
        client.Post("/api/start.php",
                    "kind=android&language=en&present_id=1&project_id=36&version=1&secret=" + secret,
                    "application/x-www-form-urlencoded");
        return secret;
    }

    static Environment& get(int otherComments) {
        static std::mutex mutex;
        static std::map<int, std::unique_ptr<Environment>> environments;
        std::lock_guard<std::mutex> lock(mutex);
        auto& environment = environments[otherComments];
        if (!environment) {
            environment = std::make_unique<Environment>(otherComments);
        }
        return *environment;
    }

private:
    bench::TemporaryFolder folder_;  // outlives the server
    std::unique_ptr<ApiServer> server_;
    std::string url_;
};

// Runs one request per iteration on a kept-alive connection and reports
// requests per second and the 50th, 90th and 99th latency percentiles.
template <typename Request>
void measure(benchmark::State& state, const std::string& url, Request request) {
    httplib::Client client(url);
    client.set_keep_alive(true);
    // As curl does by default; without it the body waits for the ACK of the headers.
    client.set_tcp_nodelay(true);
    std::vector<double> micros;
    micros.reserve(1 << 16);
    std::size_t failures = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const auto result = request(client);
        const auto end = std::chrono::steady_clock::now();
        if (!result || result->status != 200) {
            ++failures;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    }
    if (failures > 0) {
        state.SkipWithError("requests failed");
        return;
    }
    state.SetItemsProcessed(state.iterations());
    std::sort(micros.begin(), micros.end());
    auto percentile = [&](double p) {
        return micros.empty() ? 0.0 : micros[std::min(micros.size() - 1, static_cast<std::size_t>(p * micros.size()))];
    };
    using benchmark::Counter;
    state.counters["p50_us"] = Counter(percentile(0.50), Counter::kAvgThreads);
    state.counters["p90_us"] = Counter(percentile(0.90), Counter::kAvgThreads);
    state.counters["p99_us"] = Counter(percentile(0.99), Counter::kAvgThreads);
}

void BM_CommentFetch(benchmark::State& state) {
    Environment& environment = Environment::get(static_cast<int>(state.range(0)));
    measure(state, environment.url(), [](httplib::Client& client) {
        return client.Post("/api/comment.php", "chapter=1&project_id=36", "application/x-www-form-urlencoded");
    });
}
BENCHMARK(BM_CommentFetch)->ArgName("other_comments")->Arg(1000)->Arg(100000)->UseRealTime();
BENCHMARK(BM_CommentFetch)->ArgName("other_comments")->Arg(100000)->Threads(8)->UseRealTime();

// The storage part of a fetch alone: what the index buys, without HTTP.
void BM_StoreChapterComments(benchmark::State& state) {
    Environment& environment = Environment::get(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(environment.server().store().chapterComments(1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreChapterComments)->ArgName("other_comments")->Arg(1000)->Arg(100000);

void BM_Say(benchmark::State& state) {
    Environment& environment = Environment::get(1000);
    const std::string secret = environment.reader(state.thread_index());
    int next = 0;
    measure(state, environment.url(), [&](httplib::Client& client) {
        const std::string body = "body=posted+" + std::to_string(next++) +
                                 "&chapter=7&language=0&project_id=36&scenario_id=2&secret=" + secret;
        return client.Post("/api/say.php", body, "application/x-www-form-urlencoded");
    });
}
BENCHMARK(BM_Say)->UseRealTime();
BENCHMARK(BM_Say)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
