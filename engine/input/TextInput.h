#pragma once

#include <SDL_events.h>
#include <SDL_rect.h>

#include <string>

namespace engine {

// Whoever has the keyboard focus: an edit box while it is being edited.
class TextInputReceiver {
 public:
  virtual ~TextInputReceiver() = default;

  // Committed text (typed, pasted, or the result of an IME composition).
  virtual void insertText(const std::string& utf8) = 0;
  // The IME's text in progress, not yet part of the text; empty when the
  // composition ends. `cursor` is in characters.
  virtual void setComposition(const std::string& utf8, int cursor) = 0;
  virtual void deleteBackward() = 0;
  // Return or Enter.
  virtual void confirm() = 0;
  // Escape; the receiver usually gives the focus up.
  virtual void cancel() {}
  // The focus went elsewhere: another receiver took it, or the pointer went
  // down outside the receiver's area. The receiver is already detached.
  virtual void focusLost() {}
};

// Routes the platform's text input to the focused receiver, and starts and
// stops SDL's text input (the IME and any on-screen keyboard) with the focus.
// The shell feeds it every SDL event first; automation types through it.
// Main thread only.
class TextInput {
 public:
  static TextInput* getInstance();

  // Gives `receiver` the focus; the previous receiver is told it lost it.
  // `area` is where the text is, in frame points from the top left (as SDL
  // reports the mouse): the IME puts its candidates there, and a click
  // outside it takes the focus away.
  void attach(TextInputReceiver* receiver, const SDL_Rect& area);
  // Takes the focus from `receiver`; nothing when it does not have it.
  void detach(TextInputReceiver* receiver);
  TextInputReceiver* getReceiver() const { return receiver_; }
  void setArea(const SDL_Rect& area);

  // SDL_TEXTINPUT and SDL_TEXTEDITING, and while a receiver has the focus the
  // editing keys (Backspace, Return, Escape, paste). True when consumed. A
  // mouse press outside the area ends the focus and is not consumed.
  bool handleEvent(const SDL_Event& event);

  // What the keys do, for automation and tests; nothing without a receiver.
  void typeText(const std::string& utf8);
  void compose(const std::string& utf8, int cursor);
  void pressBackspace();
  void pressReturn();
  void pressEscape();

 private:
  TextInput() = default;

  void loseFocus();

  TextInputReceiver* receiver_ = nullptr;
  SDL_Rect area_{0, 0, 0, 0};
  bool composing_ = false;
};

}  // namespace engine
