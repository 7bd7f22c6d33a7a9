/*
 * Drives the novel's stage with the XML directions a story would contain and reads back the
 * objects, their places, keys and drawing order. Most tests make a stage, pass elements to
 * `manipulateLayer`, and look objects up by name; `getAction` then builds fades on objects already
 * placed. Directions give places in a design space 1136 wide, while the text from `getState` holds
 * screen places, so the two paths are checked separately. The remaining tests cover touches, the
 * tilt, and the parallax setting, which reaches a stage through the shared configuration and
 * notification centres.
 */
#include "scene/NovelScene/ImageLayer.h"

#include "engine/core/NotificationCenter.h"
#include "engine/core/Value.h"
#include "io/ConfigCenter.h"
#include "scene/StageTest.h"

namespace ebrin {
namespace {

using testing::StageTest;

class ImageLayerTest : public StageTest {};

// A design x goes to W / 2 + (x - 568) × factor × child scale, and the child scale is H / 640. On
// 1024x768 the left edge is about 512 - 568 × 0.851 × 1.2 = -68, so the design's sides may lie off
// the screen. The 4:3 margin is what a picture of 1136:640 leaves: 1024 × 640 / 1136 = 576.9 high,
// and (768 - 576.9) / 2 = 95.55 above and below.
TEST_F(ImageLayerTest, FitsTheDesignSpaceToTheScreen) {
  struct Case {
    float width, height;
    double margin;
    float childScale;
    float x0, x568, x1136;
  } cases[] = {
      {1136, 640, 0, 1.0f, 44.0f, 568, 1092.0f},         // 16:9 (factor 0.9225)
      {1024, 768, 95.549, 1.2f, -68.088f, 512, 1092.088f},  // 4:3 letterboxed (0.851)
      {960, 640, 0, 1.0f, -10.490f, 480, 970.490f},        // 3:2 (0.8635)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    director()->setFrameSize(engine::Size(c.width, c.height));
    ImageLayer* stage = ImageLayer::create();
    const ImageLayer::Margins& margins = stage->getMargins();
    EXPECT_NEAR(margins.marginTop, c.margin, 0.001);
    EXPECT_NEAR(margins.marginBottom, c.margin, 0.001);
    EXPECT_EQ(margins.marginLeft, 0);
    EXPECT_EQ(margins.marginRight, 0);
    EXPECT_FLOAT_EQ(stage->getChildScale(), c.childScale);
    EXPECT_NEAR(stage->designToScreenX(0), c.x0, 0.002);
    EXPECT_NEAR(stage->designToScreenX(568), c.x568, 0.002);
    EXPECT_NEAR(stage->designToScreenX(1136), c.x1136, 0.002);
    // The stage slides by a tenth of the screen height between the limits 5 and -1.
    EXPECT_FLOAT_EQ(stage->getSlideFactor(), c.height / 10 / 6);
  }
}

TEST_F(ImageLayerTest, LayerDirectionsCreateMoveAndKillObjects) {
  director()->setFrameSize(engine::Size(1024, 768));
  ImageLayer* stage = makeStage();
  stage->manipulateLayer(element("<layer object='hero' index='3' x='568' y='100' z='4.5'/>"));
  ObjectLayer* hero = stage->getLayer("hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->getParent(), stage);
  EXPECT_EQ(hero->getLocalZOrder(), 3);
  EXPECT_FLOAT_EQ(hero->getPositionX(), 512);
  // The y is scaled by 768 / 640: 100 becomes 120. The x of 568 is the design's middle and so
  // lands on 512.
  EXPECT_FLOAT_EQ(hero->getPositionY(), 120);
  EXPECT_FLOAT_EQ(hero->getParallaxAmountImpl(), 4.5f);
  EXPECT_FLOAT_EQ(hero->getScaleForChild(), 1.2f);
  EXPECT_EQ(hero->getCurrentLayer(), nullptr);  // nothing shows until an act fades a key in
  hero->switchTo("smile");

  // Placing it again moves it and changes its depth only.
  stage->manipulateLayer(element("<layer object='hero' index='7' x='0'/>"));
  EXPECT_EQ(stage->getLayer("hero"), hero);
  // The index counts only when the object is created, so 7 is ignored. The omitted y and z are
  // read as 0 instead of keeping 120 and 4.5, while the key shown survives the move.
  EXPECT_EQ(hero->getLocalZOrder(), 3);
  EXPECT_NEAR(hero->getPositionX(), stage->designToScreenX(0), 1e-4);
  EXPECT_FLOAT_EQ(hero->getPositionY(), 0);
  EXPECT_FLOAT_EQ(hero->getParallaxAmountImpl(), 0);
  EXPECT_EQ(hero->getCurrentKey(), "smile");

  // Nothing happens for a kill of an absent object or a direction without object.
  stage->manipulateLayer(element("<layer object='room' kill='true'/>"));
  stage->manipulateLayer(element("<layer x='10'/>"));
  EXPECT_EQ(stage->getLayers().size(), 1u);
  EXPECT_EQ(stage->getChildrenCount(), 1u);

  // Holds the object past its removal, so that its parent can still be asked for.
  ObjPtr<ObjectLayer> kept(hero);
  // A kill wins over a place given in the same direction.
  stage->manipulateLayer(element("<layer object='hero' kill='true' x='5'/>"));
  EXPECT_EQ(stage->getLayer("hero"), nullptr);
  EXPECT_EQ(kept->getParent(), nullptr);
  EXPECT_EQ(stage->getChildrenCount(), 0u);

  // An undefined object still takes its place, showing nothing.
  stage->manipulateLayer(element("<layer object='stranger'/>"));
  ASSERT_NE(stage->getLayer("stranger"), nullptr);
  EXPECT_TRUE(stage->getLayer("stranger")->getLayerInfo().empty());
}

TEST_F(ImageLayerTest, PlacesThatAreNotFiniteNumbersAreLoggedAndTakenAsZero) {
  ImageLayer* stage = makeStage();
  // 1e400 is written as a proper number but exceeds the range of a double, so it is turned away
  // together with nan and the infinities.
  stage->manipulateLayer(element("<layer object='hero' x='nan' y='1e400' z='-inf'/>"));
  ObjectLayer* hero = stage->getLayer("hero");
  ASSERT_NE(hero, nullptr);
  // Taken as 0 means design 0, which is still converted to the screen like any other x.
  EXPECT_NEAR(hero->getPositionX(), stage->designToScreenX(0), 1e-4);
  EXPECT_FLOAT_EQ(hero->getPositionY(), 0);
  EXPECT_FLOAT_EQ(hero->getParallaxAmountImpl(), 0);
  EXPECT_TRUE(logs().contains("layer: x=\"nan\" is not a finite number; taken as 0"));
  EXPECT_TRUE(logs().contains("layer: y=\"1e400\" is not a finite number; taken as 0"));

  // A negative place is a place (off the left edge, below the stage).
  stage->manipulateLayer(element("<layer object='hero' y='-40'/>"));
  EXPECT_FLOAT_EQ(hero->getPositionY(), -40 * stage->getChildScale());

  // The same in a stored stage state.
  ImageLayer* restored = makeStage();
  restored->setState("<layer name='hero' x='inf' y='12'/>");
  // Stored places are screen places already: the x becomes screen 0, not the converted design 0 as
  // above, and the y of 12 is used unscaled.
  EXPECT_FLOAT_EQ(restored->getLayer("hero")->getPositionX(), 0);
  EXPECT_FLOAT_EQ(restored->getLayer("hero")->getPositionY(), 12);
  EXPECT_TRUE(logs().contains("stage state: x=\"inf\" is not a finite number; taken as 0"));
}

TEST_F(ImageLayerTest, ObjectsOfEqualDepthDrawInTheOrderTheyCame) {
  ImageLayer* stage = makeStage();
  stage->manipulateLayer(element("<layer object='room' index='1'/>"));
  stage->manipulateLayer(element("<layer object='hero' index='1'/>"));
  stage->manipulateLayer(element("<layer object='back' index='0'/>"));
  ASSERT_EQ(stage->getChildrenCount(), 3u);
  // The index is compared first, so the object placed last comes to the front of the list; the two
  // with index 1 keep their order of arrival.
  EXPECT_EQ(stage->getChildren()[0], stage->getLayer("back"));
  EXPECT_EQ(stage->getChildren()[1], stage->getLayer("room"));
  EXPECT_EQ(stage->getChildren()[2], stage->getLayer("hero"));
}

TEST_F(ImageLayerTest, ActDirectionsBuildTheDefinedActionOnAnObjectOnTheStage) {
  ImageLayer* stage = makeStage();
  stage->manipulateLayer(element("<layer object='hero'/>"));
  engine::FiniteTimeAction* smile = stage->getAction(element("<act name='smile' object='hero'/>"));
  ASSERT_NE(smile, nullptr);
  EXPECT_NEAR(smile->getDuration(), 0.6f, 1e-5);
  // The key changes as soon as the action is built, before it has run a single frame.
  EXPECT_EQ(stage->getLayer("hero")->getCurrentKey(), "smile");

  // An action that cannot be found, an object not on the stage and a missing name each give
  // nullptr, and the key shown stays as it was.
  EXPECT_EQ(stage->getAction(element("<act name='dance' object='hero'/>")), nullptr);
  EXPECT_EQ(stage->getAction(element("<act name='smile' object='room'/>")), nullptr);
  EXPECT_EQ(stage->getAction(element("<act object='hero'/>")), nullptr);
  EXPECT_EQ(stage->getLayer("hero")->getCurrentKey(), "smile");
}

TEST_F(ImageLayerTest, StateTextRoundTripsTheStageWithoutFades) {
  ImageLayer* stage = makeStage();
  stage->manipulateLayer(element("<layer object='room' index='-1' x='568' y='320'/>"));
  stage->manipulateLayer(element("<layer object='hero' index='2' x='568' y='12.5' z='5'/>"));
  stage->manipulateLayer(element("<layer object='ghost' index='1'/>"));
  stage->getLayer("room")->switchTo("night");
  play(stage->getAction(element("<act name='smile' object='hero'/>")));  // fading in
  // Stops inside the 0.6 second fade, so that the state is taken while the picture is still
  // changing.
  stepFrames(3);

  const std::string state = stage->getState();
  // The XML library's printer, as it separates top-level elements.
  EXPECT_EQ(state,
            "<layer name=\"ghost\" index=\"1\" x=\"44\" y=\"0\" key=\"\"/>\n\n"
            "<layer name=\"hero\" index=\"2\" x=\"568\" y=\"12.5\" key=\"smile\"/>\n\n"
            "<layer name=\"room\" index=\"-1\" x=\"568\" y=\"320\" key=\"night\"/>\n");

  ImageLayer* restored = makeStage();
  // Something already on the stage, to show that restoring replaces the contents and does not add
  // to them.
  restored->manipulateLayer(element("<layer object='leftover'/>"));
  restored->setState(state);
  EXPECT_EQ(restored->getState(), state);
  ASSERT_EQ(restored->getLayers().size(), 3u);
  EXPECT_EQ(restored->getLayer("leftover"), nullptr);
  ObjectLayer* hero = restored->getLayer("hero");
  EXPECT_EQ(hero->getLocalZOrder(), 2);
  EXPECT_EQ(hero->getPosition(), engine::Vec2(568, 12.5f));
  EXPECT_FLOAT_EQ(hero->getParallaxAmountImpl(), 0);  // not recorded
  // A single child means that no second picture layer is left over from the interrupted fade; the
  // pictures are at full opacity at once.
  ASSERT_EQ(hero->getChildrenCount(), 1u);
  for (engine::Node* picture : pictures(hero->getCurrentLayer())) EXPECT_EQ(picture->getOpacity(), 255);
  EXPECT_EQ(pictures(restored->getLayer("room")->getCurrentLayer()).size(), 1u);
  EXPECT_EQ(restored->getLayer("ghost")->getCurrentLayer(), nullptr);
  // The drawing order is rebuilt from the index: the room has -1 and lies at the back, although
  // its entry comes last in the text.
  EXPECT_EQ(restored->getChildren()[0], restored->getLayer("room"));
}

TEST_F(ImageLayerTest, StateTextThatIsEmptyOrBrokenLeavesAnEmptyStage) {
  for (const char* text : {"", "<layer name=\"hero\" index=\"1\"", "<<>>"}) {
    SCOPED_TRACE(text);
    ImageLayer* stage = makeStage();
    // The stage is filled first, so an empty result shows that the old objects go even when the
    // new text cannot be read.
    stage->manipulateLayer(element("<layer object='hero'/>"));
    stage->setState(text);
    EXPECT_TRUE(stage->getLayers().empty());
    EXPECT_EQ(stage->getChildrenCount(), 0u);
    EXPECT_EQ(stage->getState(), "");
  }
  // Entries without a name, or naming an object twice, make no object.
  ImageLayer* stage = makeStage();
  // Of two entries for one object the first holds, hence the x of 1 below. Elements that are not
  // `layer` are passed over.
  stage->setState("<layer index='1'/><layer name='hero' x='1'/><layer name='hero' x='2'/><other name='x'/>");
  ASSERT_EQ(stage->getLayers().size(), 1u);
  // The child count is checked as well as the map, since a rejected duplicate could otherwise stay
  // on the stage without a name.
  EXPECT_EQ(stage->getChildrenCount(), 1u);
  EXPECT_FLOAT_EQ(stage->getLayer("hero")->getPositionX(), 1);
}

TEST_F(ImageLayerTest, TouchesThatBeginOnTheStageReachTheHandler) {
  ImageLayer* stage = makeStage();
  tap(engine::Vec2(100, 100));  // no handler yet: nothing happens

  int touches = 0;
  stage->setOnTouch([&touches] { ++touches; });
  tap(engine::Vec2(100, 100));
  EXPECT_EQ(touches, 1);

  stage->setTouchEnabled(false);
  tap(engine::Vec2(100, 100));
  EXPECT_EQ(touches, 1);
  // Disabling touches keeps the handler: it answers again without being set a second time.
  stage->setTouchEnabled(true);
  tap(engine::Vec2(100, 100));
  EXPECT_EQ(touches, 2);

  stage->removeOnTouch();
  tap(engine::Vec2(100, 100));
  EXPECT_EQ(touches, 2);
}

TEST_F(ImageLayerTest, TiltSlidesObjectsByTheirDepthUntilTheyArePlacedAgain) {
  ImageLayer* stage = makeStage();
  stage->manipulateLayer(element("<layer object='hero' x='568' z='5'/>"));
  stage->manipulateLayer(element("<layer object='room' x='568' z='2'/>"));
  tilt(0);
  tilt(1);
  // 1/5 of the tilt x (5 - 2) x 640 / 60 x 2.5
  EXPECT_NEAR(stage->getLayer("hero")->getPositionX(), 568 + 16, 1e-3);
  EXPECT_FLOAT_EQ(stage->getLayer("room")->getPositionX(), 568);
  // Placing the object again starts from its design place and drops the slide gathered so far.
  stage->manipulateLayer(element("<layer object='hero' x='568' z='5'/>"));
  EXPECT_FLOAT_EQ(stage->getLayer("hero")->getPositionX(), 568);
}

TEST_F(ImageLayerTest, ParallaxFollowsTheStoredSettingAndItsNotification) {
  // Set before the stage is made, which takes its first value from the stored setting.
  ConfigCenter::getInstance()->setParallaxEnabled(false);
  ImageLayer* stage = makeStage();
  EXPECT_FALSE(stage->isParallaxEnabled());

  ConfigCenter::getInstance()->setParallaxEnabled(true);
  EXPECT_TRUE(stage->isParallaxEnabled());
  // The notification carries the new value itself, so the stage follows it even though the stored
  // setting still says true.
  engine::NotificationCenter::getInstance()->postNotification("kParallaxKey", engine::Bool::create(false));
  EXPECT_FALSE(stage->isParallaxEnabled());

  ObjPtr<ImageLayer> kept(stage);
  stage->removeFromParent();
  kept.reset();
  stepFrames(1);  // the pool lets go of it: a destroyed stage no longer observes
  // Nothing is expected here beyond surviving the call: an observer left registered would be
  // reached through a destroyed stage.
  engine::NotificationCenter::getInstance()->postNotification("kParallaxKey", engine::Bool::create(true));
}

}  // namespace
}  // namespace ebrin
