#include "scene/CommonUI/GalleryTitles.h"

#include <algorithm>

#include "engine/render/Label.h"

namespace ebrin {

namespace {

// The share of the host's width a centred line may take: it stays clear of
// the close button in the top-right corner.
constexpr float kWidestShare = 0.8f;

}  // namespace

float addTitleLines(engine::Node* host, const std::vector<std::string>& lines) {
  std::vector<engine::Label*> labels;
  float tallest = 0;
  float widest = 0;
  for (const std::string& line : lines) {
    engine::Label* label = engine::Label::createWithSystemFont(line, "Arial", 64);
    tallest = std::max(tallest, label->getContentSize().height);
    widest = std::max(widest, label->getContentSize().width);
    labels.push_back(label);
  }
  const engine::Size& size = host->getContentSize();
  float scale = tallest > 0 ? (size.height / 12) / tallest : 1;
  // A long line on a narrow screen would run under the close button.
  if (widest * scale > size.width * kWidestShare) {
    scale = size.width * kWidestShare / widest;
  }
  float top = size.height - 30;
  for (engine::Label* label : labels) {
    const float height = label->getContentSize().height;
    label->setScale(scale);
    label->setPosition(engine::Vec2(size.width / 2, top - scale * height / 2));
    top -= scale * height;
    host->addChild(label);
  }
  return scale;
}

}  // namespace ebrin
