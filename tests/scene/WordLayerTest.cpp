// The text window: its layout on wide and 4:3 screens, the reader's name in
// place of the placeholder, and the pieces of a line appearing as their
// actions run.
#include "scene/NovelScene/WordLayer.h"

#include <gtest/gtest.h>

#include "engine/core/Action.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "io/ConfigCenter.h"
#include "scene/ScenePackage.h"

namespace ebrin {
namespace {

using engine::Vec2;

// Builds a WordLayer in a running scene at a chosen screen size and compares its labels, frame and
// text with worked numbers. makeWindow sets the screen, starts the scene and lays the window out
// in window mode; the tests then change its mode, frame or pieces. Text arrives in two steps:
// getWordAction prepares a piece and settles at once whether the frame shows, and the piece joins
// the text when its action runs in the scene. The name and string replacement tests need no
// window.
class WordLayerTest : public testing::ScenePackageTest {
 protected:
  // Each call puts its own scene into the scene field, so a test that builds several windows must
  // run actions on the scene of the latest one. The frame's scale is the screen height over 640: 1
  // at 640 and 1.2 at 768.
  WordLayer* makeWindow(float width, float height, double verticalMargin) {
    director()->setFrameSize(engine::Size(width, height));
    scene = runScene();
    WordLayer* window = WordLayer::create();
    window->setMargins(verticalMargin, verticalMargin, 0, 0);
    window->configureLabels();
    window->setFullScreen(false);
    engine::Sprite* frame = engine::Sprite::create(picture("common_ui/frame.webp"));
    window->setBackGround(frame, height / 640);
    scene->addChild(window, 1);
    return window;
  }

  engine::Scene* scene = nullptr;
};

// The expected numbers depend on each other: the text is 0.94 of the frame's width, and the font
// size is the text's width over 33. At 1136 by 640 that gives 960 * 0.94 = 902.4, then 902.4 / 33
// = 27.345, and a text box 6.8 * 27.345 = 185.95 high.
TEST_F(WordLayerTest, LayoutFollowsTheScreen) {
  struct Case {
    float width, height;
    double margin;  // the stage's top and bottom letterbox
    double frame, text, font;
    float textBoxHeight;  // window mode, 6.8 F
    float frameScaleX, frameScaleY;
  };
  // At 4:3 the stage's scale (1.2) would draw the 960 frame 1152 wide: it is fitted to the 1024.
  for (const Case& c : {Case{1136, 640, 0, 960, 902.4, 27.3454545, 185.949f, 1.0f, 1.0f},
                        Case{1024, 768, 95.5493, 1024, 962.56, 29.1684848, 198.346f, 1024.f / 960, 1024.f / 960}}) {
    SCOPED_TRACE(c.width);
    WordLayer* window = makeWindow(c.width, c.height, c.margin);
    EXPECT_NEAR(window->frameWidth(), c.frame, 1e-3);
    EXPECT_NEAR(window->textWidth(), c.text, 1e-3);
    EXPECT_NEAR(window->fontSize(), c.font, 1e-4);
    engine::Label* text = window->getTextLabel();
    EXPECT_NEAR(text->getContentSize().width, c.text, 1e-3);
    EXPECT_NEAR(text->getContentSize().height, c.textBoxHeight, 1e-2);
    EXPECT_NEAR(text->getSystemFontSize(), c.font, 1e-4);
    // With the anchor at the bottom centre, the position checked below is the middle of the box's
    // lower edge, so a taller box grows upwards.
    EXPECT_EQ(text->getAnchorPoint(), Vec2(0.5f, 0));
    // On the wide screen this is 640 - 0 + 400 = 1040, which puts the text at y = 1040 * 0.009 =
    // 9.36 and the speaker at 185.949 + 1040 * 0.03 = 217.149.
    const double stage = c.height - 2 * c.margin + 400;
    EXPECT_NEAR(text->getPositionX(), c.width / 2, 1e-3);
    EXPECT_NEAR(text->getPositionY(), c.margin + stage * 0.009, 1e-3);
    engine::Label* speaker = window->getSpeakerLabel();
    EXPECT_NEAR(speaker->getContentSize().height, 1.5 * c.font, 1e-3);
    EXPECT_NEAR(speaker->getPositionY(), c.margin + c.textBoxHeight + stage * 0.03, 1e-2);
    EXPECT_TRUE(speaker->isVisible());
    engine::Sprite* frame = window->getBackGround();
    EXPECT_EQ(frame->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_NEAR(frame->getPositionY(), c.margin, 1e-3);
    EXPECT_FLOAT_EQ(frame->getScaleX(), c.frameScaleX);
    EXPECT_FLOAT_EQ(frame->getScaleY(), c.frameScaleY);
    EXPECT_EQ(window->getOpacity(), 0);
    EXPECT_TRUE(logs().contains("fontsize: "));
  }
  // A frame that fits the 4:3 screen at the stage's scale keeps it.
  WordLayer* window = makeWindow(1024, 768, 95.5493);
  // Scaled by 1.2 this picture is 840 wide, still inside the 1024, so neither axis is reduced.
  window->setBackGround(engine::Sprite::create(picture("common_ui/bg_choice_text.webp")), 1.2f);  // 700 wide
  EXPECT_FLOAT_EQ(window->getBackGround()->getScaleX(), 1.2f);
  EXPECT_FLOAT_EQ(window->getBackGround()->getScaleY(), 1.2f);
}

TEST_F(WordLayerTest, FullScreenHidesTheNameAndCentresTheText) {
  WordLayer* window = makeWindow(1136, 640, 0);
  window->setFullScreen(true);
  engine::Label* text = window->getTextLabel();
  EXPECT_FALSE(window->getSpeakerLabel()->isVisible());
  EXPECT_EQ(text->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(text->getPosition(), Vec2(568, 320));
  // Full-screen text gets a box of 8 font sizes, about 218.8 here, instead of the 6.8 of window
  // mode.
  EXPECT_NEAR(text->getContentSize().height, 8 * 27.3454545, 1e-2);
  EXPECT_EQ(text->getVerticalAlignment(), engine::TextVAlignment::Center);

  engine::RefPtr<engine::FiniteTimeAction> piece(window->getWordAction("Stars fill the sky."));
  EXPECT_FALSE(window->getBackGround()->isVisible());  // no frame in full-screen mode

  window->setFullScreen(false);
  EXPECT_TRUE(window->getSpeakerLabel()->isVisible());
  // The action is never run: preparing a piece is enough to bring the frame back.
  window->getWordAction("Back to the window.");
  EXPECT_TRUE(window->getBackGround()->isVisible());
}

TEST_F(WordLayerTest, PiecesAppearWhenTheirActionsRunAndTheLastPieceDecidesTheFrame) {
  WordLayer* window = makeWindow(1136, 640, 0);
  window->setSpeaker("Ann", engine::Color3B(255, 128, 0));
  window->clearWord();
  EXPECT_FALSE(window->getBackGround()->isVisible());
  // Held: the test steps frames (draining the pool) before running the later ones.
  engine::RefPtr<engine::FiniteTimeAction> first(window->getWordAction("Hello, "));
  EXPECT_TRUE(window->getBackGround()->isVisible());
  // An empty piece hides the frame although the piece before it had text, because the latest
  // prepared piece decides.
  engine::RefPtr<engine::FiniteTimeAction> second(window->getWordAction(""));
  EXPECT_FALSE(window->getBackGround()->isVisible());
  engine::RefPtr<engine::FiniteTimeAction> third(window->getWordAction("world."));
  EXPECT_TRUE(window->getBackGround()->isVisible());
  // Three pieces are prepared but none has run, so the text is still empty.
  EXPECT_EQ(window->getText(), "");

  scene->runAction(first.get());
  stepFrames(1);
  EXPECT_EQ(window->getText(), "Hello, ");
  scene->runAction(second.get());
  scene->runAction(third.get());
  stepFrames(1);
  EXPECT_EQ(window->getText(), "Hello, world.");
  EXPECT_EQ(window->getTextLabel()->getString(), "Hello, world.");
  // The speaker was set before clearWord, so this also shows that clearing the words leaves the
  // name and its colour alone.
  EXPECT_EQ(window->getSpeakerLabel()->getString(), "Ann");
  EXPECT_EQ(window->getSpeakerLabel()->getColor(), engine::Color3B(255, 128, 0));

  window->clearWord();
  EXPECT_EQ(window->getTextLabel()->getString(), "");
  EXPECT_FALSE(window->getBackGround()->isVisible());
}

TEST_F(WordLayerTest, ReplaceNameSubstitutesTheReadersName) {
  const std::string dots = "\xE2\x97\x8F\xE2\x97\x8F";
  EXPECT_EQ(WordLayer::replaceName((dots + "-san").c_str()), "\?\?\?-san");
  EXPECT_EQ(WordLayer::replaceName(nullptr), "");
  ConfigCenter::getInstance()->setUsername("Mio");
  EXPECT_EQ(WordLayer::replaceName((dots + "-san").c_str()), "Mio-san");
  EXPECT_EQ(WordLayer::replaceName(("Hi " + dots + ", " + dots + "!").c_str()), "Hi Mio, Mio!");
  // A name holding the placeholder goes in once and is not expanded again.
  ConfigCenter::getInstance()->setUsername("A" + dots + "B");
  EXPECT_EQ(WordLayer::replaceName((dots + ".").c_str()), "A" + dots + "B.");
}

TEST(StrReplace, ReplacesLeftToRightWithoutRescanning) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  };
  // In "aaa" the pair "aa" matches once at the start and the single "a" left over stays, giving
  // "ba". Where the replacement holds the search text, as with "b" to "bb", rescanning the result
  // would never finish. An empty search text leaves the string as it is.
  for (const Case& c : {Case{"aaa", "a", "b", "bbb"}, Case{"aaa", "aa", "b", "ba"}, Case{"abc", "b", "bb", "abbc"},
                        Case{"xyx", "x", "xx", "xxyxx"}, Case{"none", "z", "y", "none"}, Case{"", "a", "b", ""},
                        Case{"abc", "", "z", "abc"}}) {
    std::string s = c.text;
    strReplace(s, c.from, c.to);
    EXPECT_EQ(s, c.result) << c.text << " / " << c.from;
  }
}

}  // namespace
}  // namespace ebrin
