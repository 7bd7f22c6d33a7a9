#pragma once

#include <functional>
#include <string>

#include "scene/SettingScene/SettingPopup.h"

namespace engine {
class EditBox;
class EditBoxDelegate;
}  // namespace engine

namespace ebrin {

// The settings screen's name editor: an alert over the screen with a name
// field (at most 10 characters, the current name to start with), a close
// button and an OK button, dismissed too by a touch outside the panel. The
// field reports to `delegate`; OK hands the field's text to `onOk`, which
// decides whether the editor closes. Main thread only; owned by its parent.
class NameEditor : public SettingPopup {
 public:
  using SettingPopup::init;
  using Ok = std::function<void(NameEditor* editor, const std::string& text)>;

  static NameEditor* create(const std::string& name, engine::EditBoxDelegate* delegate, Ok onOk);
  bool init(const std::string& name, engine::EditBoxDelegate* delegate, Ok onOk);

  engine::EditBox* getEditBox() const { return editBox; }
  // The OK button's callback.
  void ok(engine::Ref* sender);

  const char* getKind() const override { return "NameEditor"; }

 private:
  Ok onOk;
  engine::EditBox* editBox = nullptr;  // child of the panel
};

}  // namespace ebrin
