/*
 * Keeps an ordered list of named scene factories and makes a scene only when one is asked for. The
 * constructor fills in the fixed entries, add() extends or changes them, and create() looks a name
 * up and calls its factory.
 */
#include "app/SceneRegistry.h"

#include "app/WebViewTestScene.h"
#include "scene/AlbumImageScene/AlbumImageScene.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/SplashScene/SplashScene.h"

namespace ebrin::app {

SceneRegistry& SceneRegistry::getInstance() {
    static SceneRegistry registry;
    return registry;
}

SceneRegistry::SceneRegistry() {
    // The scenes the developer menu always lists, in its order.
    entries_ = {
        {"title", "Title screen", [] { return SplashScene::scene(); }},
        {"novel", "Reading scene", [] { return ebrin::NovelScene::create(); }},
        {"album", "Picture viewer", [] { return ebrin::AlbumImageScene::sceneOfFirstUnlocked(); }},
        {"webview", "Web view test", [] { return WebViewTestScene::create(); }},
    };
}

void SceneRegistry::add(const std::string& name, const std::string& caption,
                        std::function<engine::Scene*()> factory) {
    // A known name is changed in place, so it keeps its position and names stay unique. An empty
    // caption leaves the old one.
    for (SceneEntry& entry : entries_) {
        if (entry.name == name) {
            if (!caption.empty()) entry.caption = caption;
            entry.factory = std::move(factory);
            return;
        }
    }
    entries_.push_back({name, caption.empty() ? name : caption, std::move(factory)});
}

// The pointer leads into the vector, so a later add() can invalidate it.
const SceneEntry* SceneRegistry::find(const std::string& name) const {
    for (const SceneEntry& entry : entries_)
        if (entry.name == name) return &entry;
    return nullptr;
}

engine::Scene* SceneRegistry::create(const std::string& name) const {
    const SceneEntry* entry = find(name);
    return entry ? entry->factory() : nullptr;
}

}  // namespace ebrin::app
