/*
 * Fills a table with setting rows and writes what the user changes back to the stored preferences.
 * The table asks for rows one at a time, and cellAtIndex builds each from the values stored at
 * that moment. Sliders and switches come back through callbacks that store at once, while the
 * language and name rows open popups whose results arrive in chooseLanguage and commitName. The
 * label and switch pointers are filled in as rows are built, so code that runs later has to allow
 * for a label that is still null.
 */
#include "scene/SettingScene/SettingScene.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/Sprite.h"
#include "engine/ui/SliderControl.h"
#include "io/Babel.h"
#include "io/ConfigCenter.h"
#include "scene/SettingScene/CoveringScreen.h"
#include "scene/SettingScene/LanguagePicker.h"
#include "scene/SettingScene/NameEditor.h"
#include "scene/SettingScene/ParallaxSwitch.h"
#include "scene/SettingScene/SettingTableViewCell.h"
#include "scene/SettingScene/UserName.h"
#include "scene/SplashScene/SplashScene.h"
#include "view/Button.h"
#include "view/ListTable.h"
#include "view/LocalizedPicture.h"
#include "view/ScreenScale.h"

using ebrin::Babel;
using ebrin::ConfigCenter;
using ebrin::localizedSprite;
using ebrin::screenScale;

namespace {

// Indexed by row number, so the order must follow the Row enum: entry 2 is the title of Name. A
// new row needs its picture at the same place in both.
const char* const kRowTitles[SettingScene::RowCount] = {
    "ui/settings_textspeed.webp", "ui/settings_language.webp", "ui/settings_name.webp", "ui/settings_voice.webp",
    "ui/settings_bgm.webp",       "ui/settings_se.webp",       "ui/settings_parallax.webp",
    "ui/settings_tapcompletes.webp",
};

constexpr int kCloseButtonTag = 1;

// Puts a switch at `at` in the row, with the tap areas either side of it
// that turn it on (right) and off (left).
void addSwitch(engine::TableViewCell* row, engine::SwitchControl* control, const engine::Vec2& at,
               const Button::Callback& turnOn, const Button::Callback& turnOff) {
  const float s = screenScale();
  control->setScale(s);
  control->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  control->setPosition(at);
  row->addChild(control, 1);
  const float half = control->getContentSize().width / 2;
  Button* on = ebrin::createTapArea(turnOn);
  on->setPosition(engine::Vec2(at.x + half + 40 * s, at.y));
  row->addChild(on, 1);
  Button* off = ebrin::createTapArea(turnOff);
  off->setPosition(engine::Vec2(at.x - half - 40 * s, at.y));
  row->addChild(off, 1);
}

// The stored value of a slider row.
float sliderValue(std::size_t row) {
  ConfigCenter* config = ConfigCenter::getInstance();
  switch (row) {
    case SettingScene::TextSpeed: return config->getTextSpeed();
    case SettingScene::Voice: return config->getVoiceVolume();
    case SettingScene::Music: return config->getBGMVolume();
    // Stands for SoundEffect: cellAtIndex calls this for the four slider rows alone. Another
    // slider row needs a case of its own, or it would start at the effect volume.
    default: return config->getEffectVolume();
  }
}

}  // namespace

SettingScene* SettingScene::create() { return engine::createAutoreleased<SettingScene>(); }

bool SettingScene::init() {
  if (!engine::LayerColor::init(engine::Color4B(0, 0, 0, 100), 0, 0)) {
    return false;
  }
  engine::Director* director = engine::Director::getInstance();
  const engine::Size size = director->getVisibleSize();
  const float s = screenScale();
  ebrin::addBackdrop(this);

  tableView = ebrin::createListTable(this, size);
  // Without a table the screen is useless, so init fails and tableView stays null.
  if (tableView == nullptr) {
    return false;
  }
  tableView->setPosition(director->getVisibleOrigin());
  addChild(tableView);
  tableView->reloadData();

  engine::Sprite* hint = localizedSprite("common_ui/pseudo_scroll.webp");
  hint->setScale(s);
  // Half the scaled width in from the right puts the hint's edge flush with the visible area: 20
  // wide at scale 2 on a width of 1136, its centre is at 1116.
  hint->setPosition(engine::Vec2(size.width - hint->getContentSize().width * 0.5f * s, size.height * 0.5f));
  addChild(hint);

  Button* closeButton = ebrin::createCloseButton([this](engine::Ref* sender) { close(sender); });
  closeButton->setTag(kCloseButtonTag);
  addChild(closeButton, 1);

  // Works together with onTouchBegan, which claims each touch it is given: a claimed touch that is
  // swallowed goes no further down to the scene below.
  setSwallowsTouches(true);
  setTouchEnabled(true);
  return true;
}

// The table was created with this screen as the object it asks and reports to, so the tie is cut
// before the screen is gone. The pointer is null when init stopped before a table was made.
SettingScene::~SettingScene() { ebrin::detachListTable(tableView); }

void SettingScene::close(engine::Ref*) { ebrin::closeCoveringScreen(this); }

bool SettingScene::dismiss() {
  close(nullptr);
  return true;
}

// --- Rows --------------------------------------------------------------------

std::size_t SettingScene::numberOfCells(engine::TableView*) { return RowCount; }

engine::Size SettingScene::cellSize(engine::TableView*, std::size_t) { return ebrin::SettingTableViewCell::cellSize(); }

// Builds the row anew on each request from an empty cell, reading the stored settings again, so a
// row that scrolled away comes back with current values. The member pointers then move to the
// newest label or switch.
engine::TableViewCell* SettingScene::cellAtIndex(engine::TableView* table, std::size_t index) {
  const float s = screenScale();
  const engine::Size cell = ebrin::SettingTableViewCell::cellSize();
  const float middle = cell.height / 2;
  ebrin::SettingTableViewCell* row = ebrin::emptyCell(table);
  // An index past the last row gets an empty cell, which also keeps kRowTitles from being read
  // beyond its end.
  if (index >= RowCount) {
    return row;
  }

  engine::Sprite* title = localizedSprite(kRowTitles[index]);
  title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  title->setPosition(engine::Vec2(cell.width / 2, middle));
  title->setScale(s);
  row->addChild(title);

  switch (index) {
    case TextSpeed:
    case Voice:
    case Music:
    case SoundEffect: {
      Babel* babel = Babel::getInstance();
      const std::string track = babel->find("common_ui/settings_progress_bg.webp");
      engine::SliderControl* slider =
          engine::SliderControl::create(track, track, babel->find("common_ui/settings_control.webp"));
      slider->setMinimumValue(0);
      slider->setMaximumValue(1);
      slider->setValue(sliderValue(index));
      // The tag carries the row number to sliderCallBack, the one function shared by the four
      // sliders: a slider tagged 3 stores the voice volume.
      slider->setTag(static_cast<int>(index));
      slider->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      slider->setPosition(engine::Vec2(737 * s, middle));
      slider->setScale(s);
      // After the stored value is set: building a row stores nothing.
      slider->addHandler(engine::Control::EventType::ValueChanged,
                         [this](engine::Ref* sender, engine::Control::EventType event) { sliderCallBack(sender, event); });
      row->addChild(slider, 1);
      break;
    }
    case Language:
    case Name: {
      const std::string text = index == Language
                                   ? ebrin::langToString(Babel::getInstance()->getCurrentLanguage())
                                   : ConfigCenter::getInstance()->getUsername();
      engine::Label* label = engine::Label::createWithSystemFont(text, "Helvetica", 40, engine::Size(),
                                                                 engine::TextHAlignment::Left,
                                                                 engine::TextVAlignment::Center);
      // Anchored at its left edge, so that a longer text grows to the right and both value labels
      // start at the same x.
      label->setAnchorPoint(engine::Vec2(0, 0.5f));
      label->setPosition(engine::Vec2(510 * s, middle));
      label->setScale(s);
      row->addChild(label, 1);
      (index == Language ? languageLabel : nameLabel) = label;
      break;
    }
    case Parallax: {
      engine::SwitchControl* control = ebrin::createParallaxSwitch();
      // Added after createParallaxSwitch has set the stored state, so building the row does not
      // call back and store it again.
      control->addHandler(engine::Control::EventType::ValueChanged,
                          [this](engine::Ref* sender, engine::Control::EventType event) { switchCallback(sender, event); });
      addSwitch(row, control, engine::Vec2(733 * s, middle),
                [this](engine::Ref* sender) { onButtonTouched(sender); },
                [this](engine::Ref* sender) { offButtonTouched(sender); });
      // switchCallback and both tap areas work through this member and not through a captured
      // pointer, so it must name the switch now on the row.
      parallaxSwitch = control;
      break;
    }
    case TapCompletesLine: {
      engine::SwitchControl* control = ebrin::createSwitch(ConfigCenter::getInstance()->isTapCompletesLine());
      // The handler belongs to the control it captures, so a plain pointer is enough; a counted
      // one would make the control keep itself alive.
      control->addHandler(engine::Control::EventType::ValueChanged, [control](engine::Ref*, engine::Control::EventType) {
        ConfigCenter::getInstance()->setTapCompletesLine(control->isOn());
      });
      // Makes the callback for one tap area, with `on` fixed for each side. A tap towards the
      // state the switch already has does nothing; a real change is stored by the handler above.
      const auto turn = [control](bool on) {
        return [control, on](engine::Ref*) {
          if (control->isOn() != on) control->setOn(on, true);
        };
      };
      addSwitch(row, control, engine::Vec2(733 * s, middle), turn(true), turn(false));
      tapCompletesLineSwitch = control;
      break;
    }
    default:
      break;
  }
  return row;
}

// The remaining rows are worked through their own controls, so a touch on the row itself does
// nothing there.
void SettingScene::onCellTouched(engine::TableView*, engine::TableViewCell* cell) {
  if (cell->getIdx() == Language) {
    showLanguagePicker();
  } else if (cell->getIdx() == Name) {
    showNameEditor();
  }
}

// --- Storing -------------------------------------------------------------------

void SettingScene::sliderCallBack(engine::Ref* sender, engine::Control::EventType) {
  auto* slider = dynamic_cast<engine::SliderControl*>(sender);
  if (slider == nullptr) {
    return;
  }
  ConfigCenter* config = ConfigCenter::getInstance();
  const float value = slider->getValue();
  switch (slider->getTag()) {
    case TextSpeed: config->setTextSpeed(value); break;
    case Voice: config->setVoiceVolume(value); break;
    case Music: config->setBGMVolume(value); break;
    case SoundEffect: config->setEffectVolume(value); break;
    default: break;
  }
}

// Reads the member switch instead of the sender, which is safe to ignore because the Parallax row
// alone is wired to this callback.
void SettingScene::switchCallback(engine::Ref*, engine::Control::EventType) {
  ConfigCenter::getInstance()->setParallaxEnabled(parallaxSwitch->isOn());
}

void SettingScene::onButtonTouched(engine::Ref*) { ebrin::turnParallaxSwitch(parallaxSwitch.get(), true); }

void SettingScene::offButtonTouched(engine::Ref*) { ebrin::turnParallaxSwitch(parallaxSwitch.get(), false); }

// --- Language ----------------------------------------------------------------------

void SettingScene::showLanguagePicker() {
  ebrin::LanguagePicker* picker = ebrin::LanguagePicker::create([this](ebrin::Lang lang) { chooseLanguage(lang); });
  // chooseLanguage finds the picker again by this name, so the two strings must stay the same.
  picker->setName("languagePicker");
  picker->show(this, true);
}

// The order matters: texts and fonts change language first, then the row and the picker are
// brought up to date, and the return to the title comes last because it leaves this screen.
void SettingScene::chooseLanguage(ebrin::Lang lang) {
  Babel::getInstance()->setLanguage(lang);
  engine::FontLibrary::getInstance().setLanguage(ebrin::langToLocale(lang));
  if (languageLabel) {
    languageLabel->setString(ebrin::langToString(lang));
  }
  // Null when no picker is open, as when the function is called directly; the language is changed
  // all the same.
  if (auto* picker = dynamic_cast<ebrin::ModalLayer*>(getChildByName("languagePicker"))) {
    picker->dismiss(true);
  }
  SplashScene::returnToTitle();
}

// --- Name -----------------------------------------------------------------------------

void SettingScene::showNameEditor() {
  // OK closes the editor when the text equals the stored name, without storing or sending it a
  // second time, for instance after Return has already committed it. Any other text goes through
  // commitName, and a refused one leaves the editor open for correction.
  ebrin::NameEditor* editor = ebrin::NameEditor::create(
      ConfigCenter::getInstance()->getUsername(), this, [this](ebrin::NameEditor* editor, const std::string& text) {
        // A name typed but not confirmed with Return is kept as Return keeps it.
        if (text == ConfigCenter::getInstance()->getUsername() || commitName(text)) {
          editor->dismiss(true);
        }
      });
  editor->show(this, true);
}

bool SettingScene::commitName(const std::string& name) {
  // The qualifier is needed: a plain commitName would find this member instead of the shared
  // function. The screen is passed along to carry the error notice.
  if (!ebrin::commitName(name, this)) {
    return false;
  }
  // Null until the Name row has been built; the name is stored by then, and the row reads it when
  // it is made.
  if (nameLabel) {
    nameLabel->setString(name);
  }
  return true;
}

void SettingScene::onEditingBegan(engine::EditBox*) { engine::log("did begin"); }

void SettingScene::onEditingEnded(engine::EditBox* box) { engine::log("did end : %s", box->getText().c_str()); }

void SettingScene::onTextChanged(engine::EditBox*, const std::string& text) { engine::log("change %s", text.c_str()); }

// The result is not used: Return commits the name but leaves the editor open, and OK or a
// dismissal closes it.
void SettingScene::onReturn(engine::EditBox* box) { commitName(box->getText()); }

bool SettingScene::onTouchBegan(engine::Touch*, engine::Event*) { return true; }
