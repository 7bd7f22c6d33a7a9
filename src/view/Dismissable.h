#pragma once

namespace ebrin {

// A screen over the reading scene, or a dialog over such a screen, that the
// reader can send away without its close button: Escape on a desktop, the
// Back key on a phone. The reading scene asks the frontmost one, at any
// depth, so that a dialog goes before the screen it covers. Main thread.
class Dismissable {
 public:
  virtual ~Dismissable() = default;
  // Closes the screen as its close (or cancel) button does; false (and
  // nothing done) while it cannot close, for instance while its close
  // button is off.
  virtual bool dismiss() = 0;
  // On its way out already (fading): the next Escape is for what it covers.
  virtual bool isClosing() const { return false; }
};

}  // namespace ebrin
