#pragma once
// The small test package of the reading scene (tests/fixtures/scene): solid
// colour pictures of known sizes, a text document, and the scenario,
// definition and collection documents of a short novel.

#include <string>

#include "scene/PackageTest.h"

namespace ebrin::testing {

// A package test on the scene package (the language is English, so "en/…"
// is tried before "common/…").
class ScenePackageTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    useFixture("scene");
  }

  static std::string picture(const std::string& path) { return "common/" + path; }
};

}  // namespace ebrin::testing
