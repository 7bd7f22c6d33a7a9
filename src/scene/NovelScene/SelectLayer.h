#pragma once

#include <functional>

#include "engine/render/LayerColor.h"

namespace tinyxml2 {
class XMLElement;
}
namespace engine {
class Menu;
}

namespace ebrin {

// The choice menu the reading scene opens at a "select" item: the menu
// backdrop over the whole screen, the heading picture, and one blinking
// button per "option", stacked and centred.
//
//   <select id="7">
//     <option target="3">Go to the pier</option>                 moves to (3, 1)
//     <option evaluate="setLove('Mio', 1) jump(5)">Stay</option>  runs the script;
//                                                                  a jump moves to (s, 1)
//   </select>
//
// Choosing moves the reading cursor (asking for the comments of a new
// scenario) and then reports the scenario it moved to, or 0, to `done`. An
// option with neither attribute blinks and does nothing.
class SelectLayer : public engine::LayerColor {
 public:
  using Done = std::function<void(int scenarioId)>;

  static SelectLayer* create();
  bool init() override;
  ~SelectLayer() override;

  void setOptions(tinyxml2::XMLElement* select, Done done);

  // Whether `item` is a "select" without a single "option": a menu of it
  // would wait for ever, so the reading scene passes over it.
  static bool isEmpty(const tinyxml2::XMLElement* item);

  engine::Menu* getMenu() const { return menu; }

  const char* getKind() const override { return "SelectLayer"; }

 private:
  engine::Menu* menu = nullptr;  // child
};

}  // namespace ebrin
