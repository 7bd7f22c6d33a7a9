#pragma once

namespace ebrin {

// A screen over the reading scene that the reader can send away without
// its close button: Escape on a desktop, the Back key on a phone. The
// reading scene asks the frontmost one. Main thread.
class Dismissable {
 public:
  virtual ~Dismissable() = default;
  // Closes the screen as its close button does; false (and nothing done)
  // while it cannot close, for instance while its close button is off.
  virtual bool dismiss() = 0;
};

}  // namespace ebrin
