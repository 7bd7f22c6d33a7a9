/*
 * Turns SDL events into calls on the one focused receiver. handleEvent sorts the events and goes
 * through the same typeText, compose and press methods that can be called directly. The composing
 * flag is shared between them: compose sets it, and while it is set key presses are consumed
 * without being acted on.
 */
#include "engine/input/TextInput.h"

#include <SDL_clipboard.h>
#include <SDL_keyboard.h>

namespace engine {

TextInput* TextInput::getInstance() {
  static TextInput input;
  return &input;
}

void TextInput::attach(TextInputReceiver* receiver, const SDL_Rect& area) {
  if (receiver == nullptr) return;
  TextInputReceiver* previous = receiver_;
  receiver_ = receiver;
  composing_ = false;
  setArea(area);
  SDL_StartTextInput();
  // Told last, when the new receiver is already in place: a detach(this) made from focusLost then
  // matches nothing and leaves SDL's text input running.
  if (previous != nullptr && previous != receiver) previous->focusLost();
}

void TextInput::loseFocus() {
  // Kept in a local because detach clears receiver_ before focusLost is called.
  TextInputReceiver* receiver = receiver_;
  detach(receiver);
  if (receiver != nullptr) receiver->focusLost();
}

void TextInput::detach(TextInputReceiver* receiver) {
  if (receiver == nullptr || receiver != receiver_) return;
  receiver_ = nullptr;
  composing_ = false;
  SDL_StopTextInput();
}

void TextInput::setArea(const SDL_Rect& area) {
  area_ = area;
  SDL_SetTextInputRect(&area_);
}

bool TextInput::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_TEXTINPUT:
      typeText(event.text.text);
      return receiver_ != nullptr;
    case SDL_TEXTEDITING:
      compose(event.edit.text, event.edit.start);
      return receiver_ != nullptr;
    case SDL_KEYDOWN: {
      // While the IME composes, the keys are its own.
      if (receiver_ == nullptr || composing_) return receiver_ != nullptr;
      const SDL_Keycode key = event.key.keysym.sym;
      const bool command = (event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
      if (key == SDLK_BACKSPACE) {
        pressBackspace();
      } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        pressReturn();
      } else if (key == SDLK_ESCAPE) {
        pressEscape();
      } else if (command && key == SDLK_v) {
        if (char* clip = SDL_GetClipboardText()) {
          typeText(clip);
          SDL_free(clip);
        }
      }
      // Every other key belongs to the focused field too (it arrives as text).
      return true;
    }
    case SDL_KEYUP:
      return receiver_ != nullptr;
    case SDL_MOUSEBUTTONDOWN: {
      const SDL_Point point{event.button.x, event.button.y};
      // SDL_PointInRect leaves out the right and bottom edges: with x 10 and w 100, a press at x
      // 109 keeps the focus and one at 110 ends it.
      if (receiver_ != nullptr && !SDL_PointInRect(&point, &area_)) loseFocus();
      return false;
    }
    default:
      return false;
  }
}

void TextInput::typeText(const std::string& utf8) {
  if (receiver_ == nullptr) return;
  // Committed text replaces the composition, so the receiver is told to drop the unfinished text
  // before the final text goes in.
  if (composing_) {
    composing_ = false;
    receiver_->setComposition("", 0);
  }
  // Checked again because the setComposition call above may have made the receiver detach itself.
  if (!utf8.empty() && receiver_ != nullptr) receiver_->insertText(utf8);
}

void TextInput::compose(const std::string& utf8, int cursor) {
  if (receiver_ == nullptr) return;
  // Empty text is how a composition ends without a commit; from then on the editing keys act
  // again.
  composing_ = !utf8.empty();
  receiver_->setComposition(utf8, cursor);
}

void TextInput::pressBackspace() {
  if (receiver_ != nullptr) receiver_->deleteBackward();
}

void TextInput::pressReturn() {
  if (receiver_ != nullptr) receiver_->confirm();
}

void TextInput::pressEscape() {
  if (receiver_ != nullptr) receiver_->cancel();
}

}  // namespace engine
