#pragma once

#include <string>

#include "extension/AlertLayer.h"

namespace ebrin {

// The frame of the settings screen's two popups (language picker, name
// editor): the panel "common_ui/bg_popup.webp" centred on the screen, a
// close button in the screen's top-right corner, a title picture over the
// panel's content, and dismissal by a touch outside the panel. Subclasses
// put their content on the panel. Main thread only; owned by its parent.
class SettingPopup : public AlertLayer {
 public:
  bool init() override;

  // The panel's unscaled size; content is placed in its coordinates.
  const engine::Size& getPanelSize() const { return getBaseLayer()->getContentSize(); }

  const char* getKind() const override { return "SettingPopup"; }

 protected:
  // The localized title picture, centred horizontally on the panel, its
  // centre half its height above `top`.
  void addTitle(const std::string& picture, float top);
};

}  // namespace ebrin
