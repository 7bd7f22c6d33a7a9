/*
 * Builds the choice menu from a "select" element and turns each option into an action that moves
 * the reading cursor. init lays out the backdrop, the heading and an empty menu; setOptions then
 * fills that menu, so init must have succeeded before it. A click reaches the action through the
 * button's callback, which records the pick in the reading route, moves the cursor or runs the
 * option's script, and finally calls the completion callback.
 */
#include "scene/NovelScene/SelectLayer.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "scene/Comment/CommentManager.h"
#include "scene/NovelScene/ReadingRoute.h"
#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/NovelScene/TextMenuItem.h"
#include "scene/NovelScene/WordLayer.h"
#include "view/ScreenScale.h"

namespace ebrin {

namespace {

// Moves the cursor to the start of a scenario and asks for its comments.
void enterScenario(int scenarioId) {
  ScriptDataManager::getInstance()->setCursor(scenarioId, 1);
  CommentManager::sharedInstance()->requireCommentArray(scenarioId);
}

// What choosing the option does.
std::function<void()> optionAction(const tinyxml2::XMLElement& option, const SelectLayer::Done& done) {
  // A missing, non-numeric or zero target all read as 0 and fall through to "evaluate". With
  // target="3" the option goes to scenario 3 and any "evaluate" beside it is not run.
  const int target = option.IntAttribute("target", 0);
  if (target != 0) {
    return [target, done] {
      enterScenario(target);
      done(target);
    };
  }
  const char* evaluate = option.Attribute("evaluate");
  if (evaluate == nullptr) {
    return [] {};
  }
  // The script is copied into a string because the attribute's text belongs to the document, which
  // a reload may free before the reader clicks.
  return [code = std::string(evaluate), done] {
    ScenarioLuaEngine* lua = ScenarioLuaEngine::getInstance();
    // False here, unlike in the walk of ScriptDataManager: the jump is read back from the engine
    // below and applied through enterScenario.
    lua->executeString(code, false);
    if (!lua->isJumped()) {
      done(0);
      return;
    }
    // A choice always starts the scenario it jumps to at its first item.
    const int scenario = lua->getJumpScenario();
    // The cursor moves before done is called, so the callback already finds the new position.
    enterScenario(scenario);
    done(scenario);
  };
}

}  // namespace

SelectLayer* SelectLayer::create() { return engine::createAutoreleased<SelectLayer>(); }

SelectLayer::~SelectLayer() = default;

bool SelectLayer::init() {
  // The layer's own colour rectangle is empty and transparent; the backdrop picture is what covers
  // the screen.
  if (!engine::LayerColor::init(engine::Color4B(0, 0, 0, 0), 0, 0)) {
    return false;
  }
  const engine::Size size = engine::Director::getInstance()->getVisibleSize();
  Babel* babel = Babel::getInstance();

  engine::Sprite* backdrop = engine::Sprite::create(babel->find("common_ui/menu-bg.webp"));
  engine::Sprite* heading = engine::Sprite::create(babel->find("ui/choice_text_.webp"));
  menu = engine::Menu::create();
  if (backdrop == nullptr || heading == nullptr || menu == nullptr) {
    return false;
  }
  const engine::Size backdropSize = backdrop->getContentSize();
  // Width and height are stretched separately to fill the screen. A 1000 x 500 picture on a 1200 x
  // 900 screen gets the factors 1.2 and 1.8.
  backdrop->setScaleX(size.width / backdropSize.width);
  backdrop->setScaleY(size.height / backdropSize.height);
  backdrop->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  backdrop->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  addChild(backdrop, 1);

  // The heading takes only the backdrop's width factor, on both axes, so it grows with the screen
  // without being distorted.
  heading->setScale(size.width / backdropSize.width);
  heading->setAnchorPoint(engine::Vec2(0.5f, 1));
  // Anchored at its top centre, so its upper edge lies 30 units below the top of the screen.
  heading->setPosition(engine::Vec2(size.width / 2, size.height - 30));
  addChild(heading, 2);

  // A reader with a mouse sees which option a click would pick.
  menu->setHoverEnabled(true);
  addChild(menu, 3);
  setOpacity(0);
  return true;
}

// Children with other names do not count, in line with setOptions, which makes buttons from
// "option" elements only. A null item gives false.
bool SelectLayer::isEmpty(const tinyxml2::XMLElement* item) {
  return item != nullptr && std::strcmp(item->Name(), "select") == 0 && item->FirstChildElement("option") == nullptr;
}

// Adds to whatever the menu already holds; buttons from an earlier call are not removed.
void SelectLayer::setOptions(tinyxml2::XMLElement* select, Done done) {
  // Calling an empty std::function throws, so a missing callback becomes one that does nothing.
  if (!done) {
    done = [](int) {};
  }
  const float scale = screenScale();
  Babel* babel = Babel::getInstance();
  const std::string normal = babel->find("common_ui/bg_choice_text.webp");
  const std::string pressed = babel->find("common_ui/bg_choice_text_selected.webp");

  // The choice's place in the story, for the route: its scenario holds its "contents".
  const tinyxml2::XMLNode* contents = select->Parent();
  // Each step up the tree may be missing, or the holder may be the document and not an element;
  // the scenario id is then 0.
  const tinyxml2::XMLNode* holder = contents != nullptr ? contents->Parent() : nullptr;
  const tinyxml2::XMLElement* scenario = holder != nullptr ? holder->ToElement() : nullptr;
  const int scenarioId = scenario != nullptr ? scenario->IntAttribute("id", 0) : 0;
  const int choiceId = select->IntAttribute("id", 0);
  int number = 0;
  for (tinyxml2::XMLElement* option = select->FirstChildElement("option"); option != nullptr;
       option = option->NextSiblingElement("option")) {
    const char* text = option->GetText();
    engine::logDebug("option: %s", text != nullptr ? text : "");
    // The captures are evaluated now, once per option, so the buttons carry 1, 2, 3 and so on in
    // document order, and the option's attributes are not read again at the click.
    std::function<void()> action = [picked = ++number, scenarioId, choiceId, act = optionAction(*option, done)] {
      // Recorded before the action, which may move the cursor and hand control to the callback.
      ReadingRoute::getInstance()->pickOption(scenarioId, choiceId, picked);
      act();
    };

    engine::Label* label = engine::Label::createWithSystemFont(
        WordLayer::replaceName(text), "Arial", 33, engine::Size(), engine::TextHAlignment::Center,
        engine::TextVAlignment::Center);
    label->setColor(engine::Color3B::black());
    // Each button gets sprites of its own, since a node can have only one parent. The label was
    // made without dimensions and receives the size of the normal picture inside create.
    TextMenuItem* button =
        TextMenuItem::create(label, engine::Sprite::create(normal), engine::Sprite::create(pressed),
                             [action = std::move(action)](engine::Ref*) { action(); });
    button->setScale(scale);
    menu->addChild(button);
  }
  // Done after the loop, because the layout has to take in all the buttons.
  menu->alignItemsVertically();
}

}  // namespace ebrin
