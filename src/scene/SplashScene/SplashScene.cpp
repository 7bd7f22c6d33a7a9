/*
 * Runs the title screen as a chain of steps in which the end of one animation starts the next:
 * title picture, background, roulette check, welcome notice, then the arrow or the name entry, and
 * at last the reading scene. Beside this chain the start request runs on its own clock, and its
 * answer leaves the server's time in serverTime for the roulette check to pick up. Two flags guard
 * the way out: arrowShown makes touches count, and reading stops a second push. Leaving the stage
 * removes the children, so each return builds the screen anew.
 */
#include "scene/SplashScene/SplashScene.h"

#include "common/Format.h"
#include "common/ObjPtr.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/TransitionCrossFade.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/SwitchControl.h"
#include "extension/PopupAlertLayer.h"
#include "io/Babel.h"
#include "io/BuildSettings.h"
#include "io/Busho.h"
#include "io/ConfigCenter.h"
#include "io/Keychain.h"
#include "io/Lang.h"
#include "io/SettingsKeys.h"
#include "io/Watchdog.h"
#include "io/Zeredizor.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/NovelScene/ParallaxLayer.h"
#include "scene/SettingScene/ParallaxSwitch.h"
#include "scene/SettingScene/UserName.h"
#include "scene/SplashScene/LoginDay.h"
#include "scene/SplashScene/RouletteLayer.h"
#include "scene/SplashScene/StartAnswer.h"
#include "view/Button.h"
#include "view/ScreenScale.h"

using ebrin::Babel;
using ebrin::ConfigCenter;
using ebrin::screenScale;
using engine::Vec2;

namespace {

// Shared by init() and onEnterTransitionDidFinish(), so that both requests for the title sequence
// name the same timer.
constexpr const char* kShowTitleKey = "showTitle";
constexpr const char* kTitleMusic = "asset/sound/bgm/or_milktea.m4a";

// Callers use the sprite without testing it, so a path given here must lead to a picture that
// loads.
engine::Sprite* picture(const std::string& path) { return engine::Sprite::create(Babel::getInstance()->find(path)); }

// The node at `from` slides to `to` over a second.
void slideIn(engine::Node* node, const Vec2& from, const Vec2& to) {
  // The start position must be set before the action runs, because MoveTo travels from wherever
  // the node stands.
  node->setPosition(from);
  node->runAction(engine::MoveTo::create(1, to));
}

// The reader's name as the welcome notice reads it: empty when none is stored.
std::string storedName() { return engine::SettingsStore::getInstance()->getStringForKey(ebrin::keys::kUsernameKey, ""); }

// Ends the application once the notice has been answered.
void endApplication() { engine::Director::getInstance()->end(); }

}  // namespace

engine::Scene* SplashScene::scene() {
  engine::Scene* scene = engine::Scene::create();
  SplashScene* layer = SplashScene::create();
  // Neither half is of use alone, so a failure of either gives nullptr, which returnToTitle()
  // tests for.
  if (scene == nullptr || layer == nullptr) {
    return nullptr;
  }
  scene->addChild(layer, 0);
  return scene;
}

SplashScene* SplashScene::create() { return engine::createAutoreleased<SplashScene>(); }

SplashScene* SplashScene::of(engine::Scene* scene) {
  if (scene == nullptr) {
    return nullptr;
  }
  // Only direct children are searched, which is enough because scene() adds the layer directly.
  // The cast skips siblings such as the roulette layer.
  for (engine::Node* child : scene->getChildren()) {
    if (auto* title = dynamic_cast<SplashScene*>(child)) {
      return title;
    }
  }
  return nullptr;
}

void SplashScene::returnToTitle() {
  engine::Director* director = engine::Director::getInstance();
  // Popping needs a title at the bottom and something above it. A title that is alone on the stack
  // fails the second test and is replaced by a new one below.
  if (of(director->getRootScene()) != nullptr && director->getSceneCount() > 1) {
    director->popToRootScene();
    return;
  }
  // The reading scene was the first scene (or a scene of the developer
  // menu): nothing lies below it to go back to.
  if (engine::Scene* title = scene()) {
    // The new title is built before the stack is touched, so a failed build leaves the running
    // scene in place. Popping comes first so that the replacement takes the bottom place, where
    // later calls look for a title.
    director->popToRootScene();
    director->replaceScene(title);
  }
}

bool SplashScene::init() {
  if (!engine::LayerColor::init(engine::Color4B(0, 0, 0, 0), 0, 0)) {
    return false;
  }
  scheduleOnce([this](float dt) { showTitle(dt); }, 0.5f, kShowTitleKey);
  setTouchEnabled(true);
  // Sent from here because init() runs once per layer, while onEnter() runs at each return to the
  // title.
  sendStart();
  return true;
}

SplashScene::~SplashScene() = default;

void SplashScene::sendStart() {
  // The present id is kept as a double and sent without decimals: 41.0 becomes "41". It is the id
  // that apply() stored last, which tells the server where the presents go on.
  const ebrin::Busho::Form form = {
      {"kind", "android"},
      {"language", ebrin::langToLocale(Babel::getInstance()->getCurrentLanguage())},
      {"present_id", ebrin::format("%.0lf", ConfigCenter::getInstance()->getNextPresent())},
      {"project_id", ebrin::BuildSettings::projectId()},
      {"secret", ebrin::Keychain::getKeyForIdentifier(ebrin::keys::kSecretKey)},
      {"version", "1"},
  };
  ebrin::Rivod::getInstance()->onStartup();
  // The answer may come after the title has left the stage: it still applies.
  ebrin::ObjPtr<SplashScene> self(this);
  ebrin::Busho::getInstance()->shutsuzin(ebrin::BuildSettings::apiBaseUrl() + "/api/start.php", ebrin::Busho::Method::Post, form,
                                  [self](ebrin::Onsho<ebrin::Json> result, ebrin::Ashigaru<ebrin::Json>*) {
                                    self->onStartAnswer(result);
                                  });
}

void SplashScene::onEnter() {
  engine::LayerColor::onEnter();
  // startReading() left this set when it pushed the reading scene. Without the reset, the arrow
  // would do nothing after a return to the title.
  reading = false;
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  audio->setMusicVolume(ConfigCenter::getInstance()->getBGMVolume());
  const std::string music = Babel::getInstance()->find(kTitleMusic);
  audio->preloadMusic(music);
  audio->playMusic(music, false);
}

void SplashScene::onEnterTransitionDidFinish() {
  engine::LayerColor::onEnterTransitionDidFinish();
  // init() does not run again when the title comes back from the reading scene, so this call is
  // what restarts the sequence then.
  scheduleOnce([this](float dt) { showTitle(dt); }, 0.5f, kShowTitleKey);
}

void SplashScene::onExit() {
  // The arrow is about to be removed, and a touch must not start reading before the next run of
  // the sequence has shown it again.
  arrowShown = false;
  engine::LayerColor::onExit();
  // Clears the stage for the next run, which adds each node afresh under the same tags. The
  // roulette layer is not affected, since it is a child of the engine scene.
  removeAllChildrenWithCleanup(true);
}

bool SplashScene::onTouchBegan(engine::Touch*, engine::Event*) {
  // Until showArrow() has run, touches are taken but change nothing. That includes the whole name
  // entry, which never sets the flag. The sender may be null because arrowButtonPressed() ignores
  // it.
  if (arrowShown) {
    arrowButtonPressed(nullptr);
  }
  return true;
}

// --- The start answer -------------------------------------------------------------

void SplashScene::onStartAnswer(const ebrin::Onsho<ebrin::Json>& result) {
  // A status other than 0 and an answer that fails the check both fall through to the connection
  // notice; only the latter also logs its reason.
  if (result.status() == 0) {
    const auto answer = ebrin::readStartAnswer(result.value());
    if (answer.isRight()) {
      apply(answer.answer());
      return;
    }
    engine::logWarning("SplashScene::onStartAnswer: an invalid answer: %s", answer.error().c_str());
  }
  ebrin::showNotice(this, "ui/notice_desc_errorconnect.webp", [](ebrin::PopupAlertLayer* notice) {
    notice->dismiss(true);
    endApplication();
  });
}

void SplashScene::apply(const ebrin::StartAnswer& answer) {
  if (answer.update) {
    // Copied because the callback runs when the reader answers the notice, long after the answer
    // object of onStartAnswer() is gone.
    const std::string store = answer.store;
    ebrin::showNotice(this, "ui/notice_desc_update.webp", [store](ebrin::PopupAlertLayer* notice) {
      notice->dismiss(true);
      ebrin::Zeredizor::show(store);
      endApplication();
    });
    // Nothing else is applied: the name, the presents and serverTime stay as they were.
    return;
  }
  ConfigCenter* config = ConfigCenter::getInstance();
  // Despite its name, true stands for a returning reader, and showWelcomeAlert() then picks the
  // welcome-back words for a named one.
  config->setAlreadyLaunched(answer.first);
  config->setUsername(answer.name);
  serverTime = answer.unixtime;
  // The order of the list matters, because each id overwrites the one before. With ids 7 and 8,
  // both are paid and 8 is what the next start sends. An empty list leaves the stored id alone.
  for (const ebrin::StartAnswer::Present& present : answer.presents) {
    ebrin::Watchdog::getInstance()->addPoint(present.point);
    // Stored and flushed at once, so that a present is never paid twice.
    config->setNextPresent(present.id);
  }
}

// --- The title sequence ----------------------------------------------------------

void SplashScene::showTitle(float) {
  const engine::Size size = engine::Director::getInstance()->getWinSize();
  engine::Sprite* title = picture("project/rn_tolvan/title.webp");
  // Fits the picture to the window's width: 1000 wide in a window of 750 gives 0.75.
  title->setScale(size.width / title->getContentSize().width);
  title->setPosition(Vec2(size.width / 2, size.height / 2));
  title->setOpacity(0);
  addChild(title, 2, kTitleTag);
  // The next step hangs on the picture's own action, so removing the picture with cleanup in
  // onExit() also ends the chain.
  title->runAction(engine::Sequence::create(
      {engine::FadeIn::create(1), engine::CallFunc::create([this] { showBackground(); })}));
}

void SplashScene::showBackground() {
  const engine::Size size = engine::Director::getInstance()->getWinSize();
  const float s = screenScale();

  engine::Sprite* background = picture("asset/image/bg/bg_title.webp");
  // The extra 0.5 makes the picture overlap the window, which leaves the parallax layer room to
  // move it. A picture as high as a window of 640 is drawn 960 high, 160 beyond both the top and
  // the bottom.
  background->setScale(size.height / background->getContentSize().height + 0.5f);
  background->setPosition(Vec2(size.width / 2, size.height / 2));
  background->setOpacity(0);
  background->setTag(kBackgroundTag);
  ebrin::ParallaxLayer* parallax = ebrin::ParallaxLayer::create();
  parallax->addChild(background);
  addChild(parallax, 1, kBackgroundTag);
  // The roulette check waits for this fade of two seconds. The logo's fade runs beside it and
  // nothing waits for that one.
  background->runAction(engine::Sequence::create(
      {engine::FadeIn::create(2), engine::CallFunc::create([this] { checkLoginRoolette(); })}));

  engine::Sprite* logo = picture("common_ui/logo.webp");
  logo->setScale(size.width / logo->getContentSize().width);
  logo->setAnchorPoint(Vec2(0.5f, 0.5f));
  logo->setPosition(Vec2(size.width / 2, logo->getContentSize().height / 2 + 20 * s));
  logo->setOpacity(0);
  addChild(logo, 2, kLogoTag);
  logo->runAction(engine::FadeIn::create(1));
}

void SplashScene::checkLoginRoolette() {
  // Comes about 3.5 seconds after the sequence was scheduled: 0.5 of delay, 1 for the title and 2
  // for the background. It takes serverTime as it stands at that moment, 0 if no answer has been
  // applied. After a return to the title it is still the value of the earlier answer.
  if (ebrin::isRouletteDue(serverTime, ConfigCenter::getInstance()->getUnixTime())) {
    showLoginRoolette();
  } else {
    showWelcomeAlert();
  }
}

void SplashScene::showLoginRoolette() {
  RouletteLayer* roulette = RouletteLayer::create();
  roulette->delegate = this;
  // Added beside this layer, not inside it, so the layer must already be in an engine scene here.
  // The delegate is set first, since the end of the roulette is what carries the sequence on to
  // the welcome notice.
  getParent()->addChild(roulette);
  roulette->enableRoulette();
  if (engine::Node* title = getChildByTag(kTitleTag)) {
    const float width = engine::Director::getInstance()->getWinSize().width;
    // The picture is as wide as the window and centred on its position, so half a width left of
    // the edge just hides it: at width 1000 it spans -1000 to 0. It stays a child and slides back
    // when the roulette is done.
    title->runAction(engine::MoveTo::create(1, Vec2(-width / 2, title->getPositionY())));
  }
}

void SplashScene::rouletteDidRemoveFromParent() {
  // Keeps the day, not the time: see rouletteStamp.
  ConfigCenter::getInstance()->setUnixTime(ebrin::rouletteStamp(serverTime));
  const engine::Size size = engine::Director::getInstance()->getWinSize();
  if (engine::Node* title = getChildByTag(kTitleTag)) {
    title->runAction(engine::MoveTo::create(1, Vec2(size.width / 2, size.height / 2)));
  }
  showWelcomeAlert();
}

void SplashScene::showWelcomeAlert() {
  const engine::Size size = engine::Director::getInstance()->getWinSize();
  engine::Sprite* notice = picture("common_ui/notice_base.webp");
  const engine::Size own = notice->getContentSize();
  const Vec2 centre(own.width / 2, own.height / 2);

  const std::string name = storedName();
  // Decided once and captured by value below, so the words shown and the step that follows cannot
  // disagree, even if the name changes while the notice is up.
  const bool named = !name.empty();
  std::string text = "ui/notice_desc_welcomefirst.webp";
  if (named) {
    engine::Label* label = engine::Label::createWithSystemFont(name, "Helvetica", 45);
    label->setColor(engine::Color3B::black());
    label->setPosition(centre);
    notice->addChild(label);
    text = ConfigCenter::getInstance()->isAlreadyLaunched() ? "ui/notice_desc_welcomeback.webp"
                                                            : "ui/notice_desc_welcome.webp";
  }
  engine::Sprite* words = picture(text);
  words->setPosition(centre);
  notice->addChild(words);

  // Makes the notice two thirds of the window wide. For a window of 1200 and a picture of 400 the
  // scale is 2, the width 800 and x 200, which centres it.
  const float scale = 2 * size.width / (3 * own.width);
  const float width = own.width * scale;
  const float height = own.height * scale;
  const float x = size.width / 2 - width / 2;
  notice->setScale(scale);
  // With the anchor in the lower left corner, y at the window's height puts the whole notice just
  // above the visible area.
  notice->setAnchorPoint(Vec2(0, 0));
  notice->setPosition(Vec2(x, size.height));
  addChild(notice, 10, kWelcomeTag);

  auto next = [this, named](engine::Node* node) {
    if (named) {
      showArrow(node);
    } else {
      showNameTextField(node);
    }
  };
  // The second move goes to where the notice already is and so serves as a pause of two seconds.
  // In a window 640 high, a notice 200 high goes from 640 to 430, waits, and returns to 640.
  // Dismissal must come last because it removes the node that runs this sequence.
  notice->runAction(engine::Sequence::create({
      engine::EaseInOut::create(engine::MoveTo::create(0.5f, Vec2(x, size.height - height - 10)), 5),
      engine::MoveTo::create(2, Vec2(x, size.height - height - 10)),
      engine::EaseInOut::create(engine::MoveTo::create(0.5f, Vec2(x, size.height)), 5),
      engine::CallFuncN::create(next),
      engine::CallFuncN::create([this](engine::Node* node) { dismissWelcomeAlert(node); }),
  }));
}

void SplashScene::dismissWelcomeAlert(engine::Node* sender) {
  sender->removeAllChildrenWithCleanup(true);
  sender->removeFromParentAndCleanup(true);
}

void SplashScene::showArrow(engine::Node*) {
  const engine::Size size = engine::Director::getInstance()->getWinSize();
  const float s = screenScale();
  Babel* babel = Babel::getInstance();
  engine::MenuItemImage* arrow =
      engine::MenuItemImage::create(babel->find("common_ui/button_next.webp"), babel->find("common_ui/button_next_on.webp"),
                                    [this](engine::Ref* sender) { arrowButtonPressed(sender); });
  const engine::Size own = arrow->getContentSize();
  arrow->setScale(s);
  arrow->setAnchorPoint(Vec2(0.5f, 0.5f));
  arrow->setPosition(Vec2(size.width - own.width / 2 - 20 * s, own.height / 2 + 20 * s));
  engine::Menu* menu = engine::Menu::create({arrow});
  // Puts the menu's origin in the corner, so that the arrow's position counts from there.
  menu->setPosition(Vec2(0, 0));
  // The fade acts on the menu, which has no picture of its own. Cascading passes its opacity on to
  // the arrow, which would otherwise appear at once.
  menu->setCascadeOpacityEnabled(true);
  menu->setOpacity(0);
  addChild(menu, 5, kArrowTag);
  menu->runAction(engine::FadeIn::create(1));
  // From here on a touch anywhere counts, even while the arrow is still fading in.
  arrowShown = true;
}

// --- Reading ---------------------------------------------------------------------

void SplashScene::arrowButtonPressed(engine::Ref*) {
  // Later touches are ignored from now on. The arrow itself stays in place, so it can be pressed
  // again if the reading scene could not be built.
  arrowShown = false;
  startReading();
}

void SplashScene::startReading() {
  // The arrow, a touch and the name entry's OK all end here, and a second call during the
  // cross-fade would push a second reading scene.
  if (reading) {
    return;
  }
  ebrin::NovelScene* novel = ebrin::NovelScene::create();
  if (novel == nullptr) {
    engine::logError("SplashScene::startReading: the reading scene could not be built");
    return;
  }
  // Set only once the scene exists, so a failed build leaves the way open for another try.
  reading = true;
  engine::AudioEngine::getInstance()->stopMusic();
  // Pushed, not replaced, so that the title stays below for returnToTitle() to pop back to.
  engine::Director::getInstance()->pushScene(engine::TransitionCrossFade::create(1, novel));
}

// --- Name entry --------------------------------------------------------------------

void SplashScene::showNameTextField(engine::Node*) {
  const engine::Size size = getContentSize();
  const float w = size.width;
  const float h = size.height;
  const float s = screenScale();
  Babel* babel = Babel::getInstance();
  removeChildByTag(kLogoTag, true);

  engine::Sprite* description = picture("ui/name_desc.webp");
  description->setScale(s);
  addChild(description, 11, kNameDescriptionTag);
  // All parts of the name entry start two window widths to the right and slide in together. Their
  // heights, from the top, are about 91% of the layer for the description, 74% for the field, 50%
  // for the switch and 33% for the explanation.
  slideIn(description, Vec2(2 * w, h / 1.1f), Vec2(w / 2, h / 1.1f));

  engine::EditBox* field =
      engine::EditBox::create(engine::Size(700, 90), engine::NineSliceSprite::create(babel->find("common_ui/clear.webp")));
  field->setFontColor(engine::Color3B::black());
  // Makes this layer receive onReturn(), the one place where the OK button is created. Without it
  // the reader could not get past the name entry.
  field->setDelegate(this);
  field->setReturnType(engine::EditBox::ReturnType::Done);
  field->setMaxLength(10);
  field->setPlaceHolder(babel->text("name_count"));
  field->setText(ConfigCenter::getInstance()->getUsername());
  field->setTouchEnabled(true);
  field->setScale(s);
  addChild(field, 13, kNameFieldTag);
  slideIn(field, Vec2(2 * w, h / 1.35f), Vec2(w / 2, h / 1.35f));

  engine::Layer* frame = engine::Layer::create();
  frame->setContentSize(engine::Size(1136, 90));
  frame->setAnchorPoint(Vec2(0, 0));
  engine::Sprite* input = picture("common_ui/name_input.webp");
  input->setPosition(Vec2(0, 0));
  frame->addChild(input);
  frame->setScale(s);
  addChild(frame, 10, kNameFrameTag);
  // The same path and duration as the field, which lies above it, so the two move as one.
  slideIn(frame, Vec2(2 * w, h / 1.35f), Vec2(w / 2, h / 1.35f));

  engine::Sprite* explanation = picture("ui/name_parallax.webp");
  explanation->setScale(s);
  addChild(explanation, 14);
  slideIn(explanation, Vec2(2 * w, h / 3), Vec2(w / 2, h / 3));

  engine::Sprite* parallax = picture("ui/settings_parallax.webp");
  parallax->setScale(s);
  addChild(parallax, 15, kParallaxDescriptionTag);
  slideIn(parallax, Vec2(2 * w, h / 2), Vec2(w / 2, h / 2));

  engine::SwitchControl* control = ebrin::createParallaxSwitch();
  control->setScale(s);
  control->addHandler(engine::Control::EventType::ValueChanged,
                      [this](engine::Ref* sender, engine::Control::EventType event) { switchCallback(sender, event); });
  addChild(control, 16, kParallaxSwitchTag);
  slideIn(control, Vec2(2 * w, h / 2), Vec2(733 * s, h / 2));

  const float half = control->getContentSize().width / 2;
  const struct {
    float x;
    int z;
    Button::Callback callback;
  } areas[] = {
      {733 * s + half + 80 * s, 17, [this](engine::Ref* sender) { onButtonTouched(sender); }},
      {733 * s - half - 80 * s, 18, [this](engine::Ref* sender) { offButtonTouched(sender); }},
  };
  for (const auto& area : areas) {
    Button* button = ebrin::createTapArea(area.callback);
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setScale(s + 0.3f);
    button->setPosition(Vec2(area.x, h / 2));
    addChild(button, area.z);
  }

  if (engine::Node* title = getChildByTag(kTitleTag)) {
    title->runAction(engine::MoveTo::create(1, Vec2(-w / 2, title->getPositionY())));
  }
}

void SplashScene::switchCallback(engine::Ref* sender, engine::Control::EventType) {
  if (auto* control = dynamic_cast<engine::SwitchControl*>(sender)) {
    // Written at each change of the switch, so the setting does not depend on the OK button.
    ConfigCenter::getInstance()->setParallaxEnabled(control->isOn());
  }
}

void SplashScene::onButtonTouched(engine::Ref*) {
  // Looked up by tag at the time of the tap, so nothing happens if the switch is no longer there.
  if (auto* control = dynamic_cast<engine::SwitchControl*>(getChildByTag(kParallaxSwitchTag))) {
    ebrin::turnParallaxSwitch(control, true);
  }
}

void SplashScene::offButtonTouched(engine::Ref*) {
  if (auto* control = dynamic_cast<engine::SwitchControl*>(getChildByTag(kParallaxSwitchTag))) {
    ebrin::turnParallaxSwitch(control, false);
  }
}

void SplashScene::onEditingBegan(engine::EditBox*) { engine::log("did begin"); }

void SplashScene::onEditingEnded(engine::EditBox* box) { engine::log("did end : %s", box->getText().c_str()); }

void SplashScene::onTextChanged(engine::EditBox*, const std::string& text) { engine::log("change %s", text.c_str()); }

void SplashScene::onReturn(engine::EditBox* box) {
  // The OK button exists only while the last checked name was accepted: a refused one takes away
  // the button an earlier name had earned.
  if (!ebrin::commitName(box->getText(), this)) {
    removeChildByTag(kNameOkTag, true);
    return;
  }
  Node* ok = getChildByTag(kNameOkTag);
  // A button from an earlier Return is used again, so repeated Returns do not stack buttons on
  // each other.
  if (ok == nullptr) {
    Babel* babel = Babel::getInstance();
    Button* button = Button::create(babel->find("common_ui/name_button_ok.webp"),
                                    babel->find("common_ui/name_button_ok_on.webp"),
                                    [this](engine::Ref* sender) { nameOkPressed(sender); });
    button->setAnchorPoint(Vec2(0, 0));
    const engine::Size size = getContentSize();
    button->setPosition(Vec2(size.width / 2, size.height / 7));
    addChild(button, 11, kNameOkTag);
    ok = button;
  }
  ok->setScale(screenScale());
}

void SplashScene::nameOkPressed(engine::Ref* sender) {
  auto* field = dynamic_cast<engine::EditBox*>(getChildByTag(kNameFieldTag));
  // A text equal to the stored name has passed already and is not checked again. If "Ann" was
  // stored by Return and the field now reads "Anna", "Anna" must pass here first. A refusal
  // removes the button, and a new Return with a good name brings it back.
  if (field != nullptr && field->getText() != storedName() && !ebrin::commitName(field->getText(), this)) {
    removeChildByTag(kNameOkTag, true);
    return;
  }
  arrowButtonPressed(sender);
}
