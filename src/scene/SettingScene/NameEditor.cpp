/*
 * Builds a popup with a text field for the reader's name and hands the entered text to a callback
 * on OK. The base popup is set up first, because its panel size and base layer place and hold
 * everything added here. The callback receives the editor itself and decides whether it closes;
 * without a callback, OK just dismisses it.
 */
#include "scene/SettingScene/NameEditor.h"

#include <utility>

#include "engine/render/Sprite.h"
#include "engine/ui/EditBox.h"
#include "io/Babel.h"
#include "scene/SettingScene/UserName.h"
#include "view/Button.h"

namespace ebrin {

namespace {

const engine::Size kFieldSize(700, 90);

}  // namespace

NameEditor* NameEditor::create(const std::string& name, engine::EditBoxDelegate* delegate, Ok onOk) {
  return engine::createAutoreleased<NameEditor>(name, delegate, std::move(onOk));
}

bool NameEditor::init(const std::string& name, engine::EditBoxDelegate* delegate, Ok ok) {
  if (!SettingPopup::init()) {
    return false;
  }
  onOk = std::move(ok);
  Babel* babel = Babel::getInstance();
  const engine::Size& panel = getPanelSize();
  // The frame picture and the field share this centre, and the field's higher z-order keeps it
  // above the picture.
  const engine::Vec2 fieldAt(panel.width / 2, panel.height / 2 - 35);

  engine::Sprite* frame = engine::Sprite::create(babel->find("common_ui/name_input.webp"));
  frame->setPosition(fieldAt);
  getBaseLayer()->addChild(frame);

  editBox = engine::EditBox::create(kFieldSize, engine::NineSliceSprite::create(babel->find("common_ui/clear.webp")));
  if (editBox == nullptr) {
    return false;
  }
  editBox->setFontColor(engine::Color3B::black());
  editBox->setReturnType(engine::EditBox::ReturnType::Done);
  editBox->setMaxLength(static_cast<int>(kMaxNameCharacters));
  editBox->setPlaceHolder("username");
  editBox->setText(name);
  editBox->setPosition(fieldAt);
  editBox->setDelegate(delegate);
  getBaseLayer()->addChild(editBox, 1);

  // Inside init the parameter ok hides the method of that name, so the call needs this->.
  Button* okButton = Button::create(babel->find("common_ui/circle_center_ok.webp"),
                                    babel->find("common_ui/circle_center_ok_on.webp"),
                                    [this](engine::Ref* sender) { this->ok(sender); });
  okButton->setPosition(engine::Vec2(panel.width / 2, panel.height / 2 - 190));
  getBaseLayer()->addChild(okButton, 1);

  addTitle("ui/settings_popup_name.webp", fieldAt.y + kFieldSize.height / 2);
  return true;
}

void NameEditor::ok(engine::Ref*) {
  // Another tap while the popup is already going away must not report the name twice.
  if (isDismissing()) {
    return;
  }
  if (onOk) {
    onOk(this, editBox->getText());
  } else {
    dismiss(true);
  }
}

}  // namespace ebrin
