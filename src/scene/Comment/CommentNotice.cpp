/*
 * Builds a modal picture notice with an OK button and, for a question, a cancel button, and shuts
 * it when either is chosen. The factories pass their arguments to init, which lays out the
 * pictures from the top down and wires each button through one shared helper. A tap and a
 * dismissal both end in the button's callback, which closes the notice before it calls the
 * handler.
 */
#include "scene/Comment/CommentNotice.h"

#include <algorithm>

#include "common/ObjPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "extension/PopupAlertLayer.h"
#include "view/LocalizedPicture.h"

namespace ebrin {

namespace {

constexpr const char* kBase = "common_ui/notice_base.webp";
constexpr const char* kOk = "common_ui/notice_button_upper.webp";
constexpr const char* kOkPressed = "common_ui/notice_button_upper_on.webp";
constexpr const char* kOkCaption = "common_ui/notice_button_upper_ok.webp";
constexpr const char* kCancel = "common_ui/notice_button_lower.webp";
constexpr const char* kCancelPressed = "common_ui/notice_button_lower_on.webp";
constexpr const char* kCancelCaption = "common_ui/notice_button_lower_cancel.webp";

}  // namespace

CommentNotice* CommentNotice::create(const std::string& description, Handler onOk) {
  return engine::createAutoreleased<CommentNotice>(description, false, std::move(onOk), nullptr);
}

CommentNotice* CommentNotice::createQuestion(const std::string& description, Handler onOk, Handler onCancel) {
  return engine::createAutoreleased<CommentNotice>(description, true, std::move(onOk), std::move(onCancel));
}

// Without a running scene the notice is returned unattached, and when create gives null nothing is
// added.
CommentNotice* CommentNotice::tell(const std::string& description) {
  CommentNotice* notice = create(description);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (notice != nullptr && scene != nullptr) {
    scene->addChild(notice, kZOrder);
  }
  return notice;
}

bool CommentNotice::init(const std::string& description, bool question, Handler onOk, Handler onCancel) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  if (!engine::LayerColor::init(engine::Color4B(0, 0, 0, PopupAlertLayer::kDimOpacity), visible.width, visible.height)) {
    return false;
  }
  // At 1136 x 640 the scale is 1; at 960 x 640 the width decides, 960 / 1136 = 0.845.
  description_ = description;
  // The notice picture is as wide as the design screen: on a screen narrower
  // than 16:9, scaled by the height it would run off both sides.
  scale_ = std::min(visible.height / 640, visible.width / 1136);
  const engine::Vec2 centre(visible.width / 2, 5 * visible.height / 6);
  float descriptionHeight = 0;
  for (const std::string& path : {std::string(kBase), description}) {
    engine::Sprite* picture = localizedSprite(path);
    if (picture == nullptr) {
      return false;
    }
    picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    picture->setScale(scale_);
    picture->setPosition(centre);
    addChild(picture, 0);
    // Overwritten on each pass, so it ends as the height of the description, which comes second in
    // the list.
    descriptionHeight = picture->getContentSize().height;
  }

  engine::Menu* menu = engine::Menu::create();
  // With the menu at the origin, a button's position inside it means the same point as its
  // caption's position in the notice.
  menu->setPosition(engine::Vec2(0, 0));
  addChild(menu, 0);
  // Placed from the OK picture's height, before the button exists.
  engine::Sprite* probe = localizedSprite(kOk);
  if (probe == nullptr) {
    return false;
  }
  const float okHeight = probe->getContentSize().height;
  // With scale 1, a centre at 533, an OK picture 80 high and a description 100 high, OK sits at
  // 533 - 40 - 100 - 10 = 383 and cancel at 383 - 80 - 10 = 293.
  const float okY = centre.y - 0.5f * scale_ * okHeight - scale_ * descriptionHeight - 10 * scale_;
  ok_ = button(kOk, kOkPressed, kOkCaption, engine::Vec2(centre.x, okY), std::move(onOk));
  if (ok_ == nullptr) {
    return false;
  }
  menu->addChild(ok_);
  if (question) {
    cancel_ = button(kCancel, kCancelPressed, kCancelCaption,
                     engine::Vec2(centre.x, okY - scale_ * okHeight - 10 * scale_), std::move(onCancel));
    if (cancel_ == nullptr) {
      return false;
    }
    menu->addChild(cancel_);
  }

  setTouchEnabled(true);
  setSwallowsTouches(true);
  return true;
}

engine::MenuItemImage* CommentNotice::button(const char* normal, const char* pressed, const char* caption,
                                             const engine::Vec2& at, Handler handler) {
  engine::MenuItemImage* item = localizedMenuItem(normal, pressed, [this, handler](engine::Ref*) {
    // Closing may free this notice; the handler runs after.
    ObjPtr<CommentNotice> keep(this);
    close();
    if (handler) handler();
  });
  engine::Sprite* label = localizedSprite(caption);
  if (item == nullptr || label == nullptr) {
    return nullptr;
  }
  item->setScale(scale_);
  item->setPosition(at);
  label->setScale(scale_);
  label->setPosition(at);
  // The caption is a child of the notice and not of the button, so it needs its own scale and
  // position; z 1 draws it over the menu at z 0.
  addChild(label, 1);
  return item;
}

void CommentNotice::close() { removeFromParent(); }

bool CommentNotice::dismiss() {
  // Activating the button takes the same path as a tap, so the notice closes and the handler runs.
  // False means there was no button to activate.
  engine::MenuItemImage* button = cancel_ != nullptr ? cancel_ : ok_;
  if (button == nullptr) {
    return false;
  }
  button->activate();
  return true;
}

bool CommentNotice::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

}  // namespace ebrin
