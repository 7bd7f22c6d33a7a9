#pragma once

#include <functional>
#include <vector>

#include "engine/core/Node.h"
#include "engine/input/Event.h"
#include "engine/input/Listeners.h"
#include "engine/input/Touch.h"

namespace engine {

// Base of the touch-driven controls (slider, switch, edit box): enabled and
// highlighted states, a hit test that respects visibility and the window of
// an enclosing scroll view, and handlers per event. Placed by its anchor
// point, the centre by default. A control that claims a touch swallows it.
class Control : public Node {
 public:
  // Bit flags: one handler may listen to several.
  enum class EventType : unsigned {
    TouchDown = 1u << 0,
    TouchUpInside = 1u << 1,
    TouchUpOutside = 1u << 2,
    TouchCancel = 1u << 3,
    ValueChanged = 1u << 4,
  };
  using Handler = std::function<void(Ref* sender, EventType event)>;

  bool init() override;

  // Handlers run in the order they were added, each for the events it names.
  void addHandler(EventType events, Handler handler);
  void removeHandlers(EventType events);
  void sendActionsForControlEvents(EventType events);

  // A disabled control ignores touches and is drawn dimmed.
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  // Touches only, the look unchanged (on by default).
  void setTouchEnabled(bool enabled) { listener_->setEnabled(enabled); }
  bool isTouchEnabled() const { return listener_->isEnabled(); }
  bool isHighlighted() const { return highlighted_; }

  // Inside the content rectangle, on a control shown on screen, and not in a
  // part of an enclosing scroll view that is scrolled out of its window.
  virtual bool isTouchInside(const Touch* touch) const;

  const char* getKind() const override { return "Control"; }

 protected:
  // Return true to claim the touch; the default claims touches inside.
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

 private:
  struct Entry {
    unsigned events;
    Handler handler;
  };

  RefPtr<TouchListener> listener_;
  std::vector<Entry> handlers_;
  bool enabled_ = true;
  bool highlighted_ = false;
};

constexpr Control::EventType operator|(Control::EventType a, Control::EventType b) {
  return static_cast<Control::EventType>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

}  // namespace engine
