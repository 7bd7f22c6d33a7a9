#pragma once

#include <string>

#include "engine/input/TextInput.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/ui/Control.h"

namespace engine {

class EditBox;

class EditBoxDelegate {
 public:
  virtual ~EditBoxDelegate() = default;
  virtual void onEditingBegan(EditBox* /*box*/) {}
  // Also when the focus went elsewhere, or the box was disabled or left the stage.
  virtual void onEditingEnded(EditBox* /*box*/) {}
  // After typing, pasting, a finished IME composition or a deletion.
  virtual void onTextChanged(EditBox* /*box*/, const std::string& /*text*/) {}
  // The reader confirmed with Return (after onEditingEnded).
  virtual void onReturn(EditBox* /*box*/) {}
};

// A one-line text field over a background picture. A tap starts editing: the
// box takes the keyboard focus (TextInput) and shows a blinking caret; text
// typed or composed with an IME goes in at the end, the IME's text in
// progress shown underlined. Return confirms and ends editing; Escape, a
// click outside, another field taking the focus, disabling the box or its
// leaving the stage end it too.
//
// The limit counts characters (code points, so a Japanese character is
// one), and holds for typed, pasted and set text alike. Text wider than the
// box scrolls so that its end stays in sight.
class EditBox : public Control, public TextInputReceiver {
 public:
  enum class ReturnType { Default, Done, Send, Search, Go, Next };

  // `background` may be null (no background); it is stretched to `size`.
  static EditBox* create(const Size& size, NineSliceSprite* background);
  static EditBox* create(const Size& size, const std::string& backgroundFile);
  bool init(const Size& size, NineSliceSprite* background);
  ~EditBox() override;

  void setText(const std::string& text);
  const std::string& getText() const { return text_; }
  void setPlaceHolder(const std::string& text);
  const std::string& getPlaceHolder() const { return placeholder_->getString(); }

  // At most this many characters; 0 or less means no limit.
  void setMaxLength(int characters);
  int getMaxLength() const { return maxLength_; }

  void setFontName(const std::string& family);
  void setFontSize(float size);
  float getFontSize() const { return textLabel_->getSystemFontSize(); }
  void setFontColor(const Color3B& color);
  const Color3B& getFontColor() const { return fontColor_; }
  void setPlaceholderFontColor(const Color3B& color);

  // Only recorded: the desktop keyboard has one Return key.
  void setReturnType(ReturnType type) { returnType_ = type; }
  ReturnType getReturnType() const { return returnType_; }

  void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
  EditBoxDelegate* getDelegate() const { return delegate_; }

  void openKeyboard();
  void closeKeyboard();
  bool isEditing() const { return editing_; }
  const std::string& getComposition() const { return composition_; }

  void setEnabled(bool enabled) override;
  void setContentSize(const Size& size) override;
  void onExit() override;
  const char* getKind() const override { return "EditBox"; }

  // TextInputReceiver
  void insertText(const std::string& utf8) override;
  void setComposition(const std::string& utf8, int cursor) override;
  void deleteBackward() override;
  void confirm() override;
  void cancel() override;
  void focusLost() override;

 protected:
  void onTouchEnded(Touch* touch, Event* event) override;

 private:
  void endEditing(bool confirmed);
  void refresh();
  SDL_Rect screenArea() const;
  void changed();

  NineSliceSprite* background_ = nullptr;  // children
  ClippingNode* clip_ = nullptr;
  Node* line_ = nullptr;  // the text, the composition and the caret, scrolled together
  Label* textLabel_ = nullptr;
  Label* compositionLabel_ = nullptr;
  LayerColor* underline_ = nullptr;
  LayerColor* caret_ = nullptr;
  Label* placeholder_ = nullptr;
  LayerColor* stencil_ = nullptr;

  std::string text_;
  std::string composition_;
  int maxLength_ = 0;
  Color3B fontColor_ = Color3B::white();
  ReturnType returnType_ = ReturnType::Default;
  EditBoxDelegate* delegate_ = nullptr;
  bool editing_ = false;
};

}  // namespace engine
