#include "scene/CommonUI/TimelineGalleryAdapter.h"

#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "scene/CommonUI/GalleryTitles.h"
#include "scene/CommonUI/TimelineAlert.h"
#include "view/GalleryHolder.h"

namespace ebrin {

namespace {

// Above the carousel and the close button.
constexpr int kAlertZ = 1;

// The title texts are printf formats given no arguments: "%%" is a percent
// sign, and any other conversion is shown as written, since nothing is
// there to fill it.
std::string withoutArguments(const std::string& format) {
  std::string text;
  for (std::size_t i = 0; i < format.size(); ++i) {
    text += format[i];
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
    }
  }
  return text;
}

}  // namespace

void GalleryAdapter<TimelineItem>::loadContent(Handle, const Done& done) {
  loadFrom(delegate, &TimelineAdapter::getTimeLine, done);
}

void GalleryAdapter<TimelineItem>::update(Handle, GalleryLayer<TimelineItem>* host) {
  Babel* babel = Babel::getInstance();
  addTitleLines(host, {withoutArguments(babel->text("shop_chapters")), withoutArguments(babel->text("shop_endings"))});
}

void GalleryAdapter<TimelineItem>::updateItem(Handle handle, GalleryItem<TimelineItem>* item,
                                              engine::Sprite* picture) {
  TimelineAdapter* scene = delegate;
  const TimelineItem point = item->item;
  item->setOnTapHandler([scene, handle, point](engine::Touch*, engine::Node*) {
    GalleryLayer<TimelineItem>* host = handle->getHost();
    if (host == nullptr) {
      return;
    }
    if (TimelineAlert* alert = TimelineAlert::create(scene, point)) {
      host->addChild(alert, kAlertZ);
    }
  });

  Babel* babel = Babel::getInstance();
  bool first = true;
  for (const TimelineItem::Layer& layer : point.layers) {
    if (layer.type != TimelineItem::Layer::Type::Image) {
      continue;
    }
    if (first) {
      picture->setTexture(babel->find(layer.src));
      first = false;
    } else if (engine::Sprite* above = engine::Sprite::create(babel->find(layer.src))) {
      // Centred on the item like the main picture, over the pictures before it.
      above->setPosition(engine::Vec2(0, 0));
      item->addChild(above);
    }
  }
}

void GalleryAdapter<TimelineItem>::onTopItemChanged(Handle, GalleryItem<TimelineItem>*,
                                                    GalleryLayer<TimelineItem>*) {}

void GalleryAdapter<TimelineItem>::notifyClosed() {
  if (delegate != nullptr) {
    delegate->onTimelineClose();
  }
}

}  // namespace ebrin
