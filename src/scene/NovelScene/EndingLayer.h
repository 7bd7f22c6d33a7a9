#pragma once

#include <functional>

#include "engine/render/LayerColor.h"

namespace engine {
class Menu;
class MenuItemImage;
}  // namespace engine

namespace ebrin {

// The screen shown when reading reaches the end of a scenario: the stage
// dimmed, the end picture, and two buttons in a column: the lineup of other
// titles above the timeline, from which reading can restart. What the
// buttons do is installed by the reading scene.
class EndingLayer : public engine::LayerColor {
 public:
  using Handler = std::function<void()>;

  static EndingLayer* create();
  bool init() override;
  ~EndingLayer() override;

  void setOnTimelineButton(Handler handler);
  void setOnLineupButton(Handler handler);

  engine::MenuItemImage* getTimelineButton() const { return timelineButton; }
  engine::MenuItemImage* getLineupButton() const { return lineupButton; }

  const char* getKind() const override { return "EndingLayer"; }

 private:
  engine::Menu* menu = nullptr;  // child; holds the buttons
  engine::MenuItemImage* timelineButton = nullptr;
  engine::MenuItemImage* lineupButton = nullptr;
};

}  // namespace ebrin
