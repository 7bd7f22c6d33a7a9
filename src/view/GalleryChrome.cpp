/*
 * Adds the pieces around a gallery's carousel to a host node, as children placed from the host's
 * content size. Positions are worked out once, during the call, so the host must have its final
 * size beforehand.
 */
#include "view/GalleryChrome.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "view/ScreenScale.h"
#include "view/TapButton.h"

namespace ebrin {

namespace {

engine::Vec2 centreOf(const engine::Node* host) {
  const engine::Size& size = host->getContentSize();
  return engine::Vec2(size.width / 2, size.height / 2);
}

}  // namespace

TapButton* addCloseButton(engine::Node* host, std::function<void()> onClose) {
  Babel* babel = Babel::getInstance();
  TapButton* button =
      TapButton::create(babel->find("common_ui/button_close.webp"), babel->find("common_ui/button_close_on.webp"));
  // Nothing has been added to the host at this point, and onClose is dropped; callers that use the
  // result must expect none.
  if (button == nullptr) {
    return nullptr;
  }
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Size buttonSize = button->getContentSize();
  // The smaller ratio keeps the button within both limits without distorting it: on a 1600 by 900
  // screen, a 200 by 150 picture gives min(100 / 200, 112.5 / 150) = 0.5.
  const float scale =
      std::min(visible.width * 0.0625f / buttonSize.width, visible.height * 0.125f / buttonSize.height);
  button->setScale(scale);
  button->setOnTapHandler([onClose = std::move(onClose)](engine::Touch*, engine::Node*) { onClose(); });
  const engine::Size& size = host->getContentSize();
  // One scaled button size back from the corner for the button itself and half a one for the gap:
  // 100 wide on a host of 1600, it is placed at x = 1450.
  button->setPosition(engine::Vec2(size.width - 1.5f * buttonSize.width * scale,
                                   size.height - 1.5f * buttonSize.height * scale));
  host->addChild(button);
  return button;
}

engine::Label* addLoadingLabel(engine::Node* host) {
  engine::Label* label = engine::Label::createWithSystemFont("Now loading...", "softhand", 36, engine::Size(),
                                                             engine::TextHAlignment::Center,
                                                             engine::TextVAlignment::Center);
  label->enableStroke(engine::Color3B::black(), 4);
  label->setPosition(centreOf(host));
  host->addChild(label);
  return label;
}

void addErrorNotice(engine::Node* host) {
  Babel* babel = Babel::getInstance();
  const float scale = screenScale();
  // The description is drawn for the notice's card, which makes it readable
  // over the dark gallery background.
  for (const char* picture : {"common_ui/notice_base.webp", "ui/notice_desc_errorconnect.webp"}) {
    // Each picture is handled by itself: if one cannot be loaded, the other is still shown.
    if (engine::Sprite* sprite = engine::Sprite::create(babel->find(picture))) {
      sprite->setScale(scale);
      sprite->setPosition(centreOf(host));
      host->addChild(sprite);
    }
  }
}

}  // namespace ebrin
