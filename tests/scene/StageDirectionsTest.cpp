/*
 * Feeds single stage directions, written as XML snippets, to a stage and checks what each does at
 * once and what it leaves to be played. effect() parses a snippet and hands it to getStageEffect
 * with target_; null means nothing is left to play, and an action that comes back is examined but
 * not run. Calls within one test share a stage, so a later direction sees the layers an earlier
 * one placed. Logs, the audio engines and the recorded share switches show the remaining effects.
 * The last two tests call showKuroObi and parseColor directly.
 */
#include "scene/NovelScene/StageDirections.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Actions.h"
#include "engine/render/LayerColor.h"
#include "scene/NovelScene/AudioEngine.h"
#include "scene/StageTest.h"

namespace ebrin {
namespace {

using testing::StageTest;

class StageDirectionsTest : public StageTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first: it selects the fixture package, and makeStage() needs the
    // director.
    StageTest::SetUp();
    target_.stage = makeStage();
    // Share switches are recorded in call order, so a test can check their sequence as well as
    // their values.
    target_.setShareEnabled = [this](bool on) { shares_.push_back(on); };
  }

  engine::FiniteTimeAction* effect(const std::string& xml) { return getStageEffect(element(xml), target_); }
  ImageLayer* stage() const { return target_.stage; }

  StageDirectionTarget target_;
  std::vector<bool> shares_;
};

TEST_F(StageDirectionsTest, LayerActsAtOnceAndActGivesTheActionToPlay) {
  EXPECT_EQ(effect("<layer object='hero' x='568'/>"), nullptr);
  ASSERT_NE(stage()->getLayer("hero"), nullptr);
  EXPECT_FLOAT_EQ(stage()->getLayer("hero")->getPositionX(), 568);
  EXPECT_EQ(logs().count("layer: hero"), 1u);

  // The hero layer placed above is what makes this act playable.
  engine::FiniteTimeAction* act = effect("<act name='smile' object='hero'/>");
  ASSERT_NE(act, nullptr);
  EXPECT_NEAR(act->getDuration(), 0.6f, 1e-5);
  EXPECT_EQ(logs().count("act: hero"), 1u);

  // No room layer has been placed in this test, and the act gives null instead of an action.
  EXPECT_EQ(effect("<act name='smile' object='room'/>"), nullptr);
  EXPECT_EQ(effect("<layer object='hero' kill='true'/>"), nullptr);
  EXPECT_EQ(stage()->getLayer("hero"), nullptr);
}

TEST_F(StageDirectionsTest, SimultaneousRunsItsChildrensActionsTogether) {
  effect("<layer object='hero'/>");
  effect("<layer object='room'/>");

  engine::FiniteTimeAction* one = effect("<simultaneous><act name='smile' object='hero'/></simultaneous>");
  ASSERT_NE(one, nullptr);
  EXPECT_NEAR(one->getDuration(), 0.6f, 1e-5);  // the act alone
  // The counted text must match the logged text letter for letter, so the two change together.
  EXPECT_EQ(logs().count("simlultaneous start"), 1u);
  EXPECT_EQ(logs().count("simlultaneous end"), 1u);

  engine::FiniteTimeAction* two = effect(
      "<simultaneous>text is ignored<act name='leave' object='hero'/>"
      "<act name='instant' object='room'/><bgm/></simultaneous>");
  // The cast also gives null for a null result, so this one check guards the getDuration() call
  // below.
  ASSERT_NE(dynamic_cast<engine::Spawn*>(two), nullptr);
  // A Spawn lasts as long as its longest member, so the two acts are not added up; the text and
  // the bgm contribute no action.
  EXPECT_NEAR(two->getDuration(), 0.35f, 1e-5);

  // Only directions that act at once: they act, and nothing joins the line.
  EXPECT_EQ(effect("<simultaneous><layer object='hero' x='0'/><layer object='extra'/></simultaneous>"), nullptr);
  // x is given in design units, so the expected place goes through designToScreenX.
  EXPECT_NEAR(stage()->getLayer("hero")->getPositionX(), stage()->designToScreenX(0), 1e-4);
  EXPECT_NE(stage()->getLayer("extra"), nullptr);
  EXPECT_EQ(effect("<simultaneous/>"), nullptr);
}

TEST_F(StageDirectionsTest, SoundShareAndOtherDirectionsActAtOnceAndAreLogged) {
  EXPECT_EQ(effect("<bgm src='sound/tone.wav'/>"), nullptr);
  EXPECT_EQ(logs().count("bgm: sound/tone.wav"), 1u);
  // Inside this namespace the plain name is ebrin::AudioEngine, which knows the current file;
  // engine::AudioEngine below tells whether music really plays.
  EXPECT_EQ(AudioEngine::getInstance()->currentBGM(), "sound/tone.wav");
  EXPECT_TRUE(engine::AudioEngine::getInstance()->isMusicPlaying());
  EXPECT_EQ(effect("<bgm stop='true'/>"), nullptr);
  // One match, although "bgm: sound/tone.wav" was logged before: count() compares whole messages,
  // not beginnings.
  EXPECT_EQ(logs().count("bgm: "), 1u);
  EXPECT_FALSE(engine::AudioEngine::getInstance()->isMusicPlaying());

  EXPECT_EQ(effect("<quelt_sharestart/>"), nullptr);
  EXPECT_EQ(effect("<quelt_shareend/>"), nullptr);
  EXPECT_EQ(shares_, (std::vector<bool>{true, false}));
  EXPECT_EQ(logs().count("quelt_sharestart"), 1u);
  EXPECT_EQ(logs().count("quelt_shareend"), 1u);

  EXPECT_EQ(effect("<specialeffect object='rain'/>"), nullptr);
  EXPECT_EQ(logs().count("specialeffect: rain"), 1u);
  // Element names are case-sensitive: Layer is logged as unknown and places nothing.
  EXPECT_EQ(effect("<Layer object='hero'/>"), nullptr);
  EXPECT_EQ(logs().count("Unknown element: Layer"), 1u);
  EXPECT_EQ(stage()->getLayer("hero"), nullptr);
}

TEST_F(StageDirectionsTest, BlackBandsFrameScreensNarrowerThanThreeToTwo) {
  showKuroObi(director()->getRunningScene());
  EXPECT_EQ(director()->getRunningScene()->getChildrenCount(), 1u);  // only the stage

  // 1024 / 768 is 1.33, below the 1.5 at which bands are no longer needed. The size is set before
  // the scene is made and the bands are laid out.
  director()->setFrameSize(engine::Size(1024, 768));
  engine::Scene* scene = runScene();
  showKuroObi(scene);
  std::vector<engine::LayerColor*> bands;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* band = dynamic_cast<engine::LayerColor*>(child)) bands.push_back(band);
  }
  ASSERT_EQ(bands.size(), 2u);
  const float height = bands[0]->getContentSize().height;
  // The two bands leave 768 - 2 * 95.549 = 576.902 between them, a picture of 1024 / 576.902 =
  // 1.775 to one.
  EXPECT_NEAR(height, 95.549, 0.001);
  EXPECT_EQ(bands[0]->getContentSize().width, 1024);
  EXPECT_EQ(bands[0]->getLocalZOrder(), 2);
  // The first band ends at the top edge and the second starts at the bottom edge. Their z orders,
  // 2 and 3, lie above the 0 that makeStage() gives a stage.
  EXPECT_FLOAT_EQ(bands[0]->getPositionY(), 768 - height);
  EXPECT_EQ(bands[1]->getLocalZOrder(), 3);
  EXPECT_FLOAT_EQ(bands[1]->getPositionY(), 0);
  for (engine::LayerColor* band : bands) {
    EXPECT_EQ(band->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(band->getOpacity(), 255);
    EXPECT_FLOAT_EQ(band->getPositionX(), 0);
  }
}

// The first character is skipped whatever it is, and each pair is read on its own: a bad, half or
// missing pair gives 0 without spoiling the others. "#ff80" gives 255, 128 and 0, and "# 18000"
// gives 0 for the pair " 1", so a space is not skipped. Digits after the third pair are ignored,
// and a null text gives white.
TEST(ParseColor, ReadsThreeHexPairsAfterTheFirstCharacter) {
  struct Case {
    const char* text;
    engine::Color3B color;
  } cases[] = {
      {nullptr, {255, 255, 255}}, {"#ff8000", {255, 128, 0}}, {"#FF8000", {255, 128, 0}},
      {"xFf8000", {255, 128, 0}}, {"#zz8000", {0, 128, 0}},   {"#f", {0, 0, 0}},
      {"#ff80", {255, 128, 0}},   {"", {0, 0, 0}},            {"#0a0B0c99", {10, 11, 12}},
      {"# 18000", {0, 128, 0}},
  };
  for (const Case& c : cases) {
    const engine::Color3B color = parseColor(c.text);
    EXPECT_EQ(color, c.color) << (c.text ? c.text : "(none)") << " gave " << int(color.r) << ","
                              << int(color.g) << "," << int(color.b);
  }
}

}  // namespace
}  // namespace ebrin
