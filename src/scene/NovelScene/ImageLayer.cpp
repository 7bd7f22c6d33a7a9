/*
 * Keeps a set of named objects as child nodes, with a map from name to node beside the scene
 * graph. Directions and saved state both go through createObjectLayer() and addLayer(), so the map
 * and the children change together. Coordinates from directions pass through the mapping that
 * initResolution() builds, whereas saved state holds positions that are already mapped. Pictures
 * and actions come from DefinitionDataManager, looked up by name.
 */
#include "scene/NovelScene/ImageLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Value.h"
#include "io/ConfigCenter.h"
#include "io/SettingsKeys.h"
#include "scene/NovelScene/ActionBuilder.h"
#include "scene/NovelScene/DefinitionDataManager.h"
#include "scene/NovelScene/XmlText.h"
#include "view/NeverEmpty.h"

namespace ebrin {

namespace {

// tanh from the single-precision exponential. Beyond |x| = 20 the value is
// ±1 in single precision anyway, and the exponentials would overflow.
float tanhSingle(float x) {
  x = std::clamp(x, -20.0f, 20.0f);
  const float up = std::exp(x);
  const float down = std::exp(-x);
  return (up - down) / (up + down);
}

}  // namespace

ImageLayer* ImageLayer::create() { return engine::createAutoreleased<ImageLayer>(); }

bool ImageLayer::init() {
  if (!ParallaxLayer::init()) return false;
  setSlideAmount(engine::Director::getInstance()->getWinSize().height / 10, 5, -1);
  initResolution();
  setTouchEnabled(true);
  engine::NotificationCenter::getInstance()->addObserver(
      this, keys::kParallaxKey, [this](engine::Ref* value) { setParallaxEnabled_(value); });
  // The observer hears only of later changes, so the current setting is read here.
  parallaxEnabled = ConfigCenter::getInstance()->isParallaxEnabled();
  return true;
}

// The observer's callback captures this, so it must not outlive the layer.
ImageLayer::~ImageLayer() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

void ImageLayer::setParallaxEnabled_(engine::Ref* value) {
  if (auto* flag = dynamic_cast<engine::Bool*>(value)) {
    parallaxEnabled = flag->getValue();
  } else {
    // The convention posts the new value; when a poster did not box it, the
    // store already holds it.
    parallaxEnabled = ConfigCenter::getInstance()->isParallaxEnabled();
  }
}

void ImageLayer::initResolution() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float W = visible.width;
  const float H = visible.height;

  // Starting from zeros lets a repeated call on a wider screen drop the margins of an earlier one.
  margins = Margins();
  if (W / H < 1.5f) {
    // Half of the height left over when the 1136 x 640 space is fitted to the width: 1024 x 768
    // has a ratio of 1.33, the space takes about 576.9, and each margin is about 95.5.
    const double margin = (static_cast<double>(H) - static_cast<double>(W) * 640 / 1136) * 0.5;
    margins.marginTop = margin;
    margins.marginBottom = margin;
  }
  childScale = H / 640;

  const float narrowest = static_cast<float>(static_cast<double>(H) * 960 / 640);
  const float span = static_cast<float>(static_cast<double>(H) * 176 / 640);
  // The argument is -1 at a 3:2 screen and 0 at 1136:640, the midpoint of the curve. At 1136 x
  // 640, narrowest is 960 and span 176, so t is 0 and factor about 0.9225: design x 0 lands at 44,
  // while 568 stays at the centre, 568.
  const float t = tanhSingle((W - narrowest) / span - 1);
  const float factor =
      static_cast<float>(static_cast<double>((t + 1) * 0.5f) * 0.15492957746478875 + 0.8450704225352113);
  const float scale = childScale;
  // The numbers are captured by value, so the mapping stays as it is until initResolution() runs
  // again.
  designToScreenX_ = [factor, scale, W](float x) { return (x - 568) * factor * scale + W * 0.5f; };
}

void ImageLayer::setOnTouch(std::function<void()> handler) {
  onTouch = neverEmpty(std::move(handler));
}

void ImageLayer::removeOnTouch() {
  // A callable that does nothing, not an empty function: onTouchBegan() calls it without a check.
  onTouch = [] {};
}

bool ImageLayer::onTouchBegan(engine::Touch*, engine::Event*) {
  onTouch();
  return true;
}

ObjectLayer* ImageLayer::createObjectLayer(const char* name) {
  ObjectLayer* object = ObjectLayer::create();
  if (!object) return nullptr;
  tinyxml2::XMLElement* definition = DefinitionDataManager::getInstance()->getObjectElement(name);
  tinyxml2::XMLElement* images = definition ? definition->FirstChildElement("images") : nullptr;
  // A missing definition or images element comes down as null, so the loop does not run and the
  // object is returned without keys.
  for (tinyxml2::XMLElement* graphics = images ? images->FirstChildElement("graphics") : nullptr; graphics;
       graphics = graphics->NextSiblingElement("graphics")) {
    const char* key = graphics->Attribute("keys");
    tinyxml2::XMLElement* srcs = graphics->FirstChildElement("srcs");
    if (!key || !srcs) continue;
    std::vector<std::string> paths;
    for (tinyxml2::XMLElement* src = srcs->FirstChildElement("src"); src; src = src->NextSiblingElement("src")) {
      const char* text = src->GetText();
      // A src without text still adds an empty path, so the later paths keep their positions in
      // the list.
      paths.emplace_back(text ? text : "");
    }
    object->addLayerInfo(key, std::move(paths));
  }
  object->setScaleForChild(childScale);
  return object;
}

// The name must be free. Otherwise the map would point to the new object while the old one stayed
// a child that removeLayer() could no longer reach. Callers here check getLayer() first.
void ImageLayer::addLayer(ObjectLayer* object, std::string name, int zOrder) {
  if (!object) return;
  layers[std::move(name)] = object;
  addChild(object, zOrder);
}

ObjectLayer* ImageLayer::getLayer(std::string name) const {
  const auto found = layers.find(name);
  return found == layers.end() ? nullptr : found->second;
}

void ImageLayer::removeLayer(std::string name, bool cleanup) {
  const auto found = layers.find(name);
  if (found == layers.end()) return;
  // The pointer is copied out because erase() invalidates the iterator. The entry goes before the
  // child does, as removing the child may free the object and the map must not keep a dangling
  // pointer.
  ObjectLayer* object = found->second;
  layers.erase(found);
  removeChild(object, cleanup);
}

void ImageLayer::removeAllLayers() {
  layers.clear();
  removeAllChildrenWithCleanup(true);
}

// A kill returns before any placement is read, and killing an unknown name does nothing. Otherwise
// the object is created on first mention and placed on every one. The index counts only at
// creation: a later direction moves the object but leaves its z-order alone.
void ImageLayer::manipulateLayer(tinyxml2::XMLElement* direction) {
  const char* name = direction ? direction->Attribute("object") : nullptr;
  if (!name) return;
  if (direction->BoolAttribute("kill", false)) {
    removeLayer(name, true);
    return;
  }
  const int index = direction->IntAttribute("index", 0);
  const float x = finiteFloatAttribute(direction, "x", "layer");
  const float y = finiteFloatAttribute(direction, "y", "layer");
  const float z = finiteFloatAttribute(direction, "z", "layer");

  ObjectLayer* object = getLayer(name);
  if (!object) {
    object = createObjectLayer(name);
    if (!object) return;
    addLayer(object, name, index);
  }
  // Only x goes through the compressing mapping; y is just scaled, so y 320 on a screen 960 high
  // becomes 480.
  object->setPosition(static_cast<float>(static_cast<double>(designToScreenX(x)) + margins.marginLeft),
                      y * childScale);
  object->setParallaxAmountImpl(z);
}

// Needs both the action's definition and an object already on the stage, since it creates neither.
// A name that is not found is logged; a missing attribute gives none silently.
engine::FiniteTimeAction* ImageLayer::getAction(tinyxml2::XMLElement* direction) {
  const char* name = direction ? direction->Attribute("name") : nullptr;
  const char* objectName = direction ? direction->Attribute("object") : nullptr;
  if (!name || !objectName) return nullptr;
  tinyxml2::XMLElement* action = DefinitionDataManager::getInstance()->getActionElement(name);
  if (!action) {
    engine::logWarning("act: no action named %s", name);
    return nullptr;
  }
  ObjectLayer* object = getLayer(objectName);
  if (!object) {
    engine::logWarning("act: %s is not on the stage", objectName);
    return nullptr;
  }
  return createSpawn(action, object);
}

std::unique_ptr<tinyxml2::XMLDocument> ImageLayer::getLayersInfo() const {
  auto info = std::make_unique<tinyxml2::XMLDocument>();
  for (const auto& [name, object] : layers) {
    tinyxml2::XMLElement* layer = info->NewElement("layer");
    layer->SetAttribute("name", name.c_str());
    layer->SetAttribute("index", object->getLocalZOrder());
    // These are screen positions, already mapped and scaled; setLayersInfo() puts them back
    // without mapping them again.
    layer->SetAttribute("x", static_cast<double>(object->getPositionX()));
    layer->SetAttribute("y", static_cast<double>(object->getPositionY()));
    layer->SetAttribute("key", object->getCurrentKey().c_str());
    info->InsertEndChild(layer);
  }
  return info;
}

void ImageLayer::setLayersInfo(tinyxml2::XMLDocument* info) {
  if (!info) return;
  for (tinyxml2::XMLElement* layer = info->FirstChildElement("layer"); layer;
       layer = layer->NextSiblingElement("layer")) {
    const char* name = layer->Attribute("name");
    // Each name is on the stage at most once; a repeated entry is not a second object.
    if (!name || getLayer(name)) continue;
    ObjectLayer* object = createObjectLayer(name);
    if (!object) continue;
    addLayer(object, name, layer->IntAttribute("index", 0));
    object->setPosition(finiteFloatAttribute(layer, "x", "stage state"),
                        finiteFloatAttribute(layer, "y", "stage state"));
    const char* key = layer->Attribute("key");
    // An object saved with an empty key is created and placed, but not switched to a picture.
    if (key && key[0] != '\0') object->switchTo(key);
  }
}

std::string ImageLayer::getState() const { return printXml(*getLayersInfo()); }

void ImageLayer::setState(const std::string& text) {
  tinyxml2::XMLDocument info(true, tinyxml2::PRESERVE_WHITESPACE);
  const bool parsed = info.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS;
  // The stage is cleared even when parsing failed, so broken or empty text leaves it empty.
  // Clearing must come before setLayersInfo(), which skips names still on the stage and would
  // leave those objects in their old state.
  removeAllLayers();
  if (parsed) setLayersInfo(&info);
}

}  // namespace ebrin
