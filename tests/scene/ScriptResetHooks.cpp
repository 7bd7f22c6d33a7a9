// Every engine test of this binary starts without the scenario, script,
// progress and comment singletons of the test before it.
#include "engine/testing/EngineTest.h"
#include "scene/Comment/CommentManager.h"
#include "scene/NovelScene/Album.h"
#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/NovelScene/TimeLine.h"

namespace {

const bool registered = [] {
  engine::testing::addResetHook([] {
    ebrin::ScriptDataManager::destroyInstance();
    ebrin::ScenarioLuaEngine::destroyInstance();
    ebrin::TimeLine::destroyInstance();
    ebrin::Album::destroyInstance();
    ebrin::CommentManager::destroyInstance();
  });
  return true;
}();

}  // namespace
