// The readers of what the reader stored: each input is taken as the scene
// snapshot (restored into a running reading scene over the test novel),
// as the stored timeline and as the stored album flags.
#include "common/ObjPtr.h"
#include "engine/core/Director.h"
#include "io/ConfigCenter.h"
#include "scene/NovelScene/Album.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/NovelScene/TimeLine.h"
#include "support/FuzzTarget.h"

namespace {

ebrin::NovelScene* scene = nullptr;  // kept by the engine

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ebrin::fuzz::Engine& engine = ebrin::fuzz::Engine::get();
    scene = ebrin::NovelScene::create();
    engine.keep(scene);
    engine::Director::getInstance()->runWithScene(scene);
    engine.tick();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ebrin;
    const fuzz::Engine& engine = fuzz::Engine::get();
    const std::string text = fuzz::text(data, size);
    scene->setState(text);
    engine.tick(3);

    ConfigCenter* config = ConfigCenter::getInstance();
    config->setTimeline(text);
    TimeLine::getInstance()->load();
    TimeLine::getInstance()->getTimeLine();
    config->setAlbumGallery(text);
    Album::getInstance()->load();
    Album::getInstance()->getAlbumItems();
    return 0;
}
