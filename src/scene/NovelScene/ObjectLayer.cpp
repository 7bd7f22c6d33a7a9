#include "scene/NovelScene/ObjectLayer.h"

#include <utility>

#include "engine/core/Actions.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"

namespace ebrin {

namespace {

// Starts a fade on every picture of a sub-layer: the fades act on the
// pictures, not on the sub-layer, so each picture ends at exactly 0 or 255.
template <class Fade>
void fadePictures(engine::Layer* layer, float seconds) {
  for (engine::Node* picture : layer->getChildren()) picture->runAction(Fade::create(seconds));
}

engine::DelayTime* settleDelay(float seconds) {
  return engine::DelayTime::create(static_cast<float>(static_cast<double>(seconds) + 0.1));
}

// The action may outlive the object (a "kill" or a restored stage while the
// fade runs), so it holds references instead of raw pointers.
engine::CallFunc* removal(const ObjPtr<ObjectLayer>& object, const ObjPtr<engine::Layer>& old) {
  return engine::CallFunc::create([object, old] {
    if (old->getParent() == object.get()) object->removeChild(old.get(), true);
  });
}

}  // namespace

ObjectLayer* ObjectLayer::create() { return engine::createAutoreleased<ObjectLayer>(); }

bool ObjectLayer::init() { return engine::Layer::init(); }

void ObjectLayer::addLayerInfo(std::string key, std::vector<std::string> paths) {
  layerInfo[std::move(key)] = std::move(paths);
}

void ObjectLayer::setScaleForChild(float scale) { childScale = scale; }

ObjPtr<engine::Layer> ObjectLayer::createLayer(std::string key) {
  ObjPtr<engine::Layer> layer(engine::Layer::create());
  if (!layer) return layer;
  for (const std::string& path : layerInfo[key]) {
    // A picture that is not in the package is left out of its key rather
    // than stopping the line: the key shows what it can.
    const auto found = Babel::getInstance()->tryFind(path);
    if (found.isLeft()) {
      engine::logWarning("%s", found.error().c_str());
      continue;
    }
    engine::Sprite* picture = engine::Sprite::create(found.answer());
    if (!picture) continue;
    picture->setScale(childScale);
    picture->setPosition(0, 0);
    picture->setOpacity(0);
    layer->addChild(picture);
  }
  layer->setAnchorPoint(engine::Vec2(0, 0));
  return layer;
}

engine::Layer* ObjectLayer::getLayer(std::string key) {
  ObjPtr<engine::Layer> layer = createLayer(std::move(key));
  if (layer) addChild(layer.get(), 0);
  return layer.get();
}

void ObjectLayer::switchTo(std::string key) {
  engine::Layer* shown = getLayer(key);
  if (shown) {
    shown->setVisible(true);
    for (engine::Node* picture : shown->getChildren()) picture->setOpacity(255);
  }
  engine::Layer* old = currentLayer;
  currentLayer = shown;
  currentKey = std::move(key);
  if (old) removeChild(old, true);
}

engine::FiniteTimeAction* ObjectLayer::switchToWithFadeInAction(std::string key, float seconds) {
  ObjPtr<engine::Layer> shown(getLayer(key));
  if (!shown) return nullptr;
  ObjPtr<engine::Layer> old(currentLayer);
  currentLayer = shown.get();
  currentKey = std::move(key);

  if (!old) {
    return engine::Sequence::create({
        engine::CallFunc::create([shown, seconds] { fadePictures<engine::FadeIn>(shown.get(), seconds); }),
        settleDelay(seconds),
    });
  }
  return engine::Sequence::create({
      engine::CallFunc::create([shown, old, seconds] {
        fadePictures<engine::FadeIn>(shown.get(), seconds);
        fadePictures<engine::FadeOut>(old.get(), seconds);
      }),
      settleDelay(seconds),
      removal(ObjPtr<ObjectLayer>(this), old),
  });
}

engine::FiniteTimeAction* ObjectLayer::removeLayerWithFadeOutAction(float seconds) {
  if (!currentLayer) {
    engine::logDebug("Warning, this layer is already fadeout.");
    return nullptr;
  }
  ObjPtr<engine::Layer> old(currentLayer);
  currentLayer = nullptr;
  currentKey.clear();
  return engine::Sequence::create({
      engine::CallFunc::create([old, seconds] { fadePictures<engine::FadeOut>(old.get(), seconds); }),
      settleDelay(seconds),
      removal(ObjPtr<ObjectLayer>(this), old),
  });
}

}  // namespace ebrin
