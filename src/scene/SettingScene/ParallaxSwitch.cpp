/*
 * Builds switch controls and unseen tap buttons from localized pictures, and turns a switch for a
 * tap. The parallax builder adds nothing but the stored state to the general one, so both kinds
 * look alike.
 */
#include "scene/SettingScene/ParallaxSwitch.h"

#include "engine/render/MenuItem.h"
#include "io/Babel.h"
#include "io/ConfigCenter.h"
#include "view/Button.h"

namespace ebrin {

engine::SwitchControl* createSwitch(bool on) {
  Babel* babel = Babel::getInstance();
  engine::SwitchControl* control = engine::SwitchControl::create(
      babel->find("common_ui/switch_mask.webp"), babel->find("common_ui/switch_on.webp"),
      babel->find("common_ui/switch_off.webp"), babel->find("common_ui/settings_control.webp"));
  control->setOn(on, false);
  return control;
}

engine::SwitchControl* createParallaxSwitch() { return createSwitch(ConfigCenter::getInstance()->isParallaxEnabled()); }

Button* createTapArea(const std::function<void(engine::Ref* sender)>& callback) {
  const std::string mask = Babel::getInstance()->find("common_ui/switch_mask.webp");
  Button* area = Button::create(mask, mask, callback);
  // The mask is the switch's shape: shown, it would hide the switch.
  area->getItem()->setOpacity(0);
  return area;
}

void turnParallaxSwitch(engine::SwitchControl* control, bool on) {
  // Compared before setOn overwrites the state: tapping "on" with the switch already on changes
  // nothing for the owner to hear, so the value is stored here.
  const bool unchanged = control->isOn() == on;
  control->setOn(on, true);
  if (unchanged) {
    ConfigCenter::getInstance()->setParallaxEnabled(on);
  }
}

}  // namespace ebrin
