/*
 * Runs one roulette from entrance to exit. The layer slides in, trades its waiting picture for a
 * start button, and on a tap moves a highlight round the wheel from a frame callback that steps
 * ever more slowly. When that stops, the segment lit decides the jewels, which are credited to
 * Watchdog before their number is shown; then the layer slides out and tells its delegate. The
 * flags and the button pointer keep each stage from being entered twice.
 */
#include "scene/SplashScene/RouletteLayer.h"

#include <cstdlib>
#include <ctime>

#include "common/Format.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "io/Watchdog.h"

namespace {

constexpr const char* kTimerKey = "timer";
const engine::Color3B kNumberColor(129, 216, 208);

// -1: a random start for every spin.
int& fixedStart() {
  static int start = -1;
  return start;
}

engine::Sprite* picture(const std::string& path) {
  return engine::Sprite::create(ebrin::Babel::getInstance()->find(path));
}

int startIndex() {
  if (fixedStart() >= 0) {
    return fixedStart();
  }
  srand48(time(nullptr));
  return static_cast<int>(lrand48() % RouletteLayer::kSegments);
}

}  // namespace

// Shares its index with `highlights`: ending on segment 0 pays 150, on segment 1 pays 60. The
// order must match the wheel picture.
const std::array<int, RouletteLayer::kSegments>& RouletteLayer::payouts() {
  static const std::array<int, kSegments> table = {150, 60, 90, 60, 30, 60, 120, 60, 90, 60, 30, 60};
  return table;
}

// An index outside 0 to kSegments - 1 puts back -1 and with it the random start.
void RouletteLayer::fixStartIndex(int index) { fixedStart() = index >= 0 && index < kSegments ? index : -1; }

RouletteLayer* RouletteLayer::create() { return engine::createAutoreleased<RouletteLayer>(); }

bool RouletteLayer::init() {
  if (!engine::Layer::init()) {
    return false;
  }
  const engine::Size size = engine::Director::getInstance()->getWinSize();
  // The pictures are drawn for a height of 640: a window 1280 high gives a scale of 2.
  scale = size.height / 640;
  const engine::Vec2 centre(size.width / 2, size.height / 2);

  engine::Sprite* wheel = picture("common_ui/bg_roulette.webp");
  engine::Sprite* waiting = picture("ui/roulette_button_01.webp");
  if (wheel == nullptr || waiting == nullptr) {
    return false;
  }
  wheel->setPosition(centre);
  wheel->setScale(scale);
  addChild(wheel, 0);
  waiting->setPosition(centre);
  waiting->setScale(scale);
  addChild(waiting, 3, kButtonTag);

  for (int segment = 0; segment < kSegments; ++segment) {
    // Picture numbers start at 1, so segment 0 loads "roulette_focus01".
    engine::Sprite* highlight = picture(ebrin::format("common_ui/roulette_focus%02d.webp", segment + 1));
    if (highlight == nullptr) {
      return false;
    }
    highlight->setPosition(centre);
    highlight->setScale(scale);
    highlight->setVisible(false);
    addChild(highlight, 2);
    highlights[segment] = highlight;
  }

  // Starts one window width to the right; the button is offered once the half-second slide has
  // ended.
  setPosition(engine::Vec2(size.width, 0));
  runAction(engine::Sequence::create(
      {engine::MoveTo::create(0.5f, engine::Vec2(0, 0)), engine::CallFunc::create([this] { enableRoulette(); })}));
  return true;
}

void RouletteLayer::enableRoulette() {
  if (offered) {
    return;
  }
  offered = true;
  // The waiting picture goes and the menu takes over its tag, so the same call in `timer` later
  // removes the menu.
  removeChildByTag(kButtonTag, true);

  ebrin::Babel* babel = ebrin::Babel::getInstance();
  startButton = engine::MenuItemImage::create(babel->find("ui/roulette_button_02.webp"),
                                              babel->find("ui/roulette_button_02_on.webp"),
                                              [this](engine::Ref* sender) { runRoulette(sender); });
  const engine::Vec2 at = highlights[0]->getPosition();
  startButton->setPosition(at);
  startButton->setScale(scale);
  engine::Menu* menu = engine::Menu::create({startButton});
  menu->setPosition(engine::Vec2(0, 0));
  addChild(menu, 3, kButtonTag);

  engine::Sprite* plate = picture("common_ui/roulette_num.webp");
  plate->setPosition(at);
  plate->setScale(1.3f * scale);
  plate->setVisible(false);
  plate->setOpacity(0);
  addChild(plate, 2);
  plate->runAction(engine::Spawn::create(
      {engine::Show::create(), engine::ScaleTo::create(0.5f, scale), engine::FadeIn::create(0.5f)}));
}

void RouletteLayer::runRoulette(engine::Ref*) {
  if (spinning || startButton == nullptr || !startButton->isEnabled()) {
    return;
  }
  startButton->setEnabled(false);
  spinning = true;
  index = startIndex();
  framesSinceStep = 0;
  slowdown = 0;
  schedule([this](float dt) { timer(dt); }, kTimerKey);
}

// Counts frames and ignores the elapsed time. The highlight moves once the frames since its last
// step exceed `slowdown`: at 0.5 on every frame, at 2 on the third. Since both counters start at 0
// for a spin, the number of steps is fixed and the start index alone decides where it ends.
void RouletteLayer::timer(float) {
  ++framesSinceStep;
  slowdown += kSlowdownStep;
  if (framesSinceStep > slowdown) {
    highlights[index]->setVisible(false);
    index = (index + 1) % kSegments;
    highlights[index]->setVisible(true);
    framesSinceStep = 0;
  }
  if (slowdown <= kSlowdownEnd) {
    return;
  }
  // Stopped before the payout, so that no further frame can credit the jewels again.
  unscheduleAllCallbacks();
  spinning = false;
  removeChildByTag(kButtonTag, true);
  // The button left with its menu; null also makes runRoulette turn down a later call.
  startButton = nullptr;
  const engine::Vec2 at = highlights[0]->getPosition();

  engine::Sprite* finished = picture("ui/roulette_button_03.webp");
  finished->setPosition(at);
  finished->setScale(scale);
  addChild(finished, 3);

  const int jewels = payouts()[index];
  ebrin::Watchdog::getInstance()->addPoint(jewels);

  engine::Label* number = engine::Label::createWithSystemFont(ebrin::format("%d", jewels), "", 80);
  number->setColor(kNumberColor);
  number->enableStroke(engine::Color3B::black(), 3 * scale);
  number->setPosition(engine::Vec2(at.x, at.y + 10 * scale));
  // Starts at ten times its final size and shrinks into place as it fades in.
  number->setScale(10 * scale);
  number->setVisible(false);
  number->setOpacity(0);
  addChild(number, 4);
  number->runAction(engine::Sequence::create(
      {engine::Spawn::create(
           {engine::Show::create(), engine::ScaleTo::create(0.5f, scale), engine::FadeIn::create(0.5f)}),
       engine::CallFunc::create([this, number] { backToSplash(number); })}));
}

// Holds the result for a second, then slides out to the right; the number is removed only when it
// is out of sight, and the delegate hears last.
void RouletteLayer::backToSplash(engine::Label* label) {
  const float width = engine::Director::getInstance()->getWinSize().width;
  runAction(engine::Sequence::create({engine::DelayTime::create(1), engine::MoveBy::create(0.5f, engine::Vec2(width, 0)),
                                      engine::CallFunc::create([label] { label->removeFromParentAndCleanup(true); }),
                                      engine::CallFuncN::create([this](engine::Node* node) { clean(node); })}));
}

void RouletteLayer::clean(engine::Node*) {
  if (delegate != nullptr) {
    delegate->rouletteDidRemoveFromParent();
  }
}
