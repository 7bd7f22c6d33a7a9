#pragma once
// One item of a carousel (view/Gallery.h): a value of the item type T (an
// album picture, a timeline point, a lineup entry), a main picture and any
// decorations around it, and tap detection that tells a tap from a drag.
// Main thread. The item owns its value and its tap handler; its carousel
// owns the item.
//
// The item is a point: it has no size, its pictures are centred on its
// origin, and the carousel scales it about that point. It does not swallow
// touches, so the carousel behind it scrolls with the same finger.

#include <functional>
#include <new>

#include "engine/core/Layer.h"

namespace engine {
class Sprite;
}

namespace ebrin {

// What every GalleryItem<T> does; only the value type differs.
class GalleryItemBase : public engine::Layer {
 public:
  using TapHandler = std::function<void(engine::Touch*, engine::Node*)>;

  // The tag of the main picture.
  static constexpr int kPictureTag = 8472390;
  // A touch that travels this far in all is a drag, not a tap.
  static constexpr float kDragTravel = 10;

  using engine::Layer::init;
  // Centres `picture` on the item as its main picture; true.
  bool init(engine::Sprite* picture);

  engine::Sprite* getPicture() const { return picture; }

  // Adds `node` around the centre at `angle` degrees (anticlockwise from
  // the x axis), at a distance that grows with the node's size.
  GalleryItemBase* addSatellite(engine::Node* node, float angle);

  // Run on a tap with the touch and the child it landed on.
  void setOnTapHandler(TapHandler handler);
  void removeOnTapHandler();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  const char* getKind() const override { return "GalleryItem"; }

 protected:
  // Run after the tap handler.
  virtual void onTap() {}

 private:
  // The first child under the touch, in child order, or none.
  engine::Node* childAt(const engine::Touch* touch) const;

  engine::Sprite* picture = nullptr;  // child
  TapHandler onTapHandler;
  float moved = 0;  // path length of the current touch, in points
};

template <class T>
class GalleryItem : public GalleryItemBase {
 public:
  // An item holding a copy of `value`, with `picture` as its main picture.
  static GalleryItem* create(const T& value, engine::Sprite* picture) {
    auto* made = new (std::nothrow) GalleryItem(value);
    if (made == nullptr) {
      return nullptr;
    }
    if (!made->init(picture)) {
      delete made;
      return nullptr;
    }
    made->autorelease();
    return made;
  }

  GalleryItem* addSatellite(engine::Node* node, float angle) {
    GalleryItemBase::addSatellite(node, angle);
    return this;
  }

  // The entry this item shows.
  T item;

 private:
  explicit GalleryItem(const T& value) : item(value) {}
};

}  // namespace ebrin
