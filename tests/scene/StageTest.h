#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/ObjectLayer.h"
#include "scene/PackageTest.h"

namespace ebrin::testing {

// The stage fixture package (tests/fixtures/stage): a definition document with
// the objects "hero" and "room", a few actions, three tiny pictures and a sound.
class StageTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    useFixture("stage");
  }

  // An element parsed from `xml`, alive as long as the test.
  tinyxml2::XMLElement* element(const std::string& xml) {
    documents_.push_back(std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE));
    EXPECT_EQ(documents_.back()->Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
    return documents_.back()->FirstChildElement();
  }

  // A stage on a running scene, as the reading scene sets it up.
  ImageLayer* makeStage() {
    engine::Scene* scene = director()->getRunningScene();
    if (!scene) scene = runScene();
    ImageLayer* stage = ImageLayer::create();
    scene->addChild(stage, 0);
    return stage;
  }

  // An object of the fixture's definition, on a stage of the running scene.
  ObjectLayer* makeObject(const char* name = "hero") {
    ImageLayer* stage = makeStage();
    ObjectLayer* object = stage->createObjectLayer(name);
    stage->addLayer(object, name, 0);
    return object;
  }

  // Runs `action` on the running scene, where the reading scene runs its lines.
  void play(engine::FiniteTimeAction* action) {
    ASSERT_NE(action, nullptr);
    director()->getRunningScene()->runAction(action);
  }

  static std::vector<engine::Node*> pictures(engine::Node* subLayer) {
    return subLayer ? subLayer->getChildren() : std::vector<engine::Node*>{};
  }

 private:
  std::vector<std::unique_ptr<tinyxml2::XMLDocument>> documents_;
};

}  // namespace ebrin::testing
