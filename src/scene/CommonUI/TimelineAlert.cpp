/*
 * Shows a modal question over its parent layer and turns the answer into a restart or a removal.
 * create makes the dialog without its pictures; layOut adds them on entering, when the parent's
 * size is known. OK goes through onTap to a callback in the next frame that calls startAt on the
 * delegate, and cancel goes through onClose. The restarting flag, once set, blocks a second OK and
 * any cancel.
 */
#include "scene/CommonUI/TimelineAlert.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "view/TapButton.h"
#include "view/TimelineAdapter.h"

namespace ebrin {

namespace {

const char* const kRestartKey = "TimelineAlert::restart";

}  // namespace

TimelineAlert* TimelineAlert::create(TimelineAdapter* delegate, const TimelineItem& point) {
  auto* alert = new (std::nothrow) TimelineAlert(delegate, point);
  if (alert == nullptr) {
    return nullptr;
  }
  // Until autorelease is called nothing else owns the alert, so a failed init has to delete it
  // here.
  if (!alert->init()) {
    delete alert;
    return nullptr;
  }
  alert->autorelease();
  return alert;
}

TimelineAlert::TimelineAlert(TimelineAdapter* delegate, TimelineItem point)
    : delegate(delegate), point(std::move(point)) {}

TimelineAlert::~TimelineAlert() = default;

bool TimelineAlert::init() {
  if (!engine::Layer::init()) {
    return false;
  }
  setSwallowsTouches(true);
  setTouchEnabled(true);
  return true;
}

void TimelineAlert::onEnter() {
  // okButton doubles as the mark that the layout is done, so entering again does not add the
  // children twice.
  if (okButton == nullptr) {
    layOut();
  }
  engine::Layer::onEnter();
}

void TimelineAlert::layOut() {
  // The cast is to a reference, so a parent that is not a layer throws std::bad_cast.
  const engine::Layer& parent = dynamic_cast<const engine::Layer&>(*getParent());
  const engine::Size size = parent.getContentSize();
  const engine::Vec2 centre(size.width / 2, size.height / 2);
  Babel* babel = Babel::getInstance();

  engine::Sprite* background = engine::Sprite::create(babel->find("common_ui/menu-bg.webp"));
  engine::Sprite* text = engine::Sprite::create(babel->find("ui/circle_timeline_overlaytext_restart.webp"));
  okButton = TapButton::create(babel->find("common_ui/circle_center_ok.webp"),
                               babel->find("common_ui/circle_center_ok_on.webp"));
  cancelButton = TapButton::create(babel->find("common_ui/circle_center_cancel.webp"),
                                   babel->find("common_ui/circle_center_cancel_on.webp"));
  // No child has been added yet, so a missing picture leaves no partial layout, and the cleared
  // okButton lets the next onEnter try again.
  if (background == nullptr || text == nullptr || okButton == nullptr || cancelButton == nullptr) {
    okButton = cancelButton = nullptr;
    return;
  }
  background->setScaleX(size.width / background->getContentSize().width);
  background->setScaleY(size.height / background->getContentSize().height);
  background->setPosition(centre);
  addChild(background, 0, kBackgroundTag);

  const engine::Size o = text->getContentSize();
  const engine::Size ok = okButton->getContentSize();
  const engine::Size cancel = cancelButton->getContentSize();
  // Text and overhanging button halves must fit two thirds of the parent. For a 900 by 600 parent,
  // a 500 by 200 text and 100 by 100 buttons, byWidth is 1 and byHeight about 1.33, so the scale
  // is 1.
  const double byWidth = (size.width / 1.5) / (o.width + (ok.width + cancel.width) / 2.0);
  const double byHeight = (size.height / 1.5) / (o.height + std::max(ok.height, cancel.height));
  const auto scale = static_cast<float>(std::min(byWidth, byHeight));

  text->setScale(scale);
  text->setPosition(centre);
  addChild(text, 0, kTextTag);

  // The buttons are centred on the text's lower corners.
  okButton->setScale(scale);
  // In that example the text's lower left corner is (200, 200) and OK is placed at (150, 150);
  // cancel goes to (650, 150).
  okButton->setPosition(engine::Vec2(centre.x - scale * o.width / 2 - scale * ok.width / 2,
                                     centre.y - scale * o.height / 2 - scale * ok.height / 2));
  okButton->setOnTapHandler([this](engine::Touch*, engine::Node*) { onTap(); });
  addChild(okButton);
  cancelButton->setScale(scale);
  cancelButton->setPosition(engine::Vec2(centre.x + scale * o.width / 2 - scale * cancel.width / 2,
                                         centre.y - scale * o.height / 2 - scale * cancel.height / 2));
  cancelButton->setOnTapHandler([this](engine::Touch*, engine::Node*) { onClose(); });
  addChild(cancelButton);
}

bool TimelineAlert::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void TimelineAlert::onTap() {
  if (restarting || delegate == nullptr) {
    return;
  }
  restarting = true;
  // The restart closes the gallery: this dialog, its buttons and the tapped
  // item go while the OK button is still handling its tap. It runs in the
  // next frame instead, from copies of what it needs.
  TimelineAdapter* scene = delegate;
  const TimelineItem at = point;
  scheduleOnce(
      [scene, at](float) {
        // startAt can destroy the dialog and with it this callback and its captures, so the point
        // is first copied to the stack.
        const TimelineItem restartAt = at;
        scene->startAt(restartAt);
      },
      0, kRestartKey);
}

void TimelineAlert::onClose() {
  // The pending restart is scheduled on this node, so the node has to stay until it has run.
  if (restarting) {
    return;
  }
  removeFromParentAndCleanup(true);
}

bool TimelineAlert::dismiss() {
  if (restarting) {
    return false;
  }
  // The dialog may be destroyed in this call, so no member may be used after it.
  onClose();
  return true;
}

}  // namespace ebrin
