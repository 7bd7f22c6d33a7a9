#pragma once

#include <tinyxml2.h>

#include <vector>

#include "engine/core/Action.h"

namespace ebrin {

class ObjectLayer;

// Turns the step tree of a named action (definition document) into one engine
// action on a stage object. Steps: "sequence" (children one after the other)
// and "fade" ("back" = the key to cross-fade to, otherwise fade out; "duration"
// in milliseconds). Building a fade changes the object's current key at once;
// the pictures change when the action runs.
//
// Every function returns an autoreleased action, or none when nothing was built.

// One step; none (and a log line) for an unknown step.
engine::FiniteTimeAction* createAction(tinyxml2::XMLElement* step, ObjectLayer* object);
// The children of `element` one after the other.
engine::FiniteTimeAction* createSequence(tinyxml2::XMLElement* element, ObjectLayer* object);
// The children of `element` together; what "act" plays for an action element.
engine::FiniteTimeAction* createSpawn(tinyxml2::XMLElement* element, ObjectLayer* object);

enum class ActionOrder { OneAfterAnother, Together };

// Nones dropped; none for no action, the action itself for one, else a
// sequence or a parallel group of them.
engine::FiniteTimeAction* combineActions(const std::vector<engine::FiniteTimeAction*>& actions,
                                         ActionOrder order);

}  // namespace ebrin
