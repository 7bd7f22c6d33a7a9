#pragma once

#include <string>

#include "extension/Shareman.h"
#include "view/Button.h"

namespace ebrin {

// A ready-made share button: tapped, it hands its text to Shareman for its
// network. The pictures are the localized "common_ui/button_share_*.webp".
class ShareButton : public Button {
 public:
  using Button::init;
  bool init(SharemanType type, const std::string& text);
  SharemanType getType() const { return type_; }
  const std::string& getText() const { return text_; }

  const char* getKind() const override { return "ShareButton"; }

 private:
  SharemanType type_ = SharemanType::Twitter;
  std::string text_;
};

class FacebookButton : public ShareButton {
 public:
  static FacebookButton* create();
  static FacebookButton* create(const std::string& text);
  const char* getKind() const override { return "FacebookButton"; }
};

class TwitterButton : public ShareButton {
 public:
  static TwitterButton* create();
  static TwitterButton* create(const std::string& text);
  const char* getKind() const override { return "TwitterButton"; }
};

}  // namespace ebrin
