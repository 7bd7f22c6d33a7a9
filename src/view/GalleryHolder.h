#pragma once
// Opening and closing one gallery: the host layer over the screen, the
// loading label, the entries (from a store in memory or from the API
// server), one carousel item per entry, the adapter's decorations, and the
// news to the reading scene when it closes. Main thread.
//
// The holder is owned through counted handles (common/Handler.h): the
// reading scene keeps one for as long as it wants the loaded entries, and
// every asynchronous step (a load in flight, an icon download, a timeline
// item's tap handler) keeps one, so the holder outlives whatever still
// refers to it. The holder keeps its host while the gallery is shown.

#include <memory>
#include <utility>
#include <vector>

#include "common/Either.h"
#include "common/Handler.h"
#include "common/ObjPtr.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "view/Gallery.h"
#include "view/GalleryAdapter.h"
#include "view/GalleryChrome.h"
#include "view/GalleryItem.h"
#include "view/GalleryLayer.h"

namespace ebrin {

template <class T>
class GalleryHolder : public HandlerBody<GalleryHolder<T>, false> {
 public:
  using Handle = Handler<GalleryHolder>;
  using Entries = typename GalleryAdapterTypes<T>::Entries;

  // A closed holder with no entries, its adapter bound to `delegate` (the
  // reading scene, seen through the gallery's interface).
  template <class Delegate>
  static Handle create(Delegate delegate) {
    return Handle::adopt(new GalleryHolder(std::make_unique<GalleryAdapter<T>>(delegate)));
  }

  ~GalleryHolder() override { dismiss(); }

  // Opens the gallery on `parent`: the host with its close button, then the
  // carousel at once when the entries are loaded already, else a loading
  // label until the adapter delivers them. Nothing when it is open.
  void showGallery(engine::Node* parent, int zOrder) {
    if (host) {
      return;
    }
    GalleryLayer<T>* shown = GalleryLayer<T>::create();
    host = shown;
    parent->addChild(shown, zOrder);
    // Not a handle: the host is the holder's, so the button never outlives it.
    GalleryHolder* holder = this;
    addCloseButton(shown, [holder] { holder->close(); });
    shown->setOnDismiss([holder] { holder->close(); });
    if (!items.empty()) {
      insertGallery(shown);
      return;
    }
    ObjPtr<engine::Label> loading = addLoadingLabel(shown);
    ObjPtr<GalleryLayer<T>> opened = shown;
    Handle keep = self();
    adapter->loadContent(self(), [keep, loading, opened](const Entries& entries) {
      GalleryHolder* holder = keep.get();
      // Closed (and maybe opened again) meanwhile: that host and its label are gone.
      if (holder->host != opened) {
        engine::log("GalleryHolder::showGallery: the gallery closed before its entries arrived");
        return;
      }
      loading->removeFromParent();
      if (entries.isLeft()) {
        engine::log("%s", entries.error().c_str());
        addErrorNotice(opened.get());
      } else if (entries.answer().empty()) {
        addErrorNotice(opened.get());
      } else {
        holder->items = entries.answer();
        holder->insertGallery(opened.get());
      }
    });
  }

  // Builds the carousel of the entries into `shown`.
  void insertGallery(GalleryLayer<T>* shown) {
    Gallery<T>* gallery = Gallery<T>::create();
    for (const T& entry : items) {
      engine::Sprite* picture = engine::Sprite::create();
      GalleryItem<T>* item = GalleryItem<T>::create(entry, picture);
      gallery->addChild(item);
      adapter->updateItem(self(), item, picture);
    }
    shown->setGallery(gallery);
    adapter->update(self(), shown);
    GalleryHolder* holder = this;
    gallery->setOnTopItemHandler([holder, shown](engine::Node* node) {
      holder->adapter->onTopItemChanged(holder->self(), &dynamic_cast<GalleryItem<T>&>(*node), shown);
    });
    // The carousel laid itself out on entering the stage, before anyone
    // listened: the front item is reported now, so that what the adapter
    // shows for it is there from the start.
    if (engine::Node* front = gallery->getTopItem()) {
      adapter->onTopItemChanged(self(), &dynamic_cast<GalleryItem<T>&>(*front), shown);
    }
  }

  // Takes the host off the screen and tells the reading scene.
  void close() {
    if (!host) {
      return;
    }
    // The host's children may hold the last handles to this holder.
    Handle keep = self();
    dismiss();
    adapter->notifyClosed();
  }

  // Takes the host off the screen without telling anyone (for an owner that
  // is going away). Its children go at once, so that nothing in them (a tap
  // handler holding a handle to this holder) keeps the holder alive.
  void dismiss() {
    if (!host) {
      return;
    }
    ObjPtr<GalleryLayer<T>> shown = std::move(host);
    shown->removeFromParent();
    shown->removeAllChildren();
  }

  bool isOpen() const { return bool(host); }
  // The host while the gallery is shown, else none.
  GalleryLayer<T>* getHost() const { return host.get(); }
  // Whether `item` is in the carousel now shown (an item of a closed gallery is not).
  bool shows(const engine::Node* item) const {
    return host && item != nullptr && item->getParent() != nullptr &&
           item->getParent() == host->getChildByTag(GalleryLayerBase::kGalleryTag);
  }
  const std::vector<T>& getItems() const { return items; }
  GalleryAdapter<T>& getAdapter() const { return *adapter; }

 private:
  explicit GalleryHolder(std::unique_ptr<GalleryAdapter<T>> adapter) : adapter(std::move(adapter)) {}

  // A handle for the adapter: the holder lives as long as what it starts.
  Handle self() { return Handle::__internal__fromRawPointerWithoutCheck(this); }

  std::unique_ptr<GalleryAdapter<T>> adapter;
  ObjPtr<GalleryLayer<T>> host;
  std::vector<T> items;
};

}  // namespace ebrin
