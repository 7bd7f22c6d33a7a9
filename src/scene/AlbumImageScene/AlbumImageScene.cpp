/*
 * Shows one album picture, scaled to fit the visible area, with share buttons near the right edge
 * and a footer strip over the picture's lower end. init builds all of it and returns false when a
 * picture or button cannot be made, and scene returns null when create yields no viewer. A touch
 * is followed from onTouchBegan, which resets the travelled distance, through the moves to
 * onTouchEnded, where a short path pops the scene. Escape pops the same scene through a keyboard
 * listener bound to the layer.
 */
#include "scene/AlbumImageScene/AlbumImageScene.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "extension/ShareButtons.h"
#include "io/Babel.h"
#include "scene/NovelScene/Album.h"
#include "view/HitTest.h"

namespace ebrin {

namespace {

// The lower order puts the picture behind the footer; the share buttons are added without an order
// of their own and come in front of both.
constexpr int kPictureZ = -2;
constexpr int kFooterZ = -1;

// Whether the touch lands on the button's picture (the button's own
// rectangle lies beside it: its picture is centred on its origin).
bool onButton(const Button* button, const engine::Touch* touch) {
  return button != nullptr && button->isVisibleOnStage() && isHit(button->getItem(), touch);
}

}  // namespace

engine::Scene* AlbumImageScene::scene(const std::string& path) {
  AlbumImageScene* viewer = create(path);
  if (viewer == nullptr) {
    return nullptr;
  }
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(viewer);
  return scene;
}

engine::Scene* AlbumImageScene::sceneOfFirstUnlocked() {
  for (const AlbumItem& item : Album::getInstance()->getAlbumItems()) {
    if (item.unlocked) {
      return scene(Babel::getInstance()->find(item.full));
    }
  }
  engine::logWarning("AlbumImageScene: no album picture is unlocked yet; read on to unlock one");
  return nullptr;
}

AlbumImageScene* AlbumImageScene::create(const std::string& path) {
  return engine::createAutoreleased<AlbumImageScene>(path);
}

bool AlbumImageScene::init(const std::string& path) {
  if (!engine::Layer::init()) {
    return false;
  }
  setSwallowsTouches(true);
  setTouchEnabled(true);

  engine::Director* director = engine::Director::getInstance();
  const engine::Size visible = director->getVisibleSize();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const float w = visible.width;
  const float h = visible.height;

  engine::Sprite* picture = engine::Sprite::create(path);
  if (picture == nullptr) {
    return false;
  }
  const engine::Size& size = picture->getContentSize();
  // The smaller ratio fits the whole picture without cropping: 1136 x 640 in an area of 1280 x 640
  // gives min(1.127, 1) = 1 and leaves 72 free at either side.
  const float scale = std::min(w / size.width, h / size.height);
  picture->setScale(scale);
  picture->setPosition(origin + engine::Vec2(w / 2, h / 2));
  addChild(picture, kPictureZ);

  const std::string text = Babel::getInstance()->text("share_text");
  twitterButton = TwitterButton::create(text);
  facebookButton = FacebookButton::create(text);
  if (twitterButton == nullptr || facebookButton == nullptr) {
    return false;
  }
  // The buttons share the picture's scale. With w = 1280, h = 640, scale 1 and buttons of 100 x
  // 100, both get x = 1240 - 25 = 1215; Twitter sits at y = 320 and Facebook above it at 320 + 100
  // + 20 = 440.
  twitterButton->setScale(scale);
  twitterButton->setPosition(
      engine::Vec2(w * 31 / 32 - twitterButton->getContentSize().width * scale * 0.25f, h * 0.5f));
  facebookButton->setScale(scale);
  facebookButton->setPosition(
      engine::Vec2(w * 31 / 32 - facebookButton->getContentSize().width * scale * 0.25f,
                   h * 0.5f + twitterButton->getContentSize().height * scale + h / 32));

  engine::Sprite* footer = engine::Sprite::create(Babel::getInstance()->find("common_ui/still_footer.webp"));
  if (footer == nullptr) {
    return false;
  }
  const float footerScale = w / footer->getContentSize().width;
  footer->setScale(footerScale);
  footer->setPosition(origin + engine::Vec2(w / 2, footer->getContentSize().height * footerScale / 2));
  addChild(footer, kFooterZ);

  addChild(twitterButton);
  addChild(facebookButton);

  // Escape (or Back) closes the viewer as a tap does.
  engine::KeyboardListener* keys = engine::KeyboardListener::create();
  keys->onKeyPressed = [](const engine::KeyEvent& key, engine::Event*) {
    // Repeats of a held key are passed over, so that one long press cannot pop more than one
    // scene.
    if (key.code != engine::KeyCode::Escape || key.repeat) {
      return false;
    }
    engine::Director::getInstance()->popScene();
    return true;
  };
  director->getEventDispatcher()->addKeyboardListener(keys, this);
  return true;
}

bool AlbumImageScene::onTouchBegan(engine::Touch* touch, engine::Event*) {
  // A drag leaves the viewer open for further touches, so each touch has to start counting from
  // zero.
  moved = 0;
  // The share buttons handle their own touches.
  return !onButton(twitterButton, touch) && !onButton(facebookButton, touch);
}

// Adds up the steps, not the distance from the start: 6 points out and 6 back make 12, which is a
// drag.
void AlbumImageScene::onTouchMoved(engine::Touch* touch, engine::Event*) { moved += touch->getDelta().length(); }

void AlbumImageScene::onTouchEnded(engine::Touch* touch, engine::Event*) {
  moved += touch->getDelta().length();
  // The comparison is strict: a path of exactly kDragTravel leaves the viewer open.
  if (moved < kDragTravel) {
    engine::Director::getInstance()->popScene();
  }
}

}  // namespace ebrin
