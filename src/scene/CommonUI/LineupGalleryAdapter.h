#pragma once
// The lineup gallery: the maker's other titles from the API server
// ("/api/lineup.php"). Icons are downloaded one by one; a downloaded icon
// opens its store page when tapped. Under the carousel, the front title's
// rating (five stars in half-star steps) and count, or the "coming soon"
// picture. Main thread; owned by its gallery holder.
//
// Nodes on the host by tag: the count label, the star row's container and
// the coming-soon picture (made for the first front title, then reused).

#include <limits>

#include "common/ObjPtr.h"
#include "scene/CommonUI/LineupItem.h"
#include "view/GalleryAdapter.h"
#include "view/LineupAdapter.h"

namespace ebrin {

template <>
class GalleryAdapter<LineupItem> : public GalleryAdapterTypes<LineupItem> {
 public:
  static constexpr int kCountTag = 234345248;
  static constexpr int kStarsTag = 753539776;
  static constexpr int kSoonTag = 353437664;

  explicit GalleryAdapter(LineupAdapter* delegate) : delegate(delegate) {}
  ~GalleryAdapter();

  // The lineup from the API server; the error text when the request or the
  // answer fails.
  void loadContent(Handle handle, const Done& done);
  // The "lineup_message" and "lineup_items" titles; their scale is the
  // footer's too.
  void update(Handle handle, GalleryLayer<LineupItem>* host);
  // Downloads the icon; until it has arrived (or when it cannot) the item
  // shows nothing and a tap does nothing.
  void updateItem(Handle handle, GalleryItem<LineupItem>* item, engine::Sprite* picture);
  // The front title's rating and count, or "coming soon".
  void onTopItemChanged(Handle handle, GalleryItem<LineupItem>* item, GalleryLayer<LineupItem>* host);
  void notifyClosed();

  // The GET address of the lineup.
  static std::string lineupUrl();

 private:
  void makeStars();

  LineupAdapter* delegate;  // the reading scene; not owned
  float titleScale = std::numeric_limits<float>::quiet_NaN();
  // Empty stars 0 to 4, half stars 5 to 9, full stars 10 to 14.
  std::vector<ObjPtr<engine::Sprite>> stars;
  float starRowWidth = 0;
  float starWidth = 0;
  float starHeight = 0;
};

}  // namespace ebrin
