#include "scene/NovelScene/ReaderInput.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/input/EventDispatcher.h"
#include "io/ConfigCenter.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/NovelScene.h"

namespace ebrin {

namespace {

// In front of every screen of the scene.
constexpr int kCatcherZ = 10000;

engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }

}  // namespace

ReaderInput::ReaderInput(NovelScene& scene) : scene_(scene) {
  keys_ = engine::RefPtr<engine::KeyboardListener>(engine::KeyboardListener::create());
  keys_->onKeyPressed = [this](const engine::KeyEvent& key, engine::Event*) { return keyPressed(key); };
  keys_->onKeyReleased = [this](const engine::KeyEvent& key, engine::Event*) { keyReleased(key); };
  dispatcher()->addKeyboardListener(keys_.get(), &scene_);

  mouse_ = engine::RefPtr<engine::MouseListener>(engine::MouseListener::create());
  mouse_->onMouseScrolled = [this](const engine::MouseScroll& scroll, engine::Event*) { return wheel(scroll); };
  dispatcher()->addMouseListener(mouse_.get(), &scene_);

  // Behind the stage: asked only when the stage (and all in front) let the touch by.
  busyTaps_ = engine::RefPtr<engine::TouchListener>(engine::TouchListener::create());
  busyTaps_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) { return tapWhileBusy(*touch); };
  dispatcher()->addTouchListener(busyTaps_.get(), &scene_);
}

// The scene's node drops the listeners and the catcher as it goes (this dies with it).
ReaderInput::~ReaderInput() = default;

void ReaderInput::setCatchingTouches(bool on) {
  if (on == bool(catcher_)) return;
  if (!on) {
    if (catcher_->getParent() != nullptr) catcher_->removeFromParentAndCleanup(true);
    catcher_ = nullptr;
    return;
  }
  catcher_ = engine::RefPtr<engine::Node>(engine::Node::create());
  engine::TouchListener* catching = engine::TouchListener::create();
  catching->setSwallowTouches(true);
  catching->onTouchBegan = [this](engine::Touch*, engine::Event*) {
    scene_.setWindowHidden(false);
    return true;
  };
  dispatcher()->addTouchListener(catching, catcher_.get());
  scene_.addChild(catcher_.get(), kCatcherZ);
}

bool ReaderInput::tapWhileBusy(const engine::Touch& touch) {
  // A touch the stage took (and advanced with) is not a second tap.
  const bool took = std::exchange(stageTook_, false);
  if (took || scene_.getImageLayer()->isTouchEnabled() || !scene_.isLineEntering()) return false;
  // A finger's touch does nothing meanwhile, as on a phone, unless the reader
  // chose that a tap completes the line.
  if (touch.getKind() != engine::PointerKind::Mouse && !ConfigCenter::getInstance()->isTapCompletesLine())
    return false;
  scene_.tapStage();
  return true;
}

bool ReaderInput::keyPressed(const engine::KeyEvent& key) {
  using engine::KeyCode;
  if (key.modifiers.alt) return false;
  if (engine::isCtrlKey(key.code)) {
    ctrlHeld_.insert(key.code);
    scene_.setSkipHeld(true);
    return true;
  }
  const bool modifier = engine::isShiftKey(key.code) || engine::isAltKey(key.code);
  if (scene_.isWindowHidden() && !modifier) {
    scene_.setWindowHidden(false);
    return true;
  }
  if (key.modifiers.ctrl) return false;
  switch (key.code) {
    case KeyCode::Space:
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
    case KeyCode::PageDown:
      scene_.tapStage();
      return true;
    case KeyCode::PageUp:
      scene_.rollBack();
      return true;
    case KeyCode::Escape:
      if (!key.repeat && !scene_.dismissCover()) scene_.toggleMenu();
      return true;
    case KeyCode::H:
      if (!key.repeat) scene_.setWindowHidden(true);
      return true;
    default:
      return false;
  }
}

void ReaderInput::keyReleased(const engine::KeyEvent& key) {
  if (!engine::isCtrlKey(key.code) || ctrlHeld_.erase(key.code) == 0) return;
  if (ctrlHeld_.empty()) scene_.setSkipHeld(false);
}

bool ReaderInput::wheel(const engine::MouseScroll& scroll) {
  if (scene_.isWindowHidden()) {
    scene_.setWindowHidden(false);
  } else if (scroll.dy < 0) {
    scene_.tapStage();
  } else if (scroll.modifiers.shift) {
    scene_.rollBack();
  } else {
    scene_.openBacklog();
  }
  return true;
}

}  // namespace ebrin
