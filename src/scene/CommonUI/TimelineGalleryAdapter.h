#pragma once
// The timeline gallery: the timeline points the reader has passed, each
// drawn as its pictures stacked in a circle. Tapping one asks in a restart
// dialog (scene/CommonUI/TimelineAlert.h) whether to read again from there.
// Main thread; owned by its gallery holder. The points are read at once.

#include "scene/NovelScene/TimelineItem.h"
#include "view/GalleryAdapter.h"
#include "view/TimelineAdapter.h"

namespace ebrin {

template <>
class GalleryAdapter<TimelineItem> : public GalleryAdapterTypes<TimelineItem> {
 public:
  explicit GalleryAdapter(TimelineAdapter* delegate) : delegate(delegate) {}

  // The passed chapter and choice points, in the collection's order.
  void loadContent(Handle handle, const Done& done);
  // The "shop_chapters" and "shop_endings" titles.
  void update(Handle handle, GalleryLayer<TimelineItem>* host);
  // The point's first picture as the main one, the others stacked above it;
  // a tap opens the restart dialog.
  void updateItem(Handle handle, GalleryItem<TimelineItem>* item, engine::Sprite* picture);
  void onTopItemChanged(Handle handle, GalleryItem<TimelineItem>* item, GalleryLayer<TimelineItem>* host);
  void notifyClosed();

 private:
  TimelineAdapter* delegate;  // the reading scene; not owned
};

}  // namespace ebrin
