#include "scene/NovelScene/ActionBuilder.h"

#include "engine/core/Actions.h"
#include "scene/NovelScene/DefinitionDataManager.h"
#include "scene/StageTest.h"

namespace ebrin {
namespace {

using testing::StageTest;

class ActionBuilderTest : public StageTest {
 protected:
  // The fixture's hero, showing "smile".
  ObjectLayer* smilingHero() {
    ObjectLayer* hero = makeObject();
    hero->switchTo("smile");
    return hero;
  }

  engine::FiniteTimeAction* build(const char* action, ObjectLayer* object) {
    tinyxml2::XMLElement* element = DefinitionDataManager::getInstance()->getActionElement(action);
    EXPECT_NE(element, nullptr) << action;
    return createSpawn(element, object);
  }
};

TEST_F(ActionBuilderTest, DefinedActionsBuildWithTheirDurationAndKey) {
  struct Case {
    const char* action;
    float duration;  // negative: no action
    const char* keyAfterBuild;
    bool parallel;
  } cases[] = {
      {"smile", 0.6f, "smile", false},             // one step: the fade itself, unwrapped
      {"leave", 0.35f, "", false},                 // fade-out
      {"smile-then-angry", 0.7f, "angry", false},  // 0.3 + 0.4, one after the other
      {"together", 0.5f, "angry", true},           // the longer of 0.2 and 0.5
      {"nested", 0.4f, "angry", false},            // a sequence in a sequence is the fade alone
      {"instant", 0.1f, "angry", false},           // duration 0 still waits 0.1 s
      {"vague", 0.1f, "angry", false},             // unparsable duration counts as 0
      {"unknown-key", 0.2f, "nope", false},        // an empty sub-layer fades in
      {"leave-twice", 0.2f, "", false},            // the second fade-out yields none
      {"junk", -1, "smile", false},                // only unknown steps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ObjectLayer* hero = smilingHero();
    engine::FiniteTimeAction* action = build(c.action, hero);
    if (c.duration < 0) {
      EXPECT_EQ(action, nullptr);
    } else {
      ASSERT_NE(action, nullptr);
      EXPECT_NEAR(action->getDuration(), c.duration, 1e-5);
      EXPECT_EQ(dynamic_cast<engine::Spawn*>(action) != nullptr, c.parallel);
    }
    EXPECT_EQ(hero->getCurrentKey(), c.keyAfterBuild);
  }
}

TEST_F(ActionBuilderTest, UnknownStepsAndRefusedFadeOutsAreLoggedAndSkipped) {
  ObjectLayer* hero = smilingHero();
  EXPECT_EQ(build("junk", hero), nullptr);
  EXPECT_EQ(logs().count("Warning: Unknown action: wiggle"), 1u);
  EXPECT_EQ(logs().count("Warning: Unknown action: shake"), 1u);

  build("leave-twice", hero);
  EXPECT_EQ(logs().count("Warning, this layer is already fadeout."), 1u);

  // The remaining steps of a group still build.
  engine::FiniteTimeAction* mixed =
      createSequence(element("<sequence><jump/><fade back='angry' duration='100'/></sequence>"), hero);
  ASSERT_NE(mixed, nullptr);
  EXPECT_NEAR(mixed->getDuration(), 0.2f, 1e-5);
  EXPECT_EQ(logs().count("Warning: Unknown action: jump"), 1u);
  EXPECT_EQ(createAction(element("<fade/>"), nullptr), nullptr);
}

TEST_F(ActionBuilderTest, DurationsThatAreNotFinitePositiveTimesAreLoggedAndTakenAsZero) {
  // 1e400 reads as infinite; 1e45 milliseconds is finite as a double but not as a float of seconds.
  for (const char* duration : {"nan", "inf", "-inf", "1e400", "1e45", "-250"}) {
    SCOPED_TRACE(duration);
    ObjectLayer* hero = smilingHero();
    const std::string fade = std::string("<fade back='angry' duration='") + duration + "'/>";
    engine::FiniteTimeAction* action = createAction(element(fade.c_str()), hero);
    ASSERT_NE(action, nullptr);
    EXPECT_NEAR(action->getDuration(), 0.1f, 1e-5);
    EXPECT_TRUE(logs().contains(std::string("ActionBuilder: fade duration=\"") + duration +
                                "\" is negative or not finite; taken as 0"));
  }
  // A long but finite fade stands (the lint warns about those).
  EXPECT_NEAR(createAction(element("<fade back='angry' duration='3600000'/>"), smilingHero())->getDuration(), 3600.1,
              1e-2);
}

TEST_F(ActionBuilderTest, ASequenceOfFadesPlaysThemInTurnAndLeavesTheLastKey) {
  ObjectLayer* hero = smilingHero();
  ObjPtr<engine::Layer> smile(hero->getCurrentLayer());
  play(build("smile-then-angry", hero));
  // The first fade's new "smile" is the second fade's old sub-layer.
  ASSERT_EQ(hero->getChildrenCount(), 3u);
  ObjPtr<engine::Node> middle(hero->getChildren()[1]);
  engine::Layer* angry = hero->getCurrentLayer();

  stepSeconds(0.25);  // the first fade has faded, the second waits for its 0.1 s
  EXPECT_EQ(smile->getParent(), hero);
  EXPECT_EQ(middle->getChildren()[0]->getOpacity(), 255);
  EXPECT_EQ(angry->getChildren()[0]->getOpacity(), 0);

  stepSeconds(0.1);  // the second has begun
  EXPECT_EQ(smile->getParent(), nullptr);
  EXPECT_LT(middle->getChildren()[0]->getOpacity(), 255);
  EXPECT_GT(angry->getChildren()[0]->getOpacity(), 0);

  stepSeconds(0.4);
  EXPECT_EQ(middle->getParent(), nullptr);
  EXPECT_EQ(hero->getChildrenCount(), 1u);
  EXPECT_EQ(angry->getChildren()[0]->getOpacity(), 255);
}

TEST_F(ActionBuilderTest, FadingToAnUndefinedKeyFadesTheOldPicturesOutAndNothingIn) {
  ObjectLayer* hero = smilingHero();
  ObjPtr<engine::Layer> smile(hero->getCurrentLayer());
  play(build("unknown-key", hero));
  stepSeconds(0.25);
  EXPECT_EQ(smile->getParent(), nullptr);
  EXPECT_EQ(hero->getChildrenCount(), 1u);
  EXPECT_EQ(hero->getCurrentLayer()->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace ebrin
