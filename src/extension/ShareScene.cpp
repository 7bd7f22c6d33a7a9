/*
 * Puts a Facebook and a Twitter button on a layer, both with the same localized text, and wraps
 * that layer in a scene of its own.
 */
#include "extension/ShareScene.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "extension/ShareButtons.h"
#include "io/Babel.h"

namespace ebrin {

engine::Scene* ShareScene::scene() {
  engine::Scene* scene = engine::Scene::create();
  ShareScene* layer = create();
  if (scene == nullptr || layer == nullptr) {
    return nullptr;
  }
  scene->addChild(layer);
  return scene;
}

ShareScene* ShareScene::create() { return engine::createAutoreleased<ShareScene>(); }

bool ShareScene::init() {
  if (!engine::Layer::init()) {
    return false;
  }
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // An unknown text id throws out of init instead of making it return false.
  const std::string text = Babel::getInstance()->text("share_text");
  FacebookButton* facebook = FacebookButton::create(text);
  TwitterButton* twitter = TwitterButton::create(text);
  // Both are checked before either is added, so a failed init leaves no single button behind.
  if (facebook == nullptr || twitter == nullptr) {
    return false;
  }
  // In a view 1136 wide the buttons sit at x = 468 and x = 668.
  facebook->setPosition(engine::Vec2(visible.width / 2 - 100, visible.height / 2));
  twitter->setPosition(engine::Vec2(visible.width / 2 + 100, visible.height / 2));
  addChild(facebook);
  addChild(twitter);
  return true;
}

}  // namespace ebrin
