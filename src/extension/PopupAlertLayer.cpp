/*
 * Builds a notice from pictures and routes taps and Escape to the opener's handlers. The card and
 * the OK button are made in init, while the cancel button waits for show, since the opener asks
 * for it through a field set after creation. Both buttons and Escape pass through the same two
 * guarded methods, which call a handler but do not close anything themselves. Closing is left to
 * the handler, and from then on the guard stops further calls.
 */
#include "extension/PopupAlertLayer.h"

#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "view/Button.h"
#include "view/ScreenScale.h"

namespace ebrin {

namespace {

engine::Sprite* picture(const std::string& path) {
  return engine::Sprite::create(Babel::getInstance()->find(path));
}

// A notice button of two pictures with its caption picture inside.
Button* noticeButton(const std::string& normal, const std::string& pressed, const std::string& caption,
                     const Button::Callback& callback) {
  // A path that cannot be resolved throws from find. A null button or caption is passed on as
  // null: init then fails, while show goes on without a cancel button.
  Babel* babel = Babel::getInstance();
  Button* button = Button::create(babel->find(normal), babel->find(pressed), callback);
  engine::Sprite* text = picture(caption);
  if (button == nullptr || text == nullptr) {
    return nullptr;
  }
  button->addChild(text, 1);
  button->setAnchorPoint(engine::Vec2(0, 0));
  button->setScale(screenScale());
  return button;
}

}  // namespace

PopupAlertLayer* PopupAlertLayer::create() { return engine::createAutoreleased<PopupAlertLayer>(); }

bool PopupAlertLayer::init() {
  if (!AlertLayer::init()) {
    return false;
  }
  // Set before show, because an animated show takes the opacity it finds as the goal of its fade.
  setOpacity(kDimOpacity);
  const engine::Size size = engine::Director::getInstance()->getWinSize();
  const float s = screenScale();

  engine::LayerColor* base = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), size.width, size.height);
  // show looks the base layer up by this tag to attach the cancel button.
  base->setTag(kBaseLayerTag);
  setBaseLayer(base);

  notice = picture("common_ui/notice_base.webp");
  if (notice == nullptr) {
    return false;
  }
  const float noticeHeight = notice->getContentSize().height;
  notice->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  notice->setPosition(engine::Vec2(size.width * 0.5f, size.height - s * noticeHeight));
  notice->setScale(s);
  notice->setTag(kNoticeTag);
  addChild(notice);

  submitButton = noticeButton("common_ui/notice_button_upper.webp", "common_ui/notice_button_upper_on.webp",
                              "common_ui/notice_button_upper_ok.webp",
                              [this](engine::Ref* sender) { submitButtonToched(sender); });
  if (submitButton == nullptr) {
    return false;
  }
  const float buttonHeight = submitButton->getContentSize().height;
  // With a height of 640, a scale of 1, a card 200 high and a button 50 high, the card's centre is
  // at y = 440 and the button at 640 - 200 - 100 = 340.
  submitButton->setPosition(
      engine::Vec2(size.width * 0.5f, size.height - s * noticeHeight - 2 * buttonHeight * s));
  submitButton->setTag(kSubmitButtonTag);
  addChild(submitButton, 10);

  blockTouches();
  return true;
}

engine::Sprite* PopupAlertLayer::setImage(const std::string& path) {
  engine::Sprite* text = engine::Sprite::create(path);
  if (text == nullptr) {
    return nullptr;
  }
  text->setAnchorPoint(engine::Vec2(0, 0));
  text->setPosition(engine::Vec2(0, 0));
  notice->addChild(text);
  return text;
}

void PopupAlertLayer::show(engine::Node* parent, bool animated) {
  // The null check keeps a repeated show from adding a second button. The button is added before
  // the base class's show so that it fades in with the rest.
  if (hasCancelButton && cancelButton == nullptr) {
    cancelButton = noticeButton("common_ui/notice_button_lower.webp", "common_ui/notice_button_lower_on.webp",
                                "common_ui/notice_button_lower_cancel.webp",
                                [this](engine::Ref* sender) { cancelButtonToched(sender); });
    if (cancelButton != nullptr) {
      const engine::Vec2& ok = submitButton->getPosition();
      cancelButton->setPosition(
          engine::Vec2(ok.x, ok.y - cancelButton->getContentSize().height - 10 * screenScale()));
      getChildByTag(kBaseLayerTag)->addChild(cancelButton, 11);
    }
  }
  AlertLayer::show(parent, animated);
}

void PopupAlertLayer::submitButtonToched(engine::Ref* sender) {
  if (!isDismissing() && onSubmit) {
    onSubmit(sender);
  }
}

void PopupAlertLayer::cancelButtonToched(engine::Ref* sender) {
  if (!isDismissing() && onCancel) {
    onCancel(sender);
  }
}

bool PopupAlertLayer::dismiss() {
  // Goes by the button that exists, not by hasCancelButton. The notice stays open if the handler
  // does not close it.
  if (cancelButton != nullptr) {
    cancelButtonToched(cancelButton);
  } else {
    submitButtonToched(submitButton);
  }
  return true;
}

PopupAlertLayer* showNotice(engine::Node* parent, const std::string& textPicture,
                            std::function<void(PopupAlertLayer* notice)> onSubmit) {
  PopupAlertLayer* notice = PopupAlertLayer::create();
  notice->setImage(Babel::getInstance()->find(textPicture));
  // The wrapper calls onSubmit without testing it, so the caller must pass a function that is not
  // empty.
  notice->onSubmit = [notice, onSubmit = std::move(onSubmit)](engine::Ref*) { onSubmit(notice); };
  notice->show(parent, true);
  return notice;
}

}  // namespace ebrin
