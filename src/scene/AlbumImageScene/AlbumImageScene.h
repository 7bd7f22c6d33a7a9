#pragma once
// The picture viewer: one unlocked album picture over the whole screen, the
// two share buttons beside it and a footer strip along the bottom. A tap
// anywhere but on the share buttons closes it, and so does Escape; a drag
// does not. Main thread.
// The viewer is the one layer of a scene of its own, pushed over the running
// scene (the reading scene with its album gallery); closing pops that scene.

#include <string>

#include "engine/core/Layer.h"

namespace engine {
class Scene;
}

namespace ebrin {

class ShareButton;

class AlbumImageScene : public engine::Layer {
 public:
  // A scene holding one viewer of `path` (a localized package path), or none.
  static engine::Scene* scene(const std::string& path);
  // The viewer of the first unlocked picture of the album, opened on its
  // own; none (and a log line) while no picture is unlocked.
  static engine::Scene* sceneOfFirstUnlocked();
  static AlbumImageScene* create(const std::string& path);

  using engine::Layer::init;
  bool init(const std::string& path);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  ShareButton* getTwitterButton() const { return twitterButton; }
  ShareButton* getFacebookButton() const { return facebookButton; }

  const char* getKind() const override { return "AlbumImageScene"; }

  // A touch that travels this far in all is a drag and leaves the viewer open.
  static constexpr float kDragTravel = 10;

 private:
  ShareButton* twitterButton = nullptr;  // children
  ShareButton* facebookButton = nullptr;
  float moved = 0;  // path length of the current touch, in points
};

}  // namespace ebrin
