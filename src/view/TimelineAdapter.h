#pragma once

#include <vector>

#include "scene/NovelScene/TimelineItem.h"

namespace ebrin {

// How the timeline gallery reaches the reading scene: the passed points, the
// news that the gallery has closed, and a restart of reading at a point.
class TimelineAdapter {
 public:
  virtual ~TimelineAdapter() = default;
  virtual std::vector<TimelineItem> getTimeLine() = 0;
  virtual void onTimelineClose() = 0;
  virtual void startAt(const TimelineItem& point) = 0;
};

}  // namespace ebrin
