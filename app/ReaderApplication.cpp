/*
 * Chooses and runs the first scene, then pauses and resumes drawing and music as the application
 * leaves and regains the foreground. Launching returns false, with no scene run, when the chosen
 * one cannot be made. The options are held by reference, so they must outlive this object.
 */
#include "app/ReaderApplication.h"

#include "app/DevMenuScene.h"
#include "app/SceneRegistry.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "io/Busho.h"
#include "io/Keychain.h"

namespace ebrin::app {

using namespace engine;

bool ReaderApplication::applicationDidFinishLaunching() {
    // Requests carry the per-install secret: it exists before any is sent.
    initSecret();
    Director* director = Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    Scene* first = nullptr;
    // A named scene wins over the developer menu, and a bad name does not fall back to the title:
    // launching fails with a message for either an unknown name or a factory that gave nothing.
    if (!options_.scene.empty()) {
        const SceneEntry* entry = SceneRegistry::getInstance().find(options_.scene);
        if (!entry) {
            logError("no scene named \"%s\"", options_.scene.c_str());
            return false;
        }
        first = entry->factory();
        if (!first) {
            logError("scene \"%s\" could not be opened", options_.scene.c_str());
            return false;
        }
    } else if (options_.devMenu) {
        first = DevMenuScene::create();
    } else {
        first = SceneRegistry::getInstance().create("title");
    }
    // Catches a menu or title scene that could not be made.
    if (!first) return false;
    director->runWithScene(first);
    for (const std::string& path : FileUtils::getInstance()->getSearchPaths()) logDebug("%s", path.c_str());
    // The start-up report goes to a target that is not an address: nothing is
    // sent, and a failure is deliberately silent.
    Busho::getInstance()->shutsuzin("12133", Busho::Method::Get, [](Onsho<Json> result, Ashigaru<Json>*) {
        // The value is read only when the status is 0; a reply without "result" counts as false
        // and logs 0.
        if (result.status() != 0) return;
        logDebug("%d", result.value().value("result", false) ? 1 : 0);
    });
    return true;
}

void ReaderApplication::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseMusic();
}

void ReaderApplication::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    engine::AudioEngine::getInstance()->resumeMusic();
    Director::markFrameDirty();
}

}  // namespace ebrin::app
