#pragma once

#include <functional>
#include <string>

#include "engine/core/Layer.h"

namespace engine {
class MenuItemSprite;
}

// A layer holding one menu item of two pictures (normal, pressed) that calls
// back when tapped. The item is centred on the button's origin, and the
// button's content size is the normal picture's size. The picture paths are
// used as given: callers localize them.
class Button : public engine::Layer {
 public:
  using Callback = std::function<void(engine::Ref* sender)>;
  // A member function of the target, called with the item.
  using Selector = void (engine::Ref::*)(engine::Ref* sender);

  // None when a picture cannot be loaded.
  static Button* create(const std::string& normal, const std::string& pressed, engine::Ref* target,
                        Selector selector);
  static Button* create(const std::string& normal, const std::string& pressed, const Callback& callback);

  virtual bool initWithImage(const std::string& normal, const std::string& pressed, engine::Ref* target,
                             Selector selector);
  virtual bool initWithImage(const std::string& normal, const std::string& pressed, const Callback& callback);

  engine::MenuItemSprite* getItem() const { return item_; }

  const char* getKind() const override { return "Button"; }

 private:
  engine::MenuItemSprite* item_ = nullptr;  // held by the menu child
};
