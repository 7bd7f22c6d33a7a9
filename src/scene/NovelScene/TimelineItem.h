#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace ebrin {

// One timeline point: a marked place of the story (a chapter start, a choice,
// a share moment) from which reading can restart. As parsed from the
// collection document it has no saved state; as listed for the gallery it
// carries the time it was last passed.
struct TimelineItem {
  enum class Kind { Share = 0, Chapter = 1, Select = 2 };

  // One drawable of the point in the timeline gallery.
  struct Layer {
    enum class Type { Image = 0, Text = 1 };
    Type type = Type::Image;
    // Image: a package path of a picture.
    std::string src;

    friend bool operator==(const Layer& a, const Layer& b) { return a.type == b.type && a.src == b.src; }
  };

  int scenarioId = 0;
  int wordId = 0;
  std::vector<Layer> layers;
  // When the point was last passed (listed points); when the collection
  // document was read (parsed points).
  std::chrono::system_clock::time_point unlockedAt;
  bool hasState = false;
  Kind kind = Kind::Chapter;
};

}  // namespace ebrin
