/*
 * Exercises how an object layer builds, shows, cross-fades and drops the sub-layers that hold a
 * key's pictures. Tests take a hero, change its key directly or through a fade action, and read
 * opacities, parents and child counts. Building a fade already changes the current key and
 * sub-layer, while the opacities move only once play starts it and the clock is stepped, so checks
 * fall on both sides of the stepping. Sub-layers examined after leaving the hero are held in an
 * ObjPtr.
 */
#include "scene/NovelScene/ObjectLayer.h"

#include "scene/StageTest.h"

namespace ebrin {
namespace {

using testing::StageTest;

class ObjectLayerTest : public StageTest {
 protected:
  static std::vector<int> opacities(engine::Node* subLayer) {
    // One comparison with this list checks both number and opacity: {255, 255} fails for a single
    // picture as well as for a half-faded pair.
    std::vector<int> values;
    for (engine::Node* picture : pictures(subLayer)) values.push_back(picture->getOpacity());
    return values;
  }
};

TEST_F(ObjectLayerTest, SubLayersHoldTheKeysLoadablePicturesTransparentAndScaled) {
  ObjectLayer* hero = makeObject();
  // Set before any sub-layer is built, since the loop expects new pictures to carry the scale from
  // the start.
  hero->setScaleForChild(1.5f);
  struct Case {
    const char* key;
    std::size_t pictures;
  } cases[] = {{"smile", 2}, {"angry", 1}, {"twice", 2}, {"spaced", 1}, {"lost", 0}, {"undefined", 0}};
  for (const Case& c : cases) {
    ObjPtr<engine::Layer> layer = hero->createLayer(c.key);
    // A key without loadable pictures still gives a layer, an empty one, so zero children and not
    // null is the sign of a key that shows nothing.
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getParent(), nullptr) << c.key;
    ASSERT_EQ(layer->getChildrenCount(), c.pictures) << c.key;
    for (engine::Node* picture : layer->getChildren()) {
      EXPECT_EQ(picture->getOpacity(), 0) << c.key;
      EXPECT_FLOAT_EQ(picture->getScale(), 1.5f) << c.key;
      EXPECT_EQ(picture->getPosition(), engine::Vec2(0, 0)) << c.key;
    }
  }
  // In list order, so later pictures draw over earlier ones: green, then the wide blue.
  ObjPtr<engine::Layer> twice = hero->createLayer("twice");
  EXPECT_EQ(twice->getChildren()[0]->getContentSize(), engine::Size(8, 8));
  EXPECT_EQ(twice->getChildren()[1]->getContentSize(), engine::Size(16, 8));
  // The key gave an empty layer above, yet it has an entry here, so an entry does not prove that a
  // key has pictures.
  EXPECT_EQ(hero->getLayerInfo().count("undefined"), 1u);
}

TEST_F(ObjectLayerTest, SwitchToShowsTheKeyAtOnceAndReplacesTheShownSubLayer) {
  ObjectLayer* hero = makeObject();
  EXPECT_EQ(hero->getCurrentLayer(), nullptr);

  hero->switchTo("smile");
  engine::Layer* first = hero->getCurrentLayer();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(hero->getCurrentKey(), "smile");
  EXPECT_EQ(opacities(first), (std::vector<int>{255, 255}));
  EXPECT_EQ(hero->getChildrenCount(), 1u);

  // Keeps the first sub-layer alive past its replacement. Otherwise its address could be reused by
  // the new one, which would spoil the comparison below, and asking for its parent would read
  // freed memory.
  ObjPtr<engine::Layer> kept(first);
  hero->switchTo("smile");
  EXPECT_NE(hero->getCurrentLayer(), first);
  EXPECT_EQ(kept->getParent(), nullptr);
  EXPECT_EQ(hero->getChildrenCount(), 1u);
  EXPECT_EQ(opacities(hero->getCurrentLayer()), (std::vector<int>{255, 255}));

  // A key whose pictures all fail hides the object.
  hero->switchTo("lost");
  EXPECT_EQ(hero->getCurrentKey(), "lost");
  EXPECT_EQ(hero->getCurrentLayer()->getChildrenCount(), 0u);
  EXPECT_EQ(hero->getChildrenCount(), 1u);
}

TEST_F(ObjectLayerTest, CrossFadeSwapsTheKeyWhenBuiltAndThePicturesWhenRun) {
  ObjectLayer* hero = makeObject();
  hero->switchTo("smile");
  engine::Layer* old = hero->getCurrentLayer();
  ObjPtr<engine::Layer> oldKept(old);

  engine::FiniteTimeAction* fade = hero->switchToWithFadeInAction("angry", 0.5f);
  ASSERT_NE(fade, nullptr);
  // The 0.5 s fade plus 0.1 s, after which the old sub-layer is removed.
  EXPECT_FLOAT_EQ(fade->getDuration(), 0.6f);
  engine::Layer* shown = hero->getCurrentLayer();
  EXPECT_EQ(hero->getCurrentKey(), "angry");
  EXPECT_NE(shown, old);
  EXPECT_EQ(opacities(shown), (std::vector<int>{0}));
  EXPECT_EQ(opacities(old), (std::vector<int>{255, 255}));
  // The new key draws over the old one.
  ASSERT_EQ(hero->getChildrenCount(), 2u);
  EXPECT_EQ(hero->getChildren()[1], shown);

  play(fade);
  // Halfway through the 0.5 s fade both opacities should be near 255 / 2, about 127; the bounds
  // are wide so that the frame steps need not land exactly there.
  stepSeconds(0.25);
  const int rising = opacities(shown)[0];
  const int falling = opacities(old)[0];
  EXPECT_GT(rising, 90);
  EXPECT_LT(rising, 165);
  EXPECT_GT(falling, 90);
  EXPECT_LT(falling, 165);

  stepSeconds(0.3);  // the fades are over, the old pictures are still there
  // 0.25 + 0.3 = 0.55 s have passed: beyond the fade at 0.5 s, short of the removal at 0.6 s.
  EXPECT_EQ(opacities(shown), (std::vector<int>{255}));
  EXPECT_EQ(opacities(old), (std::vector<int>{0, 0}));
  EXPECT_EQ(old->getParent(), hero);

  stepSeconds(0.1);  // d + 0.1 s after the start
  EXPECT_EQ(old->getParent(), nullptr);
  EXPECT_EQ(hero->getChildrenCount(), 1u);
  EXPECT_EQ(hero->getCurrentLayer(), shown);
}

TEST_F(ObjectLayerTest, CrossFadeFromNothingOnlyFadesIn) {
  ObjectLayer* hero = makeObject();
  engine::FiniteTimeAction* fade = hero->switchToWithFadeInAction("smile", 0.2f);
  // The extra 0.1 s is there even with no old sub-layer to remove: 0.2 + 0.1.
  EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
  play(fade);
  stepSeconds(0.4);
  EXPECT_EQ(hero->getChildrenCount(), 1u);
  EXPECT_EQ(opacities(hero->getCurrentLayer()), (std::vector<int>{255, 255}));
}

TEST_F(ObjectLayerTest, FadeOutDetachesAtOnceRemovesWhenDoneAndASecondOneIsRefused) {
  ObjectLayer* hero = makeObject();
  hero->switchTo("smile");
  ObjPtr<engine::Layer> old(hero->getCurrentLayer());

  engine::FiniteTimeAction* fade = hero->removeLayerWithFadeOutAction(0.25f);
  ASSERT_NE(fade, nullptr);
  // The hero forgets the sub-layer as soon as the action is built, though the node stays its child
  // until the action ends.
  EXPECT_EQ(hero->getCurrentLayer(), nullptr);
  EXPECT_EQ(hero->getCurrentKey(), "");

  // With no current sub-layer there is nothing to fade, so the result is null and must be checked
  // before it is played.
  EXPECT_EQ(hero->removeLayerWithFadeOutAction(0.25f), nullptr);
  EXPECT_EQ(logs().count("Warning, this layer is already fadeout."), 1u);

  play(fade);
  // The action lasts 0.25 + 0.1 = 0.35 s: at 0.3 s the pictures are transparent but still
  // attached, at 0.4 s they are gone.
  stepSeconds(0.3);
  EXPECT_EQ(opacities(old.get()), (std::vector<int>{0, 0}));
  EXPECT_EQ(old->getParent(), hero);
  stepSeconds(0.1);
  EXPECT_EQ(old->getParent(), nullptr);
  EXPECT_EQ(hero->getChildrenCount(), 0u);
}

TEST_F(ObjectLayerTest, AFadeThatOutlivesItsObjectDoesNoHarm) {
  ImageLayer* stage = makeStage();
  ObjectLayer* hero = stage->createObjectLayer("hero");
  stage->addLayer(hero, "hero", 0);
  hero->switchTo("smile");
  play(hero->switchToWithFadeInAction("angry", 0.2f));
  // Two frames start the fade but leave it far from its end, so the object goes while the action
  // still refers to its sub-layers. The 0.5 s below then pass the moment of the planned removal,
  // 0.3 s.
  stepFrames(2);
  stage->removeAllLayers();
  stepSeconds(0.5);
  EXPECT_TRUE(stage->getLayers().empty());
  EXPECT_EQ(stage->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace ebrin
