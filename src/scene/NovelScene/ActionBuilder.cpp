/*
 * Builds engine actions recursively from XML steps. createSequence() and createSpawn() hand an
 * element's children to createChildren(), which calls createAction() on each in document order and
 * joins the results with combineActions(); a nested "sequence" step goes the same way again. A
 * step that yields nothing is a null pointer, which is dropped at the joining and does not stop
 * its siblings.
 */
#include "scene/NovelScene/ActionBuilder.h"

#include <cmath>
#include <cstring>

#include "engine/core/Actions.h"
#include "engine/core/Log.h"
#include "scene/NovelScene/ObjectLayer.h"

namespace ebrin {

namespace {

engine::FiniteTimeAction* createFade(tinyxml2::XMLElement* step, ObjectLayer* object) {
  if (!object) return nullptr;
  double milliseconds = 0;
  // A missing or non-numeric duration becomes 0; "500" becomes 0.5 seconds below.
  if (step->QueryDoubleAttribute("duration", &milliseconds) != tinyxml2::XML_SUCCESS) milliseconds = 0;
  float seconds = static_cast<float>(milliseconds / 1000);
  // A fade without end would hold its line, and every touch, for good.
  if (!std::isfinite(seconds) || seconds < 0) {
    // The attribute is present whenever this runs: without it the duration is 0, which passes the
    // test above, so the format gets a string.
    engine::logWarning("ActionBuilder: fade duration=\"%s\" is negative or not finite; taken as 0",
                       step->Attribute("duration"));
    seconds = 0;
  }
  if (const char* back = step->Attribute("back")) return object->switchToWithFadeInAction(back, seconds);
  return object->removeLayerWithFadeOutAction(seconds);
}

engine::FiniteTimeAction* createChildren(tinyxml2::XMLElement* element, ObjectLayer* object, ActionOrder order) {
  if (!element) return nullptr;
  std::vector<engine::FiniteTimeAction*> actions;
  for (tinyxml2::XMLElement* step = element->FirstChildElement(); step; step = step->NextSiblingElement()) {
    actions.push_back(createAction(step, object));
  }
  return combineActions(actions, order);
}

}  // namespace

engine::FiniteTimeAction* combineActions(const std::vector<engine::FiniteTimeAction*>& actions,
                                         ActionOrder order) {
  std::vector<engine::FiniteTimeAction*> built;
  for (engine::FiniteTimeAction* action : actions) {
    if (action) built.push_back(action);
  }
  if (built.empty()) return nullptr;
  // The engine's groups are made for two or more actions: a spawn of an unknown step and one fade
  // is just that fade.
  if (built.size() == 1) return built.front();
  if (order == ActionOrder::OneAfterAnother) return engine::Sequence::create(built);
  return engine::Spawn::create(built);
}

engine::FiniteTimeAction* createAction(tinyxml2::XMLElement* step, ObjectLayer* object) {
  if (!step) return nullptr;
  const char* name = step->Name();
  if (std::strcmp(name, "sequence") == 0) return createSequence(step, object);
  if (std::strcmp(name, "fade") == 0) return createFade(step, object);
  engine::logDebug("Warning: Unknown action: %s", name);
  return nullptr;
}

engine::FiniteTimeAction* createSequence(tinyxml2::XMLElement* element, ObjectLayer* object) {
  return createChildren(element, object, ActionOrder::OneAfterAnother);
}

engine::FiniteTimeAction* createSpawn(tinyxml2::XMLElement* element, ObjectLayer* object) {
  return createChildren(element, object, ActionOrder::Together);
}

}  // namespace ebrin
