#pragma once
// The host of a carousel: a full-screen modal layer with the menu
// background that swallows every touch, so that nothing below reacts while a
// gallery is open, and holds at most one carousel. Main thread. The host
// owns its children (background, carousel, close button, titles, notices);
// its gallery holder (view/GalleryHolder.h) keeps it while it is shown.

#include <functional>
#include <typeinfo>

#include "engine/render/LayerColor.h"
#include "view/Dismissable.h"
#include "view/Gallery.h"

namespace ebrin {

// What every GalleryLayer<T> does.
class GalleryLayerBase : public engine::LayerColor, public Dismissable {
 public:
  static constexpr int kBackgroundTag = 34544298;
  static constexpr int kGalleryTag = 39834298;

  using engine::LayerColor::init;
  bool init() override;

  // Claims every touch that the children above it did not take.
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  bool hasGallery() const { return getChildByTag(kGalleryTag) != nullptr; }

  // What Escape (or Back) does: the holder closes the gallery, as its close button does.
  void setOnDismiss(std::function<void()> handler) { onDismiss = std::move(handler); }
  bool dismiss() override;

  const char* getKind() const override { return "GalleryLayer"; }

 protected:
  // Puts the carousel at the centre; a second one throws Exception
  // "Gallery is already inserted" and the first stays.
  void insertGallery(GalleryBase* gallery);

 private:
  std::function<void()> onDismiss;
};

template <class T>
class GalleryLayer : public GalleryLayerBase {
 public:
  static GalleryLayer* create() { return engine::createAutoreleased<GalleryLayer>(); }

  void setGallery(Gallery<T>* gallery) { insertGallery(gallery); }
  // The inserted carousel; std::bad_cast when there is none.
  Gallery<T>* getGallery() const {
    auto* gallery = dynamic_cast<Gallery<T>*>(getChildByTag(kGalleryTag));
    if (gallery == nullptr) {
      throw std::bad_cast();
    }
    return gallery;
  }
};

}  // namespace ebrin
