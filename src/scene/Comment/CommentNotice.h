#pragma once

#include <functional>
#include <string>

#include "engine/render/LayerColor.h"
#include "view/Dismissable.h"

namespace engine {
class MenuItemImage;
class Sprite;
}  // namespace engine

namespace ebrin {

// A notice of the comment screens (main thread only): the screen dimmed, the
// notice picture with its description picture on it, an OK button and, for a
// question, a cancel button below it. While it is up it takes every touch,
// so nothing below it reacts. A button closes the notice (removes it from
// its parent), then calls its handler; Escape does what cancel does, or OK
// on a notice without cancel. The parent it is added to owns it.
//
// Laid out for the visible size Vw x Vh and s = Vh / 640 (Vw / 1136 where
// that is smaller, on screens narrower than 16:9): both pictures
// centred at (Vw / 2, 5 Vh / 6), the buttons centred below them, each with
// its caption picture drawn over it.
class CommentNotice : public engine::LayerColor, public Dismissable {
 public:
  using Handler = std::function<void()>;

  // A notice with an OK button; `description` is a picture path, localised
  // here. Null when a picture cannot be loaded.
  static CommentNotice* create(const std::string& description, Handler onOk = nullptr);
  // A question with OK and cancel.
  static CommentNotice* createQuestion(const std::string& description, Handler onOk, Handler onCancel = nullptr);
  // Shows an OK notice over the running scene, at z 1000.
  static CommentNotice* tell(const std::string& description);

  using engine::LayerColor::init;
  bool init(const std::string& description, bool question, Handler onOk, Handler onCancel);

  void close();
  // As a tap on cancel, or on OK when there is no cancel.
  bool dismiss() override;

  const std::string& getDescription() const { return description_; }
  engine::MenuItemImage* getOkButton() const { return ok_; }
  // Null on a notice that is not a question.
  engine::MenuItemImage* getCancelButton() const { return cancel_; }

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  static constexpr int kZOrder = 1000;

  const char* getKind() const override { return "CommentNotice"; }

 private:
  engine::MenuItemImage* button(const char* normal, const char* pressed, const char* caption,
                                const engine::Vec2& at, Handler handler);

  std::string description_;
  engine::MenuItemImage* ok_ = nullptr;  // children of the notice's menu
  engine::MenuItemImage* cancel_ = nullptr;
  float scale_ = 1;
};

}  // namespace ebrin
