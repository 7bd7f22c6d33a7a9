// Every engine test of this binary starts without the stage's singletons of
// the test before it.
#include "engine/testing/EngineTest.h"
#include "scene/NovelScene/AudioEngine.h"
#include "scene/NovelScene/DefinitionDataManager.h"

namespace {

const bool registered = [] {
  engine::testing::addResetHook([] {
    ebrin::DefinitionDataManager::destroyInstance();
    ebrin::AudioEngine::destroyInstance();
  });
  return true;
}();

}  // namespace
