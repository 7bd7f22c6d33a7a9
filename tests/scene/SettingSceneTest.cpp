// The settings screen over the reading scene of the sample novel: sliders and
// the parallax switch store their keys at once, the language picker returns
// to the title in the new language, the name editor stores an accepted name,
// and closing resumes the reading scene.
#include "scene/SettingScene/SettingScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Value.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/DrawnEngineTest.h"
#include "engine/ui/SliderControl.h"
#include "io/ConfigCenter.h"
#include "io/Keychain.h"
#include "io/SettingsKeys.h"
#include "scene/FrontEndPackage.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/SettingScene/LanguagePicker.h"
#include "scene/SettingScene/NameEditor.h"
#include "scene/SplashScene/SplashScene.h"
#include "support/Contrast.h"
#include "support/FramePixel.h"
#include "view/Button.h"
#include "view/M2DTableView.h"

namespace ebrin {
namespace {

using engine::Vec2;

// Row i of the eight spans y 640 − 128 (i + 1) to 640 − 128 i when the list is at its top.
float rowMiddle(int row) { return 640 - 128 * row - 64.f; }

// The helpers look for the settings screen below novel, so a test must call open(), or set novel
// itself and call reopen(), before it uses any of them.
class SettingSceneTest : public testing::FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // The form that registers a name carries this value in its secret field.
    Keychain::setKeyWithIdentifier("0123abcd", keys::kSecretKey);
  }
  // The reading scene as the first scene, with the settings open over it.
  SettingScene* open() {
    novel = NovelScene::create();
    runScene(novel);
    return reopen();
  }
  // Opens the settings the way the reading scene's menu does. The frame is stepped before the
  // search for the screen, and the result is null if no screen came up.
  SettingScene* reopen() {
    novel->onMenuSettings();
    stepFrames(1);
    return screen();
  }
  // Null when the settings are closed, which the closing test relies on.
  SettingScene* screen() const { return dynamic_cast<SettingScene*>(find(novel, "SettingScene")); }
  engine::SliderControl* slider(int tag) const {
    // Only rows in sight have cells to search, so a slider that is scrolled away gives null.
    // Scroll to it and step a frame first.
    for (engine::TableViewCell* cell : screen()->getTableView()->getCellsInSight()) {
      for (engine::Node* child : cell->getChildren()) {
        auto* control = dynamic_cast<engine::SliderControl*>(child);
        if (control != nullptr && control->getTag() == tag) return control;
      }
    }
    return nullptr;
  }
  void showTheEnd() {
    engine::TableView* table = screen()->getTableView();
    // The largest offset shows the last rows, the smallest the first ones. The frame lets the
    // table bring in the cells of the new place.
    table->setContentOffset(table->getMaxContainerOffset());
    stepFrames(1);
  }
  void tapNode(engine::Node* node) {
    // The middle is taken in the node's own coordinates and then converted, so the tap lands right
    // wherever its parents have moved it.
    tap(node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2)));
  }

  NovelScene* novel = nullptr;
};

TEST_F(SettingSceneTest, EverySliderStoresItsKeyAndAnnouncesIt) {
  SettingScene* settings = open();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->getLocalZOrder(), 100);
  struct Case {
    int tag;
    const char* key;
  };
  // The loop below depends on this starting place and on the order of its cases, from the end of
  // the list back to its top.
  showTheEnd();  // the sound-effect row is below the first screenful
  for (const Case& c : {Case{5, keys::kEffectKey}, Case{4, keys::kBGMKey}, Case{3, keys::kVoiceKey},
                        Case{0, keys::kTextSpeedKey}}) {
    // The first two sliders are reached with the list at its end. From tag 3 on the list is back
    // at its top, where the slider with tag 0 is in sight too, so one move is enough.
    if (c.tag == 3) settings->getTableView()->setContentOffset(settings->getTableView()->getMinContainerOffset());
    stepFrames(1);
    engine::SliderControl* control = slider(c.tag);
    ASSERT_NE(control, nullptr) << c.key;
    EXPECT_FLOAT_EQ(control->getValue(), 0.5f) << c.key;
    // No slider in this test takes the value -1, so it remains visible if no notification arrives.
    float posted = -1;
    // The observer is removed right after setValue, so the notification has to be sent within that
    // call and not in a later frame.
    engine::NotificationCenter::getInstance()->addObserver(this, c.key, [&](engine::Ref* value) {
      posted = dynamic_cast<engine::Float*>(value)->getValue();
    });
    control->setValue(0.25f);
    // The observer refers to a variable of this round; left registered, it would write to it after
    // the round has ended.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    EXPECT_FLOAT_EQ(posted, 0.25f) << c.key;
    // The default of -1 would come back if the key had not been stored.
    EXPECT_FLOAT_EQ(engine::SettingsStore::getInstance()->getFloatForKey(c.key, -1), 0.25f) << c.key;
  }
}

TEST_F(SettingSceneTest, TheMusicSliderSetsTheVolumeAtOnceAndReopenedSlidersKeepTheirPlace) {
  SettingScene* settings = open();
  engine::SliderControl* music = slider(4);
  ASSERT_NE(music, nullptr);
  // A touch at the track's right end.
  const Vec2 end = music->convertToWorldSpace(Vec2(music->getContentSize().width - 1, music->getContentSize().height / 2));
  // The touch is one point inside the right edge, so it still hits the slider but may fall just
  // short of 1; hence the bound of 0.95.
  tap(end);
  EXPECT_GT(music->getValue(), 0.95f);
  // Compared before any frame is stepped: the volume follows within the touch itself.
  EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getMusicVolume(), music->getValue());
  settings->close(nullptr);
  stepFrames(1);
  reopen();
  // The new screen takes the slider's place from the stored volume, not from the default of 0.5.
  // The effect slider, which nobody moved, is still at 0.5.
  EXPECT_FLOAT_EQ(slider(4)->getValue(), ConfigCenter::getInstance()->getBGMVolume());
  showTheEnd();
  EXPECT_FLOAT_EQ(slider(5)->getValue(), 0.5f);
}

TEST_F(SettingSceneTest, TheOffAreaTurnsTheSwitchOffWithAnimationAndStoresIt) {
  SettingScene* settings = open();
  showTheEnd();
  engine::SwitchControl* control = settings->getParallaxSwitch();
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->isOn());
  // The middle of the switch's lower edge. The taps are placed from here, 75 + 40 + 20 = 135 to
  // the side and 28 up, so they follow the row wherever the list has put it.
  const Vec2 at = control->convertToWorldSpace(Vec2(control->getContentSize().width / 2, 0));
  tap(Vec2(at.x - 75 - 40 - 20, at.y + 28));  // the off area, left of the switch
  EXPECT_FALSE(control->isOn());
  // The setting has already changed while the switch is still moving.
  EXPECT_TRUE(control->isAnimating());
  // The default is true, so false can only come from a stored value.
  EXPECT_FALSE(engine::SettingsStore::getInstance()->getBoolForKey(keys::kParallaxKey, true));
  tap(Vec2(at.x - 75 - 40 - 20, at.y + 28));  // unchanged, and stored again
  EXPECT_FALSE(ConfigCenter::getInstance()->isParallaxEnabled());
}

TEST_F(SettingSceneTest, TheLastRowSwitchesATapToCompleteTheLineOffByDefault) {
  SettingScene* settings = open();
  showTheEnd();
  engine::SwitchControl* control = settings->getTapCompletesLineSwitch();
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->isOn());
  const Vec2 at = control->convertToWorldSpace(Vec2(control->getContentSize().width / 2, 0));
  tap(Vec2(at.x + 75 + 40 + 20, at.y + 28));  // the on area, right of the switch
  EXPECT_TRUE(control->isOn());
  EXPECT_TRUE(ConfigCenter::getInstance()->isTapCompletesLine());
  // The same distance to the other side turns it off again. The default passed below is true, so a
  // missing key would fail the check.
  tap(Vec2(at.x - 75 - 40 - 20, at.y + 28));
  EXPECT_FALSE(engine::SettingsStore::getInstance()->getBoolForKey(keys::kTapCompletesLineKey, true));
}

TEST_F(SettingSceneTest, ChoosingALanguageStoresItAndReturnsToAFreshTitle) {
  SettingScene* settings = open();
  EXPECT_EQ(settings->getLanguageLabel()->getString(), "English");
  // rowMiddle fits only a list at its top, as it is right after opening.
  tap(Vec2(700, rowMiddle(SettingScene::Language)));
  auto* picker = dynamic_cast<LanguagePicker*>(find(settings, "LanguagePicker"));
  ASSERT_NE(picker, nullptr);
  // Lets the picker finish appearing before its rows are touched.
  stepSeconds(0.3);
  M2DTableView* list = picker->getList();
  std::vector<std::string> names;
  for (std::size_t row = 0; row < list->numberOfCells(list->getTableView()); ++row) {
    names.push_back(langToString(LanguagePicker::languageAt(row)));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"English", "日本語", "한국어", "中文（简体）", "中文（繁體）"}));
  // Row 9 lies beyond the five languages; such a row falls back to English.
  EXPECT_EQ(LanguagePicker::languageAt(9), Lang::English);

  engine::TableViewCell* japanese = list->getTableView()->cellAtIndex(1);
  ASSERT_NE(japanese, nullptr);
  tap(japanese->convertToWorldSpace(Vec2(200, 45)));  // the middle of a 400 x 90 row
  // The language and the label change within the tap. The scene is replaced in the frames after
  // it, so settings may be used here but not once those frames have been stepped.
  EXPECT_EQ(Babel::getInstance()->getCurrentLanguage(), Lang::Japanese);
  EXPECT_EQ(settings->getLanguageLabel()->getString(), "日本語");
  // The reading scene was the first scene: a new title takes its place.
  stepFrames(2);
  EXPECT_EQ(director()->getSceneCount(), 1u);
  EXPECT_NE(SplashScene::of(director()->getRunningScene()), nullptr);
}

TEST_F(SettingSceneTest, ThePickersScrollHintReadsOnThePanelAndStaysInsideItsBorder) {
  SettingScene* settings = open();
  tap(Vec2(700, rowMiddle(SettingScene::Language)));
  auto* picker = dynamic_cast<LanguagePicker*>(find(settings, "LanguagePicker"));
  ASSERT_NE(picker, nullptr);
  stepSeconds(0.5);  // shown with animation
  // Builds the box from two opposite corners, which is right for nodes that are scaled or moved
  // but not for rotated ones.
  const auto worldBox = [](const engine::Node* node) {
    const Vec2 low = node->convertToWorldSpace(Vec2(0, 0));
    const Vec2 high = node->convertToWorldSpace(Vec2(node->getContentSize().width, node->getContentSize().height));
    return engine::Rect(low, engine::Size(high.x - low.x, high.y - low.y));
  };
  engine::Sprite* hint = picker->getScrollHint();
  ASSERT_NE(hint, nullptr);
  const engine::Rect hintBox = worldBox(hint);
  const engine::Rect panel = worldBox(picker->getBaseLayer());
  const engine::Rect list = worldBox(picker->getList());
  // The panel's card lies 8 inside its picture, with a border 4 wide and a rim within it.
  const float border = 16;
  // With y growing upwards, getMaxY is the top edge. The hint must keep 16 away from the panel's
  // right, lower and upper edges; on the left it is held by the list instead.
  EXPECT_LE(hintBox.getMaxX(), panel.getMaxX() - border);
  EXPECT_GE(hintBox.getMinY(), panel.getMinY() + border);
  EXPECT_LE(hintBox.getMaxY(), panel.getMaxY() - border);
  EXPECT_GE(hintBox.getMinX(), list.getMaxX());  // beside the list, not over its rows

  // Its thumb (drawn 60 to 170 from the top of the picture, in its middle)
  // stands out from the panel beside it as a control's parts must.
  std::string error;
  auto device = engine::testing::createHeadlessRenderer(&error);
  ASSERT_TRUE(device) << error;
  // Draws the running scene as it stands into a picture in memory, so the check is made on the
  // colours really shown.
  engine::SurfacePtr frame = device->captureFrame(
      [&] { director()->getRunningScene()->visit(*device, engine::AffineTransform::identity()); });
  const auto colour = [&](Vec2 at) { return testing::pixelAt(*frame, at); };
  // The middle of the thumb is (60 + 170) / 2 = 115 below the top of the picture; y counts from
  // the bottom, hence height - 115.
  const Vec2 thumb = hint->convertToWorldSpace(Vec2(hint->getContentSize().width / 2, hint->getContentSize().height - 115));
  // Six points left of the hint at the same height, so both samples come from one line across the
  // panel.
  const testing::Rgb beside = colour(Vec2(hintBox.getMinX() - 6, thumb.y));
  EXPECT_GE(testing::contrast(colour(thumb), beside), 3.0);
}

TEST_F(SettingSceneTest, OverTheTitleEvenTheSameLanguageReturnsToThatTitle) {
  // Held for the whole test, so the comparison of addresses at the end is made with a living
  // scene.
  engine::RefPtr<engine::Scene> titleScene = SplashScene::scene();
  runScene(titleScene.get());
  novel = NovelScene::create();
  // The title stays below the reading scene, which makes two scenes. open() would not do here,
  // since it runs the reading scene as the first one.
  director()->pushScene(novel);
  stepFrames(2);
  SettingScene* settings = reopen();
  // English is already the language, and the choice still leaves the reading scene. With a title
  // below, that very title comes back instead of a new one.
  settings->chooseLanguage(Lang::English);
  stepFrames(2);
  EXPECT_EQ(director()->getSceneCount(), 1u);
  EXPECT_EQ(director()->getRunningScene(), titleScene.get());
}

TEST_F(SettingSceneTest, TheNameEditorStoresAnAcceptedNameOnReturnOrOk) {
  SettingScene* settings = open();
  EXPECT_EQ(settings->getNameLabel()->getString(), "???");
  tap(Vec2(700, rowMiddle(SettingScene::Name)));
  auto* editor = dynamic_cast<NameEditor*>(find(settings, "NameEditor"));
  ASSERT_NE(editor, nullptr);
  engine::EditBox* field = editor->getEditBox();
  EXPECT_EQ(field->getText(), "???");
  EXPECT_EQ(field->getMaxLength(), 10);

  // Ten characters but thirty bytes in UTF-8: the limit of 10 counts characters.
  const std::string ten = "ひかりひかりひかりひ";
  field->setText(ten);
  field->openKeyboard();
  field->confirm();
  EXPECT_EQ(ConfigCenter::getInstance()->getUsername(), ten);
  EXPECT_EQ(settings->getNameLabel()->getString(), ten);
  // The request is answered over several frames, so the test steps until the form has arrived. It
  // must have arrived before element 0 is read.
  ASSERT_TRUE(stepUntil([&] { return forms("/api/name.php").size() == 1; }));
  EXPECT_EQ(forms("/api/name.php")[0], (testing::Fields{{"name", ten}, {"secret", "0123abcd"}}));
  EXPECT_FALSE(editor->isDismissing());  // the editor stays open after Return

  // A name typed but not confirmed: OK stores it as Return would, and closes.
  field->setText("Aoba");
  // The editor is marked as dismissing at once but leaves the tree only after its animation, which
  // the 0.3 seconds below cover.
  editor->ok(nullptr);
  EXPECT_EQ(ConfigCenter::getInstance()->getUsername(), "Aoba");
  EXPECT_TRUE(editor->isDismissing());
  stepSeconds(0.3);
  EXPECT_EQ(find(settings, "NameEditor"), nullptr);
}

TEST_F(SettingSceneTest, AnEmptyOrTooLongNameIsRefusedWithTheNotice) {
  SettingScene* settings = open();
  // The second name has eleven characters, one more than allowed.
  for (const std::string& name : {std::string(), std::string("abcdefghijk")}) {
    EXPECT_FALSE(settings->commitName(name)) << name;
    EXPECT_EQ(noticeText(settings), "common/ui/notice_desc_errorname.webp") << name;
    auto* notice = dynamic_cast<PopupAlertLayer*>(find(settings, "PopupAlertLayer"));
    stepSeconds(0.3);
    tapNode(notice->getSubmitButton()->getItem());
    // The notice has to be gone before the next round, or the search there could find the old one.
    stepSeconds(0.3);
    EXPECT_EQ(find(settings, "PopupAlertLayer"), nullptr);
  }
  // Asks for the key itself, because a refused name must not leave even an empty entry behind.
  EXPECT_FALSE(engine::SettingsStore::getInstance()->hasKey(keys::kUsernameKey));
  EXPECT_EQ(settings->getNameLabel()->getString(), "???");
  // An OK with a refused name keeps the editor open.
  tap(Vec2(700, rowMiddle(SettingScene::Name)));
  auto* editor = dynamic_cast<NameEditor*>(find(settings, "NameEditor"));
  editor->getEditBox()->setText("");
  editor->ok(nullptr);
  EXPECT_FALSE(editor->isDismissing());
  EXPECT_TRUE(forms("/api/name.php").empty());
}

TEST_F(SettingSceneTest, ClosingResumesTheReadingSceneWithItsAutoMode) {
  novel = NovelScene::create();
  runScene(novel);
  // Auto mode has to be on before the settings open, so the scene is made here and not through
  // open().
  novel->setAutoMode(true);
  SettingScene* settings = reopen();
  EXPECT_TRUE(novel->isFrozen());
  // Opening the settings freezes reading and switches auto mode off. Closing brings back the mode
  // from before, which is why it is checked in both places.
  EXPECT_FALSE(novel->isAutoMode());
  tapNode(dynamic_cast<Button*>(settings->getChildByTag(1))->getItem());
  stepFrames(1);
  EXPECT_EQ(screen(), nullptr);
  EXPECT_FALSE(novel->isFrozen());
  EXPECT_TRUE(novel->isAutoMode());
}

}  // namespace
}  // namespace ebrin
