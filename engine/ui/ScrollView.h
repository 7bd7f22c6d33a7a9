#pragma once

#include <string>

#include "engine/core/Layer.h"

namespace engine {

class ScrollView;

// Told when the content of a scroll view moves.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  // After every change of the content offset (drag, glide, bounce, or set).
  virtual void onScrolled(ScrollView* /*view*/) {}
  // Part of the interface for owners that answer it; one touch never zooms,
  // so the engine does not call it.
  virtual void onZoomed(ScrollView* /*view*/) {}
};

// A window of `viewSize` onto a larger container node that the reader drags.
// After release the content glides on and slows down, and content pulled past
// its ends springs back. Placed by its origin, like a layer; draws only what
// lies inside the window (unless clipping is turned off).
//
// The content offset is the container's position: (0, 0) puts the content's
// bottom left at the window's bottom left; the maximum offset is (0, 0), the
// minimum (view - content). On an axis where the content is smaller than the
// window, the offset is the minimum there, so short content sits at the top.
class ScrollView : public Layer {
 public:
  enum class Direction { Horizontal, Vertical, Both };

  static ScrollView* create(const Size& viewSize, Node* container = nullptr);
  bool init() override;
  bool init(const Size& viewSize, Node* container);

  void setViewSize(const Size& size);
  const Size& getViewSize() const { return getContentSize(); }

  // The node that scrolls; a plain node is made when none is given.
  void setContainer(Node* container);
  Node* getContainer() const { return container_; }
  // The size of what scrolls (the container's content size).
  void setContainerSize(const Size& size);
  const Size& getContainerSize() const;

  virtual void setDirection(Direction direction) { direction_ = direction; }
  Direction getDirection() const { return direction_; }
  // A bounceable view lets the content be pulled past its ends and springs back.
  void setBounceable(bool bounceable) { bounceable_ = bounceable; }
  bool isBounceable() const { return bounceable_; }
  void setClippingToBounds(bool clipping) { clipping_ = clipping; }
  bool isClippingToBounds() const { return clipping_; }

  void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
  ScrollViewDelegate* getDelegate() const { return delegate_; }

  Vec2 getContentOffset() const;
  // Offsets outside [minimum, maximum] are brought inside. Animated moves
  // take kAnimationDuration with an ease-out and report every frame.
  void setContentOffset(const Vec2& offset, bool animated = false);
  void setContentOffsetInDuration(const Vec2& offset, float seconds);
  Vec2 getMinContainerOffset() const;
  Vec2 getMaxContainerOffset() const;

  bool isDragging() const { return motion_ == Motion::Dragging; }
  // Dragged, gliding, springing back or animating.
  bool isMoving() const { return motion_ != Motion::Idle; }

  // Whether `worldPoint` lies inside the window (and so shows content).
  bool isPointInView(const Vec2& worldPoint) const;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

  void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
  const char* getKind() const override { return "ScrollView"; }

  static constexpr float kAnimationDuration = 0.15f;
  static constexpr float kBounceDuration = 0.2f;
  // How far a finger travels before a touch becomes a drag (points).
  static constexpr float kDragThreshold = 8.0f;

 protected:
  // After every move of the content; the table view places its cells here.
  virtual void didScroll();
  // A touch that was lifted without dragging, in this node's coordinates.
  virtual void onTap(const Vec2& /*location*/) {}
  // A touch began on the view, and when it stops being a possible tap.
  virtual void onPress(const Vec2& /*location*/) {}
  virtual void onPressEnded() {}

  // Moves the container without clamping (drags and bounces go past the ends).
  void moveContainerTo(const Vec2& position);

 private:
  enum class Motion { Idle, Dragging, Gliding, Animating };

  Vec2 clampOffset(const Vec2& offset) const;
  Vec2 allowedDelta(const Vec2& delta) const;
  bool isOutOfBounds() const;
  void step(float dt);
  void glide(float dt);
  void startMotion(Motion motion);
  void stopMotion();
  void animateTo(const Vec2& offset, float seconds);
  void settle();

  Node* container_ = nullptr;  // a child, owned by the tree
  Direction direction_ = Direction::Both;
  bool bounceable_ = true;
  bool clipping_ = true;
  ScrollViewDelegate* delegate_ = nullptr;

  Motion motion_ = Motion::Idle;
  bool touchActive_ = false;
  bool pressed_ = false;
  Vec2 touchStart_;
  Vec2 movedThisFrame_;
  Vec2 velocity_;  // points per second
  Vec2 animationFrom_;
  Vec2 animationTo_;
  float animationTime_ = 0;
  float animationDuration_ = 0;
};

}  // namespace engine
