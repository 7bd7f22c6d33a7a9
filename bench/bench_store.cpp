// Costs of the settings store: what the reader pays at every line (the
// resume snapshot written and flushed) and for the larger stored documents.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchFolder.h"

#include "engine/store/SettingsStore.h"

namespace {

using engine::SettingsStore;

// A fresh store in a temporary folder, with `others` unrelated keys present.
class StoreFixture {
public:
    explicit StoreFixture(int others) {
        SettingsStore::destroyInstance();
        store()->open(folder_.path() + "/settings.db");
        for (int i = 0; i < others; ++i) {
            store()->setStringForKey("key" + std::to_string(i), std::string(64, 'v'));
            store()->setIntegerForKey("int" + std::to_string(i), i);
        }
        store()->flush();
    }
    ~StoreFixture() { SettingsStore::destroyInstance(); }
    SettingsStore* store() { return SettingsStore::getInstance(); }

private:
    bench::TemporaryFolder folder_;
};

void setAndFlush(benchmark::State& state, std::size_t bytes, int others) {
    StoreFixture fixture(others);
    std::string value(bytes, 'x');
    std::size_t round = 0;
    for (auto _ : state) {
        value[round++ % bytes] ^= 1;  // a different value each time, as a new snapshot would be
        fixture.store()->setStringForKey("auto_save", value);
        if (!fixture.store()->flush()) state.SkipWithError("flush failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_SetAndFlush2KBWith100Keys(benchmark::State& state) { setAndFlush(state, 2 * 1024, 100); }
BENCHMARK(BM_SetAndFlush2KBWith100Keys)->Unit(benchmark::kMicrosecond);

void BM_SetAndFlush50KB(benchmark::State& state) { setAndFlush(state, 50 * 1024, 100); }
BENCHMARK(BM_SetAndFlush50KB)->Unit(benchmark::kMicrosecond);

void BM_TypedReads(benchmark::State& state) {
    StoreFixture fixture(100);
    fixture.store()->setFloatForKey("kTextSpeedKey", 0.5f);
    fixture.store()->flush();
    float sum = 0;
    for (auto _ : state) sum += fixture.store()->getFloatForKey("kTextSpeedKey", 0.0f);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_TypedReads)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
