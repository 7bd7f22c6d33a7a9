#pragma once
// The album gallery: every picture of the album store, unlocked ones with
// their thumbnail, opening the full picture in the viewer when tapped
// (scene/AlbumImageScene/), locked ones with the common "locked" picture.
// Main thread; owned by its gallery holder. The entries are read at once.

#include "scene/NovelScene/AlbumItem.h"
#include "view/AlbumAdapter.h"
#include "view/GalleryAdapter.h"

namespace ebrin {

template <>
class GalleryAdapter<AlbumItem> : public GalleryAdapterTypes<AlbumItem> {
 public:
  explicit GalleryAdapter(AlbumAdapter* delegate) : delegate(delegate) {}

  // The album's pictures, or "Adapter is empty" without a delegate.
  void loadContent(Handle handle, const Done& done);
  // The "album_top" title.
  void update(Handle handle, GalleryLayer<AlbumItem>* host);
  // The thumbnail or the locked picture; unlocked pictures open the viewer.
  void updateItem(Handle handle, GalleryItem<AlbumItem>* item, engine::Sprite* picture);
  void onTopItemChanged(Handle handle, GalleryItem<AlbumItem>* item, GalleryLayer<AlbumItem>* host);
  void notifyClosed();

 private:
  AlbumAdapter* delegate;  // the reading scene; not owned
};

}  // namespace ebrin
