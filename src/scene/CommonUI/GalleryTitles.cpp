#include "scene/CommonUI/GalleryTitles.h"

#include <algorithm>

#include "engine/render/Label.h"

namespace ebrin {

float addTitleLines(engine::Node* host, const std::vector<std::string>& lines) {
  std::vector<engine::Label*> labels;
  float tallest = 0;
  for (const std::string& line : lines) {
    engine::Label* label = engine::Label::createWithSystemFont(line, "Arial", 64);
    tallest = std::max(tallest, label->getContentSize().height);
    labels.push_back(label);
  }
  const engine::Size& size = host->getContentSize();
  const float scale = tallest > 0 ? (size.height / 12) / tallest : 1;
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
