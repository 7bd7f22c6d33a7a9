/*
 * Builds share buttons whose network is fixed by the create function used. Each create passes its
 * network and text to init, which picks the pictures and installs the tap callback.
 */
#include "extension/ShareButtons.h"

#include "io/Babel.h"

namespace ebrin {

bool ShareButton::init(SharemanType type, const std::string& text) {
  type_ = type;
  text_ = text;
  // Any type but Facebook gets the Twitter pictures, the same split that Shareman::post makes.
  const char* normal = type == SharemanType::Facebook ? "common_ui/button_share_fb.webp"
                                                      : "common_ui/button_share_tw.webp";
  const char* pressed = type == SharemanType::Facebook ? "common_ui/button_share_fb_on.webp"
                                                       : "common_ui/button_share_tw_on.webp";
  Babel* babel = Babel::getInstance();
  // The callback holds its own copies of type and text, so it does not read the button's fields
  // when tapped.
  return initWithImage(babel->find(normal), babel->find(pressed),
                       [type, text](engine::Ref*) { Shareman::post(type, text); });
}

FacebookButton* FacebookButton::create() { return create(std::string()); }

FacebookButton* FacebookButton::create(const std::string& text) {
  return engine::createAutoreleased<FacebookButton>(SharemanType::Facebook, text);
}

TwitterButton* TwitterButton::create() { return create(std::string()); }

TwitterButton* TwitterButton::create(const std::string& text) {
  return engine::createAutoreleased<TwitterButton>(SharemanType::Twitter, text);
}

}  // namespace ebrin
