/*
 * Feeds the album's entries to the gallery and turns each into a thumbnail that opens the full
 * picture, or into the locked picture.
 */
#include "scene/CommonUI/AlbumGalleryAdapter.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "io/Babel.h"
#include "scene/AlbumImageScene/AlbumImageScene.h"
#include "scene/CommonUI/GalleryTitles.h"
#include "view/GalleryHolder.h"

namespace ebrin {

void GalleryAdapter<AlbumItem>::loadContent(Handle, const Done& done) {
  loadFrom(delegate, &AlbumAdapter::getAlbumItems, done);
}

void GalleryAdapter<AlbumItem>::update(Handle, GalleryLayer<AlbumItem>* host) {
  host->getGallery();  // throws std::bad_cast before the carousel is in the host
  addTitleLines(host, {Babel::getInstance()->text("album_top")});
}

void GalleryAdapter<AlbumItem>::updateItem(Handle, GalleryItem<AlbumItem>* item, engine::Sprite* picture) {
  Babel* babel = Babel::getInstance();
  const AlbumItem& entry = item->item;
  // A locked entry returns before a tap handler is set, so tapping it opens nothing from here.
  if (!entry.unlocked) {
    picture->setTexture(babel->find("common_ui/circle_side_album_locked.webp"));
    return;
  }
  picture->setTexture(babel->find(entry.thumbnail));
  // Resolved now and captured by value, so the tap does not depend on the entry still existing.
  const std::string full = babel->find(entry.full);
  item->setOnTapHandler([full](engine::Touch*, engine::Node*) {
    // Over the reading scene and its open gallery; the viewer pops itself.
    if (engine::Scene* viewer = AlbumImageScene::scene(full)) {
      engine::Director::getInstance()->pushScene(viewer);
    } else {
      engine::logError("GalleryAdapter<AlbumItem>::updateItem: cannot show %s", full.c_str());
    }
  });
}

// Nothing to refresh: the title is set once in update and does not depend on the picture on top.
void GalleryAdapter<AlbumItem>::onTopItemChanged(Handle, GalleryItem<AlbumItem>*, GalleryLayer<AlbumItem>*) {}

// The delegate may be null, and then nobody is told.
void GalleryAdapter<AlbumItem>::notifyClosed() {
  if (delegate != nullptr) {
    delegate->onAlbumClose();
  }
}

}  // namespace ebrin
