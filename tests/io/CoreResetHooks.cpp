// Every engine test of this binary starts without the core's singletons of
// the test before it.
#include "engine/testing/EngineTest.h"
#include "scene/Singletons.h"

namespace {

const bool registered = [] {
  engine::testing::addResetHook(ebrin::destroyCoreSingletons);
  return true;
}();

}  // namespace
