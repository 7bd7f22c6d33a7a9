#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/ObjPtr.h"
#include "engine/core/Action.h"
#include "engine/core/Layer.h"
#include "scene/NovelScene/ParallaxAmountInterface.h"

namespace ebrin {

// One named stage object (a character, a background, an item). Each key
// names the pictures drawn together for it (a body and a face, say); the
// object shows at most one key at a time, in a sub-layer of its own, and
// switches keys either at once or by a cross-fade.
//
// The fade operations change the bookkeeping (current key and sub-layer) when
// the action is built and the pictures when it runs, so a snapshot taken in
// between already records the new key.
class ObjectLayer : public engine::Layer, public ParallaxAmountInterface {
 public:
  static ObjectLayer* create();
  bool init() override;

  // Sets the picture paths of `key` (package paths, drawing order), replacing any earlier list.
  void addLayerInfo(std::string key, std::vector<std::string> paths);
  // Scale of the pictures of sub-layers created from now on.
  void setScaleForChild(float scale);

  // A new unattached sub-layer with the key's pictures, all transparent.
  // Pictures that cannot be found or loaded are left out.
  ObjPtr<engine::Layer> createLayer(std::string key);
  // createLayer, attached to this object (z-order 0). Every call makes a new one.
  engine::Layer* getLayer(std::string key);

  // Shows `key` at once at full opacity, replacing the current sub-layer.
  void switchTo(std::string key);
  // Makes `key` current now and returns the action that fades its pictures in
  // (and the previous key's out) over `seconds`, waits `seconds` + 0.1 s and
  // removes the previous sub-layer.
  engine::FiniteTimeAction* switchToWithFadeInAction(std::string key, float seconds);
  // Detaches the current sub-layer now and returns the action that fades it
  // out over `seconds`, waits `seconds` + 0.1 s and removes it; none (and a
  // log line) when nothing is shown.
  engine::FiniteTimeAction* removeLayerWithFadeOutAction(float seconds);

  void setParallaxAmountImpl(float amount) override { parallaxAmount = amount; }
  float getParallaxAmountImpl() override { return parallaxAmount; }

  // Empty when nothing is shown.
  const std::string& getCurrentKey() const { return currentKey; }
  engine::Layer* getCurrentLayer() const { return currentLayer; }
  const std::map<std::string, std::vector<std::string>>& getLayerInfo() const { return layerInfo; }
  float getScaleForChild() const { return childScale; }

  const char* getKind() const override { return "ObjectLayer"; }

 private:
  std::map<std::string, std::vector<std::string>> layerInfo;
  engine::Layer* currentLayer = nullptr;  // a child of this object
  std::string currentKey;
  float childScale = 1.0f;
  float parallaxAmount = 0;
};

}  // namespace ebrin
