#pragma once
// The small test package of the reading scene (tests/fixtures/scene): solid
// colour pictures of known sizes, a text document, and the scenario,
// definition and collection documents of a short novel.

#include <string>

#include "engine/core/FileUtils.h"
#include "engine/testing/EngineTest.h"
#include "io/Babel.h"

namespace ebrin::testing {

inline std::string scenePackageDir() { return std::string(EBRIN_TEST_FIXTURES) + "/scene"; }

// An engine test whose search path is the scene package (the language is
// English, so "en/…" is tried before "common/…").
class ScenePackageTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::FileUtils::getInstance()->setSearchPaths({scenePackageDir()});
    Babel::getInstance()->setLanguage(Lang::English);
  }

  static std::string picture(const std::string& path) { return "common/" + path; }
};

}  // namespace ebrin::testing
