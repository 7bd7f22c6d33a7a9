/*
 * Carries out the direction elements embedded in a line of the story, and holds the colour parsing
 * and screen bands that go with them. getStageEffect picks the handling by element name: most
 * directions take effect during the call and return null, while those that animate return an
 * action for the caller to play. A group calls back into getStageEffect for its children, so
 * groups can be nested. The colour helpers share one digit reader, which lets the strict check and
 * the lenient parser agree on what a digit is.
 */
#include "scene/NovelScene/StageDirections.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/LayerColor.h"
#include "scene/NovelScene/ActionBuilder.h"
#include "scene/NovelScene/AudioEngine.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/XmlText.h"

namespace ebrin {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads two digits starting at the given index. The bound is tested before either character is
// read: in "#1f" the pair at 1 gives 1 * 16 + 15 = 31, while the pair at 3 lies past the end and
// gives 0. One bad digit makes the whole pair 0.
uint8_t hexPair(const char* text, std::size_t length, std::size_t at) {
  if (at + 1 >= length) return 0;
  const int high = hexDigit(text[at]);
  const int low = hexDigit(text[at + 1]);
  if (high < 0 || low < 0) return 0;
  return static_cast<uint8_t>(high * 16 + low);
}

// Must list the same names as the comparisons in getStageEffect; a direction added to only one of
// them is handled but not recognised, or the reverse.
constexpr const char* kDirections[] = {"layer", "act", "simultaneous", "bgm", "specialeffect", "quelt_sharestart",
                                       "quelt_shareend"};

engine::FiniteTimeAction* simultaneous(tinyxml2::XMLElement* direction, const StageDirectionTarget& target) {
  engine::logDebug("simlultaneous start");
  std::vector<engine::FiniteTimeAction*> actions;
  for (tinyxml2::XMLElement* child = direction->FirstChildElement(); child; child = child->NextSiblingElement()) {
    // Children such as "layer" or "bgm" take effect here, while the group is being built, and put
    // a null in the list. Only children that return an action play together later.
    actions.push_back(getStageEffect(child, target));
  }
  engine::logDebug("simlultaneous end");
  return combineActions(actions, ActionOrder::Together);
}

}  // namespace

// Null means there is nothing to play, not that something failed: it is also the result for
// directions already carried out. Calling this twice for the same element repeats such effects.
engine::FiniteTimeAction* getStageEffect(tinyxml2::XMLElement* direction, const StageDirectionTarget& target) {
  if (!direction) return nullptr;
  const char* name = direction->Name();
  if (std::strcmp(name, "layer") == 0) {
    engine::logDebug("layer: %s", attributeOrEmpty(direction, "object"));
    // Without a stage, layer changes are dropped and "act" yields no action, but the other
    // directions still work.
    if (target.stage) target.stage->manipulateLayer(direction);
    return nullptr;
  }
  if (std::strcmp(name, "act") == 0) {
    engine::logDebug("act: %s", attributeOrEmpty(direction, "object"));
    return target.stage ? target.stage->getAction(direction) : nullptr;
  }
  if (std::strcmp(name, "simultaneous") == 0) return simultaneous(direction, target);
  if (std::strcmp(name, "bgm") == 0) {
    engine::logDebug("bgm: %s", attributeOrEmpty(direction, "src"));
    bgm(direction);
    return nullptr;
  }
  if (std::strcmp(name, "specialeffect") == 0) {
    engine::logDebug("specialeffect: %s", attributeOrEmpty(direction, "object"));
    return nullptr;
  }
  if (std::strcmp(name, "quelt_sharestart") == 0 || std::strcmp(name, "quelt_shareend") == 0) {
    engine::logDebug("%s", name);
    // Both markers share this branch; the start marker passes true and the end marker false.
    if (target.setShareEnabled) target.setShareEnabled(std::strcmp(name, "quelt_sharestart") == 0);
    return nullptr;
  }
  engine::logDebug("Unknown element: %s", name);
  return nullptr;
}

void showKuroObi(engine::Node* scene) {
  if (!scene) return;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float W = visible.width;
  const float H = visible.height;
  // Written as a negated comparison so that a ratio that is not a number, from a screen of size 0
  // x 0, also returns without bands.
  if (!(W / H < 1.5f)) return;
  // The stage keeps the proportions 1136 x 640 at full screen width. On a 1024 x 768 screen it is
  // about 577 high, which leaves about 95.5 for each band. Below a ratio of 1.5 the stage is
  // always lower than the screen, so the band height is positive.
  const float stageHeight = W / 1136 * 640;
  const float band = static_cast<float>((static_cast<double>(H) - stageHeight) * 0.5);
  const struct {
    float y;
    int z;
  } bands[] = {{H - band, 2}, {0, 3}};
  for (const auto& placement : bands) {
    engine::LayerColor* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), W, band);
    if (!layer) continue;
    layer->setAnchorPoint(engine::Vec2(0, 0));
    layer->setPosition(0, placement.y);
    scene->addChild(layer, placement.z);
  }
}

engine::Color3B parseColor(const char* text) {
  if (!text) return engine::Color3B(255, 255, 255);
  const std::size_t length = std::strlen(text);
  // The pairs start at 1, 3 and 5, after the leading character. "#ff8000" gives (255, 128, 0), and
  // so does the shorter "#ff80", whose blue pair is missing.
  return engine::Color3B(hexPair(text, length, 1), hexPair(text, length, 3), hexPair(text, length, 5));
}

// parseColor turns a bad pair into 0, which looks the same as a genuine 00; this check tells the
// two apart.
bool isColorText(const char* text) {
  if (!text || std::strlen(text) != 7) return false;
  for (std::size_t i = 1; i < 7; ++i) {
    if (hexDigit(text[i]) < 0) return false;
  }
  return true;
}

bool isStageDirection(const char* name) {
  for (const char* known : kDirections) {
    if (name && std::strcmp(known, name) == 0) return true;
  }
  return false;
}

}  // namespace ebrin
