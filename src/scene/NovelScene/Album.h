#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scene/NovelScene/AlbumItem.h"

namespace ebrin {

// The album pictures of the collection document ("xml/collection.xml": every
// <quelt_share scenario_id="…" word_id="…" thumbnail="…" full="…"/> at any
// depth; the first of equal ids wins) and which of them reading has
// unlocked. The flags persist under the settings key "album_gallery":
//
//   <unlocked s="1" w="4"/>
//   <unlocked s="2" w="7"/>
//
// in ascending (scenario id, word id) order. A missing or unparsable
// collection document gives an empty album. Main thread only.
class Album {
 public:
  // Created on first use: reads the collection document, then the flags.
  static Album* getInstance();
  static void destroyInstance();

  // Adds the pictures of the document at the localized `path`.
  void ParseXML(const std::string& path);

  // Unlocks the picture of the line, if it has one; then stores the flags.
  void unLock(int scenarioId, int wordId);
  // Stores the flags; nothing is written while no picture is unlocked.
  void save() const;
  void load();

  // Every picture, locked and unlocked, by scenario id, then word id.
  std::vector<AlbumItem> getAlbumItems() const;

 private:
  Album();

  static Album* instance_;

  std::map<std::pair<int, int>, AlbumItem> items_;
};

}  // namespace ebrin
