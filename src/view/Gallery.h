#pragma once
// The carousel of the galleries: a ring of items that the reader drags
// sideways. The item nearest the centre is drawn largest and in front, the
// others shrink and fall behind with their distance, the ring wraps, and a
// flick glides on until the stepwise brake stops it with an item exactly in
// the centre. Main thread. The carousel owns its items (as children); its
// host layer owns it.
//
// Item i sits at x = i × dotsPerItem() − offset, wrapped into the ring,
// measured from the carousel's origin, which the host puts at the centre of
// the screen. Items are GalleryItem<T> (view/GalleryItem.h), each with its
// index as user object (an engine::Integer).

#include <functional>

#include "common/Exception.h"
#include "engine/core/Layer.h"
#include "view/GalleryItem.h"
#include "view/Intertia.h"

namespace ebrin {

// What every Gallery<T> does; only the item type it expects differs.
class GalleryBase : public engine::Layer {
 public:
  using TopItemHandler = std::function<void(engine::Node*)>;

  bool init() override;

  // Records the child's index (the number of children before it), then adds it.
  using engine::Layer::addChild;
  void addChild(engine::Node* child, int localZOrder, int tag) override;

  void onEnter() override;
  // Each drawn frame of a glide moves the ring before it is drawn.
  void visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform) override;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // The spacing of neighbouring items: up to five share the width, never
  // less than a third of the height each.
  float dotsPerItem() const;
  // Lays every item out for the current offset and reports a new front item.
  void updatePosition();
  // One frame of a glide (what a drawn frame does): the brake, the move, and
  // the snap onto an item once the speed is spent.
  void glide();

  // Called when the front item changes; does nothing until set.
  void setOnTopItemHandler(TopItemHandler handler);
  void removeOnTopItemHandler();

  // The item last reported in front (none before the first layout).
  engine::Node* getTopItem() const { return topItem; }
  float getOffset() const { return offset; }
  void setOffset(float value) { offset = value; }
  float getSpeed() const { return inertia.getSpeed(); }
  // Starts (or stops) a glide at `value` points per frame.
  void setSpeed(float value);
  bool isTouching() const { return touching; }

  // The zoom of an item x points from the centre: 0.9075 at the centre,
  // falling towards 0.495 far from it.
  static float zoomAt(float x);
  // Where a glide that ends at `offset` rests: the nearest multiple of the
  // spacing, halves away from zero.
  static float restingOffset(float offset, float spacing);

  const char* getKind() const override { return "Gallery"; }

 protected:
  // A child as this carousel's item type; std::bad_cast for anything else.
  virtual GalleryItemBase& itemOf(engine::Node* child) const = 0;

 private:
  // The index a child was given when it was added.
  static int indexOf(const engine::Node* child);

  bool touching = false;
  engine::Node* topItem = nullptr;  // a child; not owned
  float offset = 0;                 // how far the ring has been turned, in points
  float dragSum = 0;                // signed sum of the current touch's horizontal moves
  TopItemHandler onTopItemHandler;
  Intertia inertia;  // points per frame; a glide adds it to the offset
};

// The carousel of one item type: its children are GalleryItem<T>.
template <class T>
class Gallery : public GalleryBase {
 public:
  // Throws Exception "Failed to create gallery." when it cannot be made.
  static Gallery* create() {
    Gallery* gallery = engine::createAutoreleased<Gallery>();
    if (gallery == nullptr) {
      EBRIN_THROW("Failed to create gallery.");
    }
    return gallery;
  }

 protected:
  GalleryItemBase& itemOf(engine::Node* child) const override { return dynamic_cast<GalleryItem<T>&>(*child); }
};

}  // namespace ebrin
