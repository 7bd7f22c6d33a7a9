// Every engine test of this binary starts without the core's singletons of
// the test before it.
#include "engine/testing/EngineTest.h"
#include "io/Babel.h"
#include "io/Watchdog.h"

namespace {

const bool registered = [] {
  engine::testing::addResetHook([] {
    ebrin::Babel::destroyInstance();
    ebrin::Watchdog::destroyInstance();
  });
  return true;
}();

}  // namespace
