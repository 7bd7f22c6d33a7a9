#pragma once

#include <string>

namespace ebrin {

// One picture of the album: unlocked for good once reading reaches its line.
struct AlbumItem {
  AlbumItem(std::string thumbnail, std::string full, bool unlocked)
      : thumbnail(std::move(thumbnail)), full(std::move(full)), unlocked(unlocked) {}

  // Package paths, as the collection document names them.
  std::string thumbnail;
  std::string full;
  bool unlocked = false;

  friend bool operator==(const AlbumItem& a, const AlbumItem& b) {
    return a.thumbnail == b.thumbnail && a.full == b.full && a.unlocked == b.unlocked;
  }
};

}  // namespace ebrin
