#pragma once
// What differs between the galleries: one specialisation of
// GalleryAdapter<T> per item type (scene/CommonUI/), bound to the reading
// scene through that gallery's interface (view/AlbumAdapter.h,
// view/TimelineAdapter.h, view/LineupAdapter.h). Main thread; the gallery
// holder owns its adapter.
//
// Every specialisation offers the same operations, each given a handle to
// the holder first:
//   loadContent(handle, done)      obtains the entries and calls done exactly
//                                  once, now or later, with a right value
//                                  holding them or a left value holding an error;
//   update(handle, host)           decorates the host once the carousel is in it;
//   updateItem(handle, item, pic)  gives one item its main picture (pic, made
//                                  empty) and its tap handler;
//   onTopItemChanged(handle, item, host)  reacts to a new front item;
//   notifyClosed()                 tells the reading scene that the gallery closed.

#include <functional>
#include <string>
#include <vector>

#include "common/Either.h"
#include "common/Handler.h"

namespace engine {
class Sprite;
}

namespace ebrin {

template <class T>
class GalleryHolder;
template <class T>
class GalleryItem;
template <class T>
class GalleryLayer;

template <class T>
class GalleryAdapter;

// The types every specialisation's operations take.
template <class T>
struct GalleryAdapterTypes {
  using Handle = Handler<GalleryHolder<T>>;
  using Entries = Either<std::string, std::vector<T>>;
  using Done = std::function<void(const Entries&)>;

  // A load from the reading scene's list, at once; "Adapter is empty"
  // without a scene.
  template <class Delegate>
  static void loadFrom(Delegate* delegate, std::vector<T> (Delegate::*list)(), const Done& done) {
    if (delegate == nullptr) {
      done(left(std::string("Adapter is empty")));
      return;
    }
    done(right((delegate->*list)()));
  }
};

}  // namespace ebrin
