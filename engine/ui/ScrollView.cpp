/*
 * Moves a container node behind a fixed window in answer to drags, then lets it glide, spring back
 * or animate. The container's position is itself the content offset: moveContainerTo writes it and
 * reports through didScroll, and clampOffset defines what counts as inside. Touch handlers add up
 * the finger's movement, while a scheduled callback, step, turns that into a release speed and
 * advances glides and animations according to motion_. A released drag becomes a glide, which
 * hands over to animateTo if it comes to rest past an end, and otherwise stops.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SdlRenderer.h"

namespace engine {
namespace {

const char* const kMotionKey = "ScrollView.motion";

// Glide: the speed falls to 95 % per 1/60 s; past an end it falls far faster,
// so an overshoot stops within a few frames and springs back.
constexpr float kFriction = 0.95f;
constexpr float kOvershootFriction = 0.6f;
constexpr float kStopSpeed = 15.0f;           // points per second
constexpr float kMaxSpeed = 6000.0f;          // points per second
constexpr float kOvershootResistance = 0.5f;  // a drag past an end moves the content half as far

// With a 200 point window and 100 point content the minimum is 100 and the maximum 0; the outer
// max makes the result 100 whatever the value. std::clamp would not do here, since it requires min
// <= max.
float clampAxis(float value, float min, float max) {
  // Short content: the minimum is above the maximum and wins (top-aligned).
  return std::max(min, std::min(max, value));
}

float easeOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t); }

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
  return createAutoreleased<ScrollView>(viewSize, container);
}

bool ScrollView::init() { return init(Size(200, 200), nullptr); }

bool ScrollView::init(const Size& viewSize, Node* container) {
  if (!Layer::init()) return false;
  setContentSize(viewSize);
  setContainer(container != nullptr ? container : Node::create());
  setSwallowsTouches(true);
  setTouchEnabled(true);
  return true;
}

void ScrollView::setViewSize(const Size& size) {
  setContentSize(size);
  // Setting the current offset again clamps it to the range of the new window size; it also stops
  // a motion in progress.
  setContentOffset(getContentOffset());
}

void ScrollView::setContainer(Node* container) {
  if (container == nullptr || container == container_) return;
  if (container_ != nullptr) removeChild(container_, true);
  container_ = container;
  // The offset arithmetic takes the container's position as its bottom left corner, which holds
  // only while the anchor point counts and is (0, 0).
  container_->setIgnoreAnchorPointForPosition(false);
  container_->setAnchorPoint(Vec2(0, 0));
  addChild(container_);
  moveContainerTo(clampOffset(Vec2()));
}

void ScrollView::setContainerSize(const Size& size) { container_->setContentSize(size); }

const Size& ScrollView::getContainerSize() const { return container_->getContentSize(); }

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

// The scale counts because the range is in this view's coordinates: a 200 point window over 500
// point content gives -300, and at scale 2 it gives -800.
Vec2 ScrollView::getMinContainerOffset() const {
  const Size& view = getViewSize();
  const Size& content = getContainerSize();
  return Vec2(view.width - content.width * container_->getScaleX(),
              view.height - content.height * container_->getScaleY());
}

Vec2 ScrollView::getMaxContainerOffset() const { return Vec2(0, 0); }

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
  const Vec2 min = getMinContainerOffset();
  const Vec2 max = getMaxContainerOffset();
  return Vec2(clampAxis(offset.x, min.x, max.x), clampAxis(offset.y, min.y, max.y));
}

bool ScrollView::isOutOfBounds() const { return clampOffset(getContentOffset()) != getContentOffset(); }

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
  if (animated) {
    setContentOffsetInDuration(offset, kAnimationDuration);
    return;
  }
  stopMotion();
  moveContainerTo(clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
  // step divides by the duration, so zero or less has to become an immediate move.
  if (seconds <= 0) {
    setContentOffset(offset, false);
    return;
  }
  animateTo(clampOffset(offset), seconds);
}

void ScrollView::moveContainerTo(const Vec2& position) {
  // An unchanged position returns early, so didScroll and the delegate hear of real moves only.
  if (position == container_->getPosition()) return;
  container_->setPosition(position);
  didScroll();
}

void ScrollView::didScroll() {
  if (delegate_ != nullptr) delegate_->onScrolled(this);
}

bool ScrollView::isPointInView(const Vec2& worldPoint) const {
  const Vec2 local = convertToNodeSpace(worldPoint);
  return Rect(Vec2(), getViewSize()).containsPoint(local);
}

Vec2 ScrollView::allowedDelta(const Vec2& delta) const {
  switch (direction_) {
    case Direction::Horizontal:
      return Vec2(delta.x, 0);
    case Direction::Vertical:
      return Vec2(0, delta.y);
    case Direction::Both:
      return delta;
  }
  return delta;
}

// --- touches ---

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
  // One touch at a time: a second finger is refused until the first ends or is cancelled.
  if (touchActive_ || !isVisibleOnStage() || !isPointInView(touch->getLocation())) return false;
  touchActive_ = true;
  touchStart_ = touch->getLocation();
  movedThisFrame_ = Vec2();
  velocity_ = Vec2();
  // A touch on gliding content catches it; it does not count as a tap on a cell.
  const bool wasMoving = isMoving();
  stopMotion();
  if (!wasMoving) {
    pressed_ = true;
    onPress(convertToNodeSpace(touch->getLocation()));
  }
  return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
  if (!touchActive_) return;
  if (motion_ != Motion::Dragging) {
    // Below the threshold the touch may still be a tap. Once past it, the content moves by the
    // latest touch delta alone, so it does not jump by the distance already travelled.
    if (touch->getLocation().distance(touchStart_) < kDragThreshold) return;
    if (pressed_) {
      pressed_ = false;
      onPressEnded();
    }
    startMotion(Motion::Dragging);
  }
  const Vec2 delta = allowedDelta(convertToNodeSpace(touch->getLocation()) -
                                  convertToNodeSpace(touch->getPreviousLocation()));
  movedThisFrame_ += delta;
  Vec2 next = getContentOffset() + delta;
  const Vec2 inside = clampOffset(next);
  if (!bounceable_) {
    next = inside;
  } else {
    // Past an end the content follows the finger at reduced speed.
    const Vec2 before = getContentOffset();
    const Vec2 beforeInside = clampOffset(before);
    // Resistance applies once the content was already past the end before this move, so the move
    // that crosses the end counts in full. From 10 points past the maximum of 0, a further 6 leads
    // to 13, not 16.
    if (next.x != inside.x && before.x != beforeInside.x) next.x = before.x + delta.x * kOvershootResistance;
    if (next.y != inside.y && before.y != beforeInside.y) next.y = before.y + delta.y * kOvershootResistance;
  }
  moveContainerTo(next);
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
  if (!touchActive_) return;
  touchActive_ = false;
  if (motion_ == Motion::Dragging) {
    startMotion(Motion::Gliding);
    return;
  }
  if (pressed_) {
    pressed_ = false;
    onPressEnded();
    onTap(convertToNodeSpace(touch->getLocation()));
  }
  // Needed when the touch caught content past an end and never became a drag: stopMotion left it
  // there in Idle. If onTap started a motion, settle leaves that one alone.
  settle();
}

void ScrollView::onTouchCancelled(Touch*, Event*) {
  if (!touchActive_) return;
  touchActive_ = false;
  if (pressed_) {
    pressed_ = false;
    onPressEnded();
  }
  velocity_ = Vec2();
  // With the speed zeroed, the next glide step ends at once and springs back if the content is
  // past an end. The settle call below covers a touch that was not dragging.
  if (motion_ == Motion::Dragging) startMotion(Motion::Gliding);
  settle();
}

// --- motion, one step per frame ---

void ScrollView::startMotion(Motion motion) {
  motion_ = motion;
  // The motions share one callback and step looks at motion_, so changing from one to another
  // needs no rescheduling. Dragging needs it too, to measure the finger's speed.
  if (!isScheduled(kMotionKey)) schedule([this](float dt) { step(dt); }, kMotionKey);
}

void ScrollView::stopMotion() {
  motion_ = Motion::Idle;
  if (isScheduled(kMotionKey)) unschedule(kMotionKey);
}

void ScrollView::animateTo(const Vec2& offset, float seconds) {
  animationFrom_ = getContentOffset();
  animationTo_ = offset;
  animationTime_ = 0;
  animationDuration_ = seconds;
  startMotion(Motion::Animating);
}

// Brings content that is past an end back inside.
void ScrollView::settle() {
  if (motion_ == Motion::Idle && isOutOfBounds()) {
    animateTo(clampOffset(getContentOffset()), kBounceDuration);
  }
}

void ScrollView::step(float dt) {
  // The drag case divides by dt; movement gathered so far stays in movedThisFrame_ for the next
  // step.
  if (dt <= 0) return;
  switch (motion_) {
    case Motion::Idle:
      stopMotion();
      return;
    case Motion::Dragging: {
      // The release speed is the finger's recent speed, smoothed over frames.
      const Vec2 instant = movedThisFrame_ / dt;
      // A steady 300 points per second reads as 210 after the first frame and 273 after the
      // second. A finger held still loses 70 % per frame, so releasing after a pause hardly
      // glides.
      velocity_ = instant * 0.7f + velocity_ * 0.3f;
      movedThisFrame_ = Vec2();
      return;
    }
    case Motion::Gliding:
      glide(dt);
      return;
    case Motion::Animating: {
      animationTime_ += dt;
      const float t = std::min(1.0f, animationTime_ / animationDuration_);
      if (t >= 1.0f) {
        // Stopping comes before the last move, so a motion started from didScroll or the delegate
        // is not cancelled here, and isMoving is already false for them.
        stopMotion();
        moveContainerTo(animationTo_);
        return;
      }
      moveContainerTo(animationFrom_ + (animationTo_ - animationFrom_) * easeOut(t));
      return;
    }
  }
}

void ScrollView::glide(float dt) {
  // Friction is defined per 1/60 s and raised to this power, so the slowdown does not depend on
  // the frame rate: a 1/30 s step gives 0.95 squared, about 0.90.
  const float frames = dt * 60.0f;
  velocity_.x = std::clamp(velocity_.x, -kMaxSpeed, kMaxSpeed);
  velocity_.y = std::clamp(velocity_.y, -kMaxSpeed, kMaxSpeed);
  Vec2 next = getContentOffset() + allowedDelta(velocity_ * dt);
  const Vec2 inside = clampOffset(next);
  if (!bounceable_) {
    if (inside.x != next.x) velocity_.x = 0;
    if (inside.y != next.y) velocity_.y = 0;
    next = inside;
  }
  moveContainerTo(next);

  // Without bouncing, next was replaced by inside above, so both flags are false and no spring
  // back follows.
  const bool outX = inside.x != next.x;
  const bool outY = inside.y != next.y;
  velocity_.x *= std::pow(outX ? kOvershootFriction : kFriction, frames);
  velocity_.y *= std::pow(outY ? kOvershootFriction : kFriction, frames);
  // Starting at 300 points per second, normal friction gets below the stop speed after 59 frames
  // at 60 per second, overshoot friction after 6.
  if (velocity_.length() >= kStopSpeed) return;

  velocity_ = Vec2();
  motion_ = Motion::Idle;
  if (outX || outY) {
    animateTo(inside, kBounceDuration);
  } else {
    stopMotion();
  }
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
  // With clipping off, the view hidden or no SdlRenderer to be had, drawing takes the plain layer
  // path.
  SdlRenderer* sdl = clipping_ && isVisible() ? SdlRenderer::from(renderer) : nullptr;
  if (sdl == nullptr) {
    Layer::visit(renderer, parentTransform);
    return;
  }
  const AffineTransform world = getNodeToParentTransform().concat(parentTransform);
  const Rect window = world.apply(Rect(Vec2(), getViewSize()));
  sdl->pushClip(window.origin.x, window.origin.y, window.size.width, window.size.height);
  // An empty clip skips the drawing, but the pop still has to match the push.
  if (!sdl->clippedOut()) Layer::visit(renderer, parentTransform);
  sdl->popClip();
}

}  // namespace engine
