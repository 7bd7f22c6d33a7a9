#include "view/ScreenScale.h"

#include "engine/core/Director.h"

namespace ebrin {

namespace {

// The width of the screen the interface's pictures are drawn for.
constexpr float kDesignWidth = 1136;

}  // namespace

float screenScale() { return engine::Director::getInstance()->getVisibleSize().width / kDesignWidth; }

}  // namespace ebrin
