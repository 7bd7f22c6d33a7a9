/*
 * Destroys the core's singletons one after another, users before the services they use. The order
 * is the whole point: a destructor that asked for a singleton already destroyed would bring it
 * back to life. A new entry therefore belongs above whatever its destructor still needs.
 */
#include "scene/Singletons.h"

#include "io/Babel.h"
#include "io/Watchdog.h"
#include "scene/Comment/CommentManager.h"
#include "scene/NovelScene/Album.h"
#include "scene/NovelScene/AudioEngine.h"
#include "scene/NovelScene/DefinitionDataManager.h"
#include "scene/NovelScene/ReadLines.h"
#include "scene/NovelScene/ReadingRoute.h"
#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/NovelScene/TimeLine.h"

namespace ebrin {

void destroyCoreSingletons() {
  ScriptDataManager::destroyInstance();
  ScenarioLuaEngine::destroyInstance();
  TimeLine::destroyInstance();
  Album::destroyInstance();
  ReadLines::destroyInstance();
  CommentManager::destroyInstance();
  DefinitionDataManager::destroyInstance();
  ReadingRoute::destroyInstance();
  AudioEngine::destroyInstance();
  Babel::destroyInstance();
  Watchdog::destroyInstance();
}

}  // namespace ebrin
