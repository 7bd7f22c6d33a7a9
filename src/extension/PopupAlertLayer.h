#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "extension/AlertLayer.h"

class Button;

namespace ebrin {

// A ready-made notice: the notice picture with a text picture drawn over it,
// an OK button and, when asked for, a cancel button, each reporting to a
// handler. The opener sets the public fields before `show`; the handlers
// close the notice (usually with dismiss).
//
// The screen below is dimmed, as under the comment screens' notices: the
// buttons sit below the card, where over an undimmed screen they would read
// as part of whatever lies there (a name field, a switch's row).
//
// Until it is gone the notice swallows every touch, so the screen below it
// takes none; once it is being dismissed its buttons call nothing, so two
// quick taps run a handler once. Escape does what cancel does, or OK on a
// notice without cancel.
//
// Tags: -10000 the base layer, 10 the notice picture, -20000 the OK button.
// Main thread only; owned by the parent it is shown on.
class PopupAlertLayer : public AlertLayer {
 public:
  using Handler = std::function<void(engine::Ref* sender)>;

  static constexpr int kBaseLayerTag = -10000;
  static constexpr int kNoticeTag = 10;
  static constexpr int kSubmitButtonTag = -20000;
  // The dim's black, at this opacity of 255 (the comment screens' notices too).
  static constexpr uint8_t kDimOpacity = 200;

  static PopupAlertLayer* create();
  bool init() override;

  // The text picture (a localized path), drawn from the notice's bottom left.
  engine::Sprite* setImage(const std::string& path);
  // Adds the cancel button when hasCancelButton is set, then shows.
  void show(engine::Node* parent, bool animated) override;

  void submitButtonToched(engine::Ref* sender);
  void cancelButtonToched(engine::Ref* sender);
  using AlertLayer::dismiss;
  // As a tap on cancel, or on OK when there is no cancel.
  bool dismiss() override;
  void removeOnSubmit() { onSubmit = [](engine::Ref*) {}; }
  void removeOnCancel() { onCancel = [](engine::Ref*) {}; }

  engine::Sprite* getNotice() const { return notice; }
  Button* getSubmitButton() const { return submitButton; }
  Button* getCancelButton() const { return cancelButton; }

  const char* getKind() const override { return "PopupAlertLayer"; }

  Handler onSubmit = [](engine::Ref*) {};
  Handler onCancel = [](engine::Ref*) {};
  bool hasCancelButton = false;

 private:
  engine::Sprite* notice = nullptr;  // children
  Button* submitButton = nullptr;
  Button* cancelButton = nullptr;
};

// A notice of one text picture with only an OK button, shown with animation
// on `parent`. `onSubmit` receives the notice, to dismiss it.
PopupAlertLayer* showNotice(engine::Node* parent, const std::string& textPicture,
                            std::function<void(PopupAlertLayer* notice)> onSubmit);

}  // namespace ebrin
