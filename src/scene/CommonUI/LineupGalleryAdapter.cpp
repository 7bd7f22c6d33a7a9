/*
 * Fills the lineup gallery and its footer from the API server. loadContent fetches and parses the
 * list, update writes the titles, updateItem downloads an item's icon, and onTopItemChanged
 * redraws the footer for the front title. update has to run before onTopItemChanged, because it
 * sets titleScale, which starts as NaN and sizes the whole footer. Star sprites are made on first
 * need and kept by the adapter, while the other footer nodes belong to the host and are found
 * again by tag.
 */
#include "scene/CommonUI/LineupGalleryAdapter.h"

#include <algorithm>

#include "common/Format.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "io/Babel.h"
#include "io/BuildSettings.h"
#include "io/Busho.h"
#include "io/Keychain.h"
#include "io/ProjectQuery.h"
#include "io/SettingsKeys.h"
#include "io/Zeredizor.h"
#include "scene/CommonUI/GalleryTitles.h"
#include "view/GalleryHolder.h"

namespace ebrin {

namespace {

constexpr float kBadgeAngle = 45;
constexpr int kStarsPerRow = 5;

// The order is relied on: makeStars loads five sprites of each picture in this order, and
// onTopItemChanged finds them by kind 0, 1 or 2.
const char* const kStarPictures[] = {"common_ui/footer_lu_rating_star_none.webp",
                                     "common_ui/footer_lu_rating_star_half.webp",
                                     "common_ui/footer_lu_rating_star_full.webp"};

// The badge picture of a badge state, or none.
const char* badgePicture(LineupItem::BadgeState badge) {
  switch (badge) {
    case LineupItem::New:
      return "common_ui/circle_center_lu_badge_new.webp";
    case LineupItem::Hot:
      return "common_ui/circle_center_lu_badge_hot.webp";
    // The state is cast from whatever number the server sent, so values outside the enum can
    // arrive here and get no badge.
    default:
      return nullptr;
  }
}

// The picture of downloaded bytes, or the reason there is none.
Either<std::string, engine::TexturePtr> pictureOf(const std::vector<char>& bytes, const std::string& name) {
  engine::DecodedImage decoded = engine::decodeImageBytes(bytes.data(), bytes.size());
  if (!decoded) {
    return left("not a picture (" + decoded.error + ")");
  }
  engine::TexturePtr texture = engine::Texture::create(std::move(decoded.surface), name);
  if (!texture) {
    return left(std::string("not a picture the renderer can take"));
  }
  return right(std::move(texture));
}

}  // namespace

GalleryAdapter<LineupItem>::~GalleryAdapter() = default;

std::string GalleryAdapter<LineupItem>::lineupUrl() {
  return BuildSettings::apiBaseUrl() + "/api/lineup.php" +
         projectQuery(Keychain::getKeyForIdentifier(keys::kSecretKey));
}

void GalleryAdapter<LineupItem>::loadContent(Handle, const Done& done) {
  // The callback captures done and nothing of the adapter, so it does not depend on the adapter
  // when the answer arrives. A failed request and a badly shaped answer both reach done as an
  // error text.
  Busho::getInstance()->shutsuzin(lineupUrl(), Busho::Method::Get,
                                  [done](Onsho<Json> result, Ashigaru<Json>*) {
                                    if (!result.succeeded()) {
                                      done(left(result.error()));
                                      return;
                                    }
                                    done(LineupItem::parseJSONs(result.value()));
                                  });
}

void GalleryAdapter<LineupItem>::update(Handle, GalleryLayer<LineupItem>* host) {
  Babel* babel = Babel::getInstance();
  // This is the gallery's child count at this moment, so items have to be in the gallery before
  // update runs to be included in the title.
  const std::size_t titles = host->getGallery()->getChildrenCount();
  titleScale = addTitleLines(host, {babel->text("lineup_message"), babel->text("lineup_items") + std::to_string(titles)});
}

void GalleryAdapter<LineupItem>::updateItem(Handle handle, GalleryItem<LineupItem>* item, engine::Sprite* picture) {
  // The download ends after this call has returned, so the callback holds the item and the sprite
  // through ObjPtr, and its own copy of the entry, instead of the raw parameters.
  const ObjPtr<GalleryItem<LineupItem>> shown = item;
  const ObjPtr<engine::Sprite> icon = picture;
  const LineupItem entry = item->item;
  Miyako::getInstance()->load(
      entry.icon,
      [handle, shown, icon, entry](Either<std::string, std::vector<char>> bytes) {
        if (bytes.isLeft()) {
          engine::log("On load \"%s\": %s", entry.icon.c_str(), bytes.error().c_str());
          return;
        }
        // Closed meanwhile: that carousel is gone, and nothing of it is touched.
        if (!handle->shows(shown.get())) {
          engine::log("GalleryAdapter<LineupItem>::updateItem: the gallery closed before the icon \"%s\" arrived",
                    entry.icon.c_str());
          return;
        }
        const auto texture = pictureOf(bytes.answer(), entry.icon);
        if (texture.isLeft()) {
          engine::log("On load \"%s\": %s", entry.icon.c_str(), texture.error().c_str());
          return;
        }
        const std::string store = entry.store;
        // The handler is stored on the item itself, so it captures just the address string;
        // capturing shown would tie the item to itself.
        shown->setOnTapHandler([store](engine::Touch*, engine::Node*) { Zeredizor::show(store); });
        icon->setTexture(texture.answer());
        if (const char* badge = badgePicture(entry.badge)) {
          // A badge that cannot be made is skipped, and the item keeps its icon and tap handler.
          if (engine::Sprite* sprite = engine::Sprite::create(Babel::getInstance()->find(badge))) {
            shown->addSatellite(sprite, kBadgeAngle);
          }
        }
        // The icon's size sets the item's scale.
        handle->getHost()->getGallery()->updatePosition();
      },
      1);
}

void GalleryAdapter<LineupItem>::makeStars() {
  Babel* babel = Babel::getInstance();
  float widest = 0;
  float tallest = 0;
  for (const char* path : kStarPictures) {
    const std::string file = babel->find(path);
    for (int i = 0; i < kStarsPerRow; ++i) {
      engine::Sprite* star = engine::Sprite::create(file);
      if (star == nullptr) {
        EBRIN_THROW("GalleryAdapter<LineupItem>::makeStars: cannot load %s", file.c_str());
      }
      star->setScale(titleScale);
      // The content size does not include the scale set above, so the largest sizes are multiplied
      // by titleScale after the loops.
      widest = std::max(widest, star->getContentSize().width);
      tallest = std::max(tallest, star->getContentSize().height);
      stars.emplace_back(star);
    }
  }
  // With titleScale 0.5 and a widest star of 60, a star takes 30 and the row 150.
  starWidth = titleScale * widest;
  starHeight = titleScale * tallest;
  starRowWidth = kStarsPerRow * starWidth;
}

void GalleryAdapter<LineupItem>::onTopItemChanged(Handle, GalleryItem<LineupItem>* item,
                                                  GalleryLayer<LineupItem>* host) {
  const LineupItem& entry = item->item;
  const float width = host->getContentSize().width;
  const float a = titleScale;

  // The first front title creates the label; later ones find it by its tag and change its text.
  // The row and the coming-soon picture below work the same way.
  auto* count = dynamic_cast<engine::Label*>(host->getChildByTag(kCountTag));
  const std::string countText = format("(%d)", entry.count);
  if (count == nullptr) {
    count = engine::Label::createWithSystemFont(countText, "Arial", 64);
    host->addChild(count, 0, kCountTag);
  } else {
    count->setString(countText);
  }
  const float countHeight = count->getContentSize().height;
  count->setScale(a);
  count->setPosition(engine::Vec2(width / 2, countHeight * a));

  engine::Node* row = host->getChildByTag(kStarsTag);
  if (row == nullptr) {
    row = engine::Layer::create();
    host->addChild(row, 0, kStarsTag);
  }
  engine::Node* soon = host->getChildByTag(kSoonTag);
  if (soon == nullptr) {
    soon = engine::Sprite::create(Babel::getInstance()->find("common_ui/footer_lu_soon.webp"));
    if (soon == nullptr) {
      EBRIN_THROW("GalleryAdapter<LineupItem>::onTopItemChanged: cannot load the coming-soon picture");
    }
    soon->setScale(2 * a);
    soon->setPosition(engine::Vec2(width / 2, countHeight * a));
    host->addChild(soon, 0, kSoonTag);
  }

  // Both footers exist from the first call on, and a title switches between them by visibility.
  // For a title not out yet the method stops here, leaving the previous stars in the hidden row
  // until the next rated title replaces them.
  soon->setVisible(entry.soon);
  row->setVisible(!entry.soon);
  count->setVisible(!entry.soon);
  if (entry.soon) {
    return;
  }

  if (stars.empty()) {
    makeStars();
  }
  // This detaches the stars without destroying them, since the stars vector still holds them.
  row->removeAllChildren();
  int halves = entry.star;
  float x = (width - starRowWidth) / 2;
  const float y = countHeight * a + starHeight + 20;
  for (int place = 0; place < kStarsPerRow; ++place) {
    // Each place uses up two halves. A rating of 7 gives 7, 5, 3, 1, -1: three full stars, a half
    // and an empty one, at indices 10, 11, 12, 8 and 4. Ratings above 10 show five full stars and
    // negative ones five empty stars, so the value needs no clamping.
    const int kind = halves > 1 ? 2 : halves == 1 ? 1 : 0;
    engine::Sprite* star = stars[static_cast<std::size_t>(kind * kStarsPerRow + place)].get();
    // A star of an earlier host (a gallery opened again) leaves it first.
    star->removeFromParent();
    const float starScaledWidth = star->getContentSize().width * a;
    star->setPosition(engine::Vec2(x + starScaledWidth / 2, y));
    x += starScaledWidth;
    row->addChild(star);
    halves -= 2;
  }
}

void GalleryAdapter<LineupItem>::notifyClosed() {
  if (delegate != nullptr) {
    delegate->onLineupClose();
  }
}

}  // namespace ebrin
