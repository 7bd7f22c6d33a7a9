/*
 * Builds the slide-out menu and passes what the reader does in it to handlers kept on the
 * CommonMenu object. createNode assembles the panel, the menu button and a scrolling list of
 * items, and returns them as one slider. A tap or a toggle first asks the surrounding slider to
 * close and then calls a copy of the handler installed at that moment, so the owner can exchange
 * handlers after the nodes are built. The owner can also set the auto and skip toggles itself; a
 * shared flag keeps their handlers silent meanwhile.
 */
#include "scene/CommonUI/CommonMenu.h"

#include <string>

#include "common/ObjPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "io/BabelChain.h"
#include "io/ConfigCenter.h"
#include "scene/CommonUI/CommonMenuNamePlate.h"
#include "view/CheckButton.h"
#include "view/LinearLayer.h"
#include "view/NeverEmpty.h"
#include "view/Slider.h"
#include "view/TapButton.h"
#include "view/VerticalScrollLayer.h"

namespace ebrin {

namespace {

const char* const kPanelBackground = "common_ui/bg_menu_bg.webp";
const char* const kPanelShadow = "common_ui/bg_menu_shadow.webp";
const char* const kMenuButton = "common_ui/button_menu.webp";
const char* const kMenuButtonPressed = "common_ui/button_menu_on.webp";
const char* const kItem = "common_ui/menu_itembg.webp";
const char* const kItemOn = "common_ui/menu_itembg_on.webp";
const char* const kMarkOn = "common_ui/menu_item_icon_on.webp";
const char* const kMarkOff = "common_ui/menu_item_icon_off.webp";

// The panel is this share of the window's height wide.
constexpr float kPanelWidthRatio = 0.7f;
// Where the handle's top sits, as a share of the visible height.
constexpr float kHandleYRatio = 0.99f;
constexpr float kSliderSecondRatio = 10.f;

// Asks the slider that holds `item` to close; an item outside one skips this.
void closeSliderOf(engine::Node* item) {
  // The slider lies several levels above an item, beyond the list layout, the scroll layer and the
  // panel, so the search climbs until it meets one. An item still being built has no parent, and
  // nothing is closed.
  for (engine::Node* node = item->getParent(); node != nullptr; node = node->getParent()) {
    if (auto* slider = dynamic_cast<Slider*>(node)) {
      slider->ensureClosed();
      return;
    }
  }
}

// Throws instead of returning null, so callers use the result unchecked. The anchor is the lower
// left corner, so scaling grows a picture up and to the right from its position.
engine::Sprite* pictureOf(const std::string& path) {
  engine::Sprite* sprite = engine::Sprite::create(Babel::getInstance()->find(path));
  if (sprite == nullptr) {
    EBRIN_THROW("CommonMenu::createNode: cannot read %s", path.c_str());
  }
  sprite->setAnchorPoint(engine::Vec2(0, 0));
  return sprite;
}

}  // namespace

// The constructor is private, which rules out std::make_unique here.
std::unique_ptr<CommonMenu> CommonMenu::create() { return std::unique_ptr<CommonMenu>(new CommonMenu()); }

CommonMenu::CommonMenu() {
  // Every handler needs a callable from the start, because the call sites invoke them without a
  // check and an empty std::function throws when called.
  removeOnAutoModeButtonStateChanged();
  removeOnSkipButtonStateChanged();
  removeOnCommentButtonStateChanged();
  removeOnHistoryButtonClicked();
  removeOnTimelineButtonClicked();
  removeOnAlbumButtonClicked();
  removeOnLineupButtonClicked();
  removeOnSettingsButtonClicked();
  removeOnCreditsButtonClicked();
  removeOnSupportButtonClicked();
  removeOnMenuHidden();
  removeOnMenuAppear();
}

// To take a handler out, use these methods rather than assigning an empty function to the field:
// the items would call the empty one and throw std::bad_function_call.
void CommonMenu::removeOnAutoModeButtonStateChanged() { onAutoModeButtonStateChanged = neverEmpty(Toggled()); }
void CommonMenu::removeOnSkipButtonStateChanged() { onSkipButtonStateChanged = neverEmpty(Toggled()); }
void CommonMenu::removeOnCommentButtonStateChanged() { onCommentButtonStateChanged = neverEmpty(Toggled()); }
void CommonMenu::removeOnHistoryButtonClicked() { onHistoryButtonClicked = neverEmpty(Clicked()); }
void CommonMenu::removeOnTimelineButtonClicked() { onTimelineButtonClicked = neverEmpty(Clicked()); }
void CommonMenu::removeOnAlbumButtonClicked() { onAlbumButtonClicked = neverEmpty(Clicked()); }
void CommonMenu::removeOnLineupButtonClicked() { onLineupButtonClicked = neverEmpty(Clicked()); }
void CommonMenu::removeOnSettingsButtonClicked() { onSettingsButtonClicked = neverEmpty(Clicked()); }
void CommonMenu::removeOnCreditsButtonClicked() { onCreditsButtonClicked = neverEmpty(Clicked()); }
void CommonMenu::removeOnSupportButtonClicked() { onSupportButtonClicked = neverEmpty(Clicked()); }
void CommonMenu::removeOnMenuHidden() { onMenuHidden = neverEmpty(Clicked()); }
void CommonMenu::removeOnMenuAppear() { onMenuAppear = neverEmpty(Clicked()); }

void CommonMenu::setAutoState(bool on) { showState(autoItem, on); }

void CommonMenu::setSkipState(bool on) { showState(skipItem, on); }

// Before createNode has run there is no item, and the request is dropped without being remembered.
// A toggle already in the wanted state is left alone.
void CommonMenu::showState(CheckButton* item, bool on) {
  if (item == nullptr || item->isChecked() == on) {
    return;
  }
  // setChecked tells the item's handler, which would close the panel and call back.
  showingState = true;
  item->setChecked(on);
  // Lowered again at once, or the reader's next tap on either toggle would be ignored too.
  showingState = false;
}

Slider* CommonMenu::createNode(engine::Node* parent) {
  const float height = engine::Director::getInstance()->getWinSize().height;
  // The panel's width follows the height of the window, not its width: a window 640 high gets a
  // panel 448 wide.
  const float panelWidth = kPanelWidthRatio * height;

  engine::Sprite* background = pictureOf(kPanelBackground);
  const engine::Size backgroundSize = background->getContentSize();
  // The two axes are scaled separately so that the picture fills the panel exactly. For a 448 x
  // 640 panel, a picture of 896 x 640 gets 1 vertically and 0.5 horizontally.
  background->setScaleY(height / backgroundSize.height);
  background->setScaleX(panelWidth / backgroundSize.width);
  engine::Sprite* shadow = pictureOf(kPanelShadow);
  shadow->setScaleY(height / shadow->getContentSize().height);
  // Starts at the panel's right edge, so it falls outside the panel's content size; its width is
  // not scaled.
  shadow->setPosition(engine::Vec2(panelWidth, 0));

  engine::Layer* panel = engine::Layer::create();
  panel->setAnchorPoint(engine::Vec2(0, 0));
  panel->setContentSize(engine::Size(panelWidth, height));
  // Background and shadow go to z -1 to stay beneath the list, which is added later without a z of
  // its own.
  panel->addChild(background, -1);
  panel->addChild(shadow, -1);

  Babel* babel = Babel::getInstance();
  TapButton* menuButton = TapButton::create(babel->find(kMenuButton), babel->find(kMenuButtonPressed));
  if (menuButton == nullptr) {
    EBRIN_THROW("CommonMenu::createNode: cannot read the menu button");
  }
  // The same factor as the background's height, so the button keeps its size relative to the panel
  // picture.
  menuButton->setScale(height / backgroundSize.height);

  // Item coordinates are in the pictures' own scale; the whole list is scaled
  // to the panel's width at the end.
  const float inset = 0.02f * height;
  const auto spacer = [height]() -> engine::Node* {
    engine::Layer* gap = engine::Layer::create();
    gap->setContentSize(engine::Size(1, 0.01f * height));
    return gap;
  };
  // Takes a pointer to the handler's field, not the handler, so the field is read at each tap. The
  // result is a factory that the chain below calls with the item's picture paths; it returns null
  // if one of the pictures cannot be read.
  const auto button = [this, inset](Clicked CommonMenu::*handler) {
    return [this, inset, handler](const std::string& normal, const std::string& pressed, const std::string& icon,
                                  const std::string& label) -> engine::Node* {
      TapButton* item = TapButton::create(normal, pressed);
      engine::Sprite* iconPicture = engine::Sprite::create(icon);
      engine::Sprite* labelPicture = engine::Sprite::create(label);
      if (item == nullptr || iconPicture == nullptr || labelPicture == nullptr) {
        return nullptr;
      }
      const float itemHeight = item->getContentSize().height;
      const engine::Size iconSize = iconPicture->getContentSize();
      iconPicture->setAnchorPoint(engine::Vec2(0, 0));
      // Centres the icon vertically, with the label following directly to its right. In a window
      // 640 high the inset is 12.8, so an icon of 40 x 40 in an item 60 high sits at (12.8, 10)
      // and its label starts at x = 52.8.
      iconPicture->setPosition(engine::Vec2(inset, (itemHeight - iconSize.height) / 2));
      labelPicture->setAnchorPoint(engine::Vec2(0, 0));
      labelPicture->setPosition(
          engine::Vec2(inset + iconSize.width, (itemHeight - labelPicture->getContentSize().height) / 2));
      item->addChild(iconPicture, 1);
      item->addChild(labelPicture, 1);
      item->setOnTapHandler([this, handler](engine::Touch*, engine::Node* tapped) {
        closeSliderOf(tapped);
        // A copy: the handler may replace itself.
        const Clicked call = this->*handler;
        call();
      });
      return item;
    };
  };
  // `built` learns the item; while `*quiet` holds, a change of state is only shown.
  const auto toggle = [inset](bool initial, Toggled changed, CheckButton** built = nullptr,
                              const bool* quiet = nullptr) {
    return [inset, initial, changed, built, quiet](const std::string& onBackground, const std::string& offBackground,
                                                   const std::string& onMark, const std::string& offMark,
                                                   const std::string& label) -> engine::Node* {
      CheckButton* item = CheckButton::create(onBackground, offBackground, onMark, offMark, label, inset);
      if (item == nullptr) {
        return nullptr;
      }
      if (built != nullptr) {
        *built = item;
      }
      // The flag is read through its pointer at each change, not when the item is built. Without a
      // pointer, as for the comment toggle, every change is passed on.
      item->setOnCheckChangedHandler([item, changed, quiet](bool on) {
        if (quiet != nullptr && *quiet) {
          return;
        }
        closeSliderOf(item);
        changed(on);
      });
      // Set after the handler is in place, so that the initial state can reach the owner. The item
      // has no parent yet, so this closes no slider.
      item->setChecked(initial);
      return item;
    };
  };
  // A toggle keeps the function it is given, so this wrapper stands between: it looks up the
  // owner's current handler at each change and runs a copy, which stays valid if the handler
  // replaces the field.
  const Toggled autoChanged = [this](bool on) {
    const Toggled call = onAutoModeButtonStateChanged;
    call(on);
  };
  const Toggled skipChanged = [this](bool on) {
    const Toggled call = onSkipButtonStateChanged;
    call(on);
  };
  const Toggled commentChanged = [this](bool on) {
    // The overlay's visibility and this toggle follow the reader's last choice.
    ConfigCenter::getInstance()->setCommentEnabled(on);
    // Called after the choice is stored, so a handler that asks ConfigCenter finds the new value.
    const Toggled call = onCommentButtonStateChanged;
    call(on);
  };

  // Given the background's unscaled width, since the plate is shrunk or enlarged together with the
  // rest of the list.
  CommonMenuNamePlate* plate = CommonMenuNamePlate::create(parent, backgroundSize.width);
  if (plate == nullptr) {
    EBRIN_THROW("CommonMenu::createNode: cannot build the name plate");
  }
  const ObjPtr<engine::Array> nodes(engine::Array::create());
  // The order of the steps is the order of the list. Toggles take the highlighted background first
  // and the plain one second, while buttons take the plain one first and the highlighted one for
  // the pressed state; swapping them would invert the look.
  BabelChain<engine::Array*>(nodes.get())
      .chain(internal::makeConst(static_cast<engine::Node*>(plate)))
      .chain(spacer)
      .chain(toggle(false, autoChanged, &autoItem, &showingState), kItemOn, kItem, kMarkOn, kMarkOff, "ui/menu_item_menutext_auto.webp")
      .chain(toggle(false, skipChanged, &skipItem, &showingState), kItemOn, kItem, kMarkOn, kMarkOff,
             "ui/menu_item_menutext_skip.webp")
      .chain(toggle(ConfigCenter::getInstance()->isCommentEnabled(), commentChanged), kItemOn, kItem, kMarkOn,
             kMarkOff, "ui/menu_item_menutext_comment.webp")
      .chain(button(&CommonMenu::onHistoryButtonClicked), kItem, kItemOn, "common_ui/menu_item_icon_history.webp",
             "ui/menu_item_menutext_history.webp")
      .chain(spacer)
      .chain(button(&CommonMenu::onTimelineButtonClicked), kItem, kItemOn, "common_ui/menu_item_icon_timeline.webp",
             "ui/menu_item_menutext_timeline.webp")
      .chain(button(&CommonMenu::onAlbumButtonClicked), kItem, kItemOn, "common_ui/menu_item_icon_album.webp",
             "ui/menu_item_menutext_album.webp")
      .chain(spacer)
      .chain(button(&CommonMenu::onLineupButtonClicked), kItem, kItemOn, "common_ui/menu_item_icon_logo.webp",
             "ui/menu_item_menutext_lineup.webp")
      .chain(spacer)
      .chain(button(&CommonMenu::onSettingsButtonClicked), kItem, kItemOn, "common_ui/menu_item_icon_settings.webp",
             "ui/menu_item_menutext_settings.webp")
      .chain(button(&CommonMenu::onCreditsButtonClicked), kItem, kItemOn, "common_ui/menu_item_icon_credits.webp",
             "ui/menu_item_menutext_credits.webp")
      .chain(button(&CommonMenu::onSupportButtonClicked), kItem, kItemOn, "common_ui/menu_item_icon_help.webp",
             "ui/menu_item_menutext_support.webp")
      .chain(spacer)([&](engine::Array* items) {
        LinearLayer* layout = LinearLayer::create(items, LinearLayer::Orientation::Vertical);
        const engine::Size size = layout->getContentSize();
        // A list 640 wide and 900 high on a panel 448 wide gets the scale 0.7.
        const float scale = panelWidth / size.width;
        engine::logDebug("%f", scale);
        layout->setScale(scale);
        // The content size is set to the scaled measure as well, 448 x 630 in that example, before
        // the scroll layer receives the list.
        layout->setContentSize(engine::Size(size.width * scale, size.height * scale));
        layout->setAnchorPoint(engine::Vec2(0, 0));
        layout->setPosition(engine::Vec2(0, 0));
        panel->addChild(VerticalScrollLayer::create(layout));
      });

  Slider* slider = Slider::create(panel, menuButton, kHandleYRatio, kSliderSecondRatio);
  // Both slider callbacks read their field when they fire and run a copy, as the items do, so they
  // too need this object alive.
  slider->setOnAppearHandler([this] {
    const Clicked call = onMenuAppear;
    call();
  });
  slider->setOnHiddenHandler([this] {
    const Clicked call = onMenuHidden;
    call();
  });
  return slider;
}

}  // namespace ebrin
