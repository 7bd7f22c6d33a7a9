#pragma once

#include <set>

#include "engine/core/Ref.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Listeners.h"

namespace engine {
class Node;
}

namespace ebrin {

class NovelScene;

// The reading scene's keys and mouse wheel, what a desktop reader expects,
// and the mouse's clicks on the stage while it takes none because a line
// enters (a finger's touch then does nothing, as on a phone, unless the
// reader chose that a tap completes the line).
//
//   Space, Return, keypad Enter, Page Down, wheel down   a tap on the stage
//   Page Up, Shift + wheel up                           one item back
//   wheel up                                            the backlog
//   Escape                                              the topmost covering screen or dialog
//                                                       closes; else the menu opens
//                                                       or closes
//   H                                                   the text window and the
//                                                       comments out of sight until
//                                                       the next input
//   Ctrl, held                                          read lines go by quickly
//
// The listeners sit on the scene's own node, behind everything in it: a
// screen in front that uses a key or a turn of the wheel keeps it. Keys held
// with Alt are left to the window (Alt+Return). While an edit box has the
// focus no key gets here (the shell gives them to the box). Owned by the
// scene; main thread.
class ReaderInput {
 public:
  explicit ReaderInput(NovelScene& scene);
  ~ReaderInput();
  ReaderInput(const ReaderInput&) = delete;
  ReaderInput& operator=(const ReaderInput&) = delete;

  // The stage took a touch that began (it is asked before the listener behind it).
  void stageTouched() { stageTook_ = true; }

  // While on, a touch anywhere is caught before anything else sees it (the
  // hidden text window comes back, nothing else happens).
  void setCatchingTouches(bool on);

 private:
  bool keyPressed(const engine::KeyEvent& key);
  void keyReleased(const engine::KeyEvent& key);
  bool wheel(const engine::MouseScroll& scroll);
  bool tapWhileBusy(const engine::Touch& touch);

  NovelScene& scene_;
  engine::RefPtr<engine::KeyboardListener> keys_;
  engine::RefPtr<engine::MouseListener> mouse_;
  engine::RefPtr<engine::TouchListener> busyTaps_;
  engine::RefPtr<engine::Node> catcher_;
  std::set<engine::KeyCode> ctrlHeld_;
  bool stageTook_ = false;
};

}  // namespace ebrin
