// Drawing costs, headless at 1136x640: a busy frame (10 full-screen sprites
// and 100 labels) split into our own tree walk and the renderer's work, label
// creation for Latin and Japanese text, and 10,000 idle frames of a scripted run.
#include "NullRenderer.h"

#include "app/Device.h"
#include "app/Script.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Renderer.h"
#include "engine/core/Scene.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/Label.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace engine;

namespace {

TexturePtr fullScreen(Uint32 argb) {
    SurfacePtr s = makeSurface(1136, 640);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 1136; ++x) reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = argb;
    return Texture::create(std::move(s), "bench");
}

struct BusyScene {
    BusyScene() {
        RenderOptions options;
        options.headless = true;
        device = SdlRenderer::create(options);
        Director::getInstance()->setClock(std::make_unique<VirtualClock>());
        scene = Scene::create();
        for (int i = 0; i < 10; ++i) {
            // Opaque backgrounds, the last ones half transparent like stage pictures over a background.
            Sprite* sprite = Sprite::createWithTexture(fullScreen(i < 8 ? 0xff203040u + i : 0x80406080u));
            sprite->setPosition(Vec2(568, 320));
            scene->addChild(sprite, i);
        }
        for (int i = 0; i < 100; ++i) {
            Label* label = Label::createWithSystemFont("Comment number " + std::to_string(i), "", 24);
            label->setPosition(Vec2(100.f + (i % 10) * 100, 40.f + (i / 10) * 60));
            scene->addChild(label, 20);
        }
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(1.f / 60);
        scene->visit(*device, AffineTransform::identity());  // labels make their pictures once
    }
    ~BusyScene() {
        Director::getInstance()->setRenderer(nullptr);
        Director::destroyInstance();
    }
    std::unique_ptr<SdlRenderer> device;
    Scene* scene = nullptr;
};

void BM_BusyFrame_TreeWalk(benchmark::State& state) {
    BusyScene busy;
    bench::NullRenderer null;
    for (auto _ : state) busy.scene->visit(null, AffineTransform::identity());
}
BENCHMARK(BM_BusyFrame_TreeWalk);

void BM_BusyFrame_Drawn(benchmark::State& state) {
    BusyScene busy;
    // The same frame again and again would otherwise draw nothing at all.
    busy.device->setPartialRedraw(false);
    for (auto _ : state) {
        busy.device->beginFrame();
        busy.scene->visit(*busy.device, AffineTransform::identity());
        busy.device->endFrame();
    }
}
BENCHMARK(BM_BusyFrame_Drawn)->Unit(benchmark::kMillisecond);

void labelCreation(benchmark::State& state, const char* lang, const std::string& text) {
    FontLibrary::getInstance().setLanguage(lang);
    for (auto _ : state) {
        Label* label = Label::createWithSystemFont(text, "", 27.35f, Size(902.4f, 186));
        benchmark::DoNotOptimize(label->getTexture());
        AutoreleasePool::instance().drain();
    }
    FontLibrary::getInstance().setLanguage("en");
}

void BM_LabelCreation_Latin(benchmark::State& state) {
    labelCreation(state, "en",
                  "The rain had not stopped since morning, and the small cafe at the corner of the station "
                  "was warm with the smell of milk tea and wet umbrellas.");
}
BENCHMARK(BM_LabelCreation_Latin)->Unit(benchmark::kMicrosecond);

void BM_LabelCreation_Japanese(benchmark::State& state) {
    labelCreation(state, "ja",
                  "朝から雨が降り続いていた。駅の角にある小さな喫茶店は、ミルクティーと濡れた傘の匂いで暖かかった。"
                  "「いらっしゃいませ」と、彼女は静かに言った。");
}
BENCHMARK(BM_LabelCreation_Japanese)->Unit(benchmark::kMicrosecond);

// Laying a line out without drawing it: what each appended piece of a line
// costs the text window.
void BM_LayoutOnly_Japanese(benchmark::State& state) {
    FontLibrary::getInstance().setLanguage("ja");
    TextStyle style;
    style.size = 27.35f;
    style.boxWidth = 902.4f;
    style.boxHeight = 186;
    const std::string text =
        "朝から雨が降り続いていた。駅の角にある小さな喫茶店は、ミルクティーと濡れた傘の匂いで暖かかった。"
        "「いらっしゃいませ」と、彼女は静かに言った。";
    for (auto _ : state) benchmark::DoNotOptimize(layoutText(text, style));
    FontLibrary::getInstance().setLanguage("en");
}
BENCHMARK(BM_LayoutOnly_Japanese)->Unit(benchmark::kMicrosecond);

// 10,000 frames of a scene in which nothing moves: the cost of a reader resting on a line.
void BM_IdleScriptedRun_10000Frames(benchmark::State& state) {
    setLogLevel(LogLevel::Warning);
    BusyScene busy;
    Director::getInstance()->setRenderer(busy.device.get());
    ebrin::app::Script script;
    std::string error;
    script.parse("wait " + std::to_string(10000.0 / 60.0) + "\n", ".", &error);
    ebrin::app::Device device;
    LogCapture logs;
    for (auto _ : state) {
        const auto before = busy.device->stats().frames;
        const auto ticks = Director::getInstance()->getTotalFrames();
        script.run(device, *busy.device, logs, &error);
        state.counters["drawn"] = static_cast<double>(busy.device->stats().frames - before);
        state.counters["frames"] = static_cast<double>(Director::getInstance()->getTotalFrames() - ticks);
    }
}
BENCHMARK(BM_IdleScriptedRun_10000Frames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
