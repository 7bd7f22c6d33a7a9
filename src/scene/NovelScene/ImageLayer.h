#pragma once

#include <tinyxml2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Action.h"
#include "scene/NovelScene/ObjectLayer.h"
#include "scene/NovelScene/ParallaxLayer.h"

namespace ebrin {

// The stage of the reading scene: the named stage objects behind the text
// window, placed from the 1136 x 640 design space onto a screen of any size.
// "layer" directions create, move and remove objects, "act" directions build
// actions on them, and the stage's state text records them for a resume.
//
// Pictures scale by visible height / 640; positions are compressed
// horizontally around the centre, smoothly from 960/1136 on narrow screens to
// 1 on very wide ones, so characters draw closer together without shrinking.
// Screens narrower than 3:2 get equal top and bottom margins.
//
// A touch that begins on the stage calls the touch handler (the reading
// scene's onTouch) and is claimed.
class ImageLayer : public ParallaxLayer {
 public:
  struct Margins {
    double marginTop = 0;
    double marginBottom = 0;
    double marginLeft = 0;
    double marginRight = 0;
  };

  static ImageLayer* create();
  bool init() override;
  ~ImageLayer() override;

  // Computes the margins, the picture scale and the design-to-screen mapping
  // from the visible size.
  void initResolution();
  const Margins& getMargins() const { return margins; }
  float getChildScale() const { return childScale; }
  float designToScreenX(float x) const { return designToScreenX_(x); }

  // What a touch on the stage calls; does nothing until set.
  void setOnTouch(std::function<void()> handler);
  void removeOnTouch();

  // An unattached object with the keys of its definition (none when undefined).
  ObjectLayer* createObjectLayer(const char* name);
  void addLayer(ObjectLayer* object, std::string name, int zOrder);
  // None when nothing is registered under `name`.
  ObjectLayer* getLayer(std::string name) const;
  // Ignores names that are not registered.
  void removeLayer(std::string name, bool cleanup);
  void removeAllLayers();
  const std::map<std::string, ObjectLayer*>& getLayers() const { return layers; }

  // Executes a "layer" direction ("object", "kill", "index", "x", "y", "z") at once.
  void manipulateLayer(tinyxml2::XMLElement* direction);
  // The action of an "act" direction ("name", "object"), or none.
  engine::FiniteTimeAction* getAction(tinyxml2::XMLElement* direction);

  // One "layer" element per object (name, index, x, y, key), in name order.
  std::unique_ptr<tinyxml2::XMLDocument> getLayersInfo() const;
  // Creates, places and shows (without fades) the objects listed in `info`.
  void setLayersInfo(tinyxml2::XMLDocument* info);
  std::string getState() const;
  // Clears the stage, then rebuilds it from `text` when it parses.
  void setState(const std::string& text);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  const char* getKind() const override { return "ImageLayer"; }

 private:
  void setParallaxEnabled_(engine::Ref* value);

  // Objects by name; they are children of the stage, owned by the scene graph.
  std::map<std::string, ObjectLayer*> layers;
  std::function<float(float)> designToScreenX_ = [](float x) { return x; };
  float childScale = 0;
  Margins margins;
  std::function<void()> onTouch = [] {};
};

}  // namespace ebrin
