#pragma once

#include <vector>

#include "scene/NovelScene/AlbumItem.h"

namespace ebrin {

// How the album gallery reaches the reading scene: the pictures to show, and
// the news that the gallery has closed.
class AlbumAdapter {
 public:
  virtual ~AlbumAdapter() = default;
  virtual std::vector<AlbumItem> getAlbumItems() = 0;
  virtual void onAlbumClose() = 0;
};

}  // namespace ebrin
