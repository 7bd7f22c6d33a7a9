/*
 * Builds a plate from a scaled background, a caption picture and two labels, and keeps the labels
 * in step with the stored balance and username. init lays everything out once. After that a
 * notification for either key goes through onStateChanged to updateState, which reads both values
 * afresh from storage and does not use the notification's object. Positions stay as init set them.
 */
#include "scene/CommonUI/CommonMenuNamePlate.h"

#include "common/Format.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "io/ConfigCenter.h"
#include "io/SettingsKeys.h"
#include "io/Watchdog.h"

namespace ebrin {

namespace {

const engine::Color3B kInk(59, 59, 59);
constexpr float kFontSize = 32;
// The background's area left of the balance (the jewel), in its own pixels.
constexpr float kFreeLeftArea = 100;
constexpr float kGap = 5;

}  // namespace

CommonMenuNamePlate* CommonMenuNamePlate::create(engine::Node* parent, float width) {
  return engine::createAutoreleased<CommonMenuNamePlate>(parent, width);
}

// The observers added in init capture a bare this, so they must be gone before the plate is.
CommonMenuNamePlate::~CommonMenuNamePlate() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool CommonMenuNamePlate::init(engine::Node*, float width) {
  if (!engine::Layer::init()) {
    return false;
  }
  plateWidth = width;
  setAnchorPoint(engine::Vec2(0, 0));
  Babel* babel = Babel::getInstance();
  engine::Sprite* background = engine::Sprite::create(babel->find("common_ui/menu_jewel_bg.webp"));
  caption = engine::Sprite::create(babel->find("ui/menu_jewel_jeweltext.webp"));
  if (background == nullptr || caption == nullptr) {
    return false;
  }
  for (const char* key : {keys::kPointKey, keys::kUsernameKey}) {
    engine::NotificationCenter::getInstance()->addObserver(this, key,
                                                           [this](engine::Ref* object) { onStateChanged(object); });
  }

  const engine::Size picture = background->getContentSize();
  // Width alone decides the scale, so the picture keeps its proportions: 640 by 160 on a plate 320
  // wide gives 0.5 and a content size of 320 by 80.
  const float scale = width / picture.width;
  background->setAnchorPoint(engine::Vec2(0, 0));
  background->setPosition(engine::Vec2(0, 0));
  background->setScale(scale);
  addChild(background, -1);
  setContentSize(engine::Size(picture.width * scale, picture.height * scale));

  coinLabel = engine::Label::createWithSystemFont("", "Arial", kFontSize);
  nameLabel = engine::Label::createWithSystemFont("", "", kFontSize);
  coinLabel->setColor(kInk);
  nameLabel->setColor(kInk);
  for (engine::Node* node : {static_cast<engine::Node*>(caption), static_cast<engine::Node*>(coinLabel),
                             static_cast<engine::Node*>(nameLabel)}) {
    node->setAnchorPoint(engine::Vec2(0.5f, 0));
    addChild(node);
  }
  // The texts first: a label's height is its text's.
  updateState();

  // With width 320 and scale 0.5, left is 60 and centre is 190, the middle of what the jewel
  // leaves free.
  const float left = kFreeLeftArea * scale + 10;
  const float centre = left + (width - left) / 2;
  const float captionHeight = caption->getContentSize().height;
  caption->setPosition(engine::Vec2(centre, kGap));
  coinLabel->setPosition(engine::Vec2(centre, captionHeight + kGap));
  // Centred on the whole plate, unlike the two below it. Caption height 20 and balance height 36
  // put the name's lower edge at 66.
  nameLabel->setPosition(
      engine::Vec2(width / 2, captionHeight + kGap + coinLabel->getContentSize().height + kGap));
  return true;
}

void CommonMenuNamePlate::updateState() {
  coinLabel->setString(format("%d", Watchdog::getInstance()->loadPoint()));
  nameLabel->setString(ConfigCenter::getInstance()->getUsername());
  caption->setVisible(true);
  coinLabel->setVisible(true);
}

void CommonMenuNamePlate::onStateChanged(engine::Ref*) { updateState(); }

}  // namespace ebrin
