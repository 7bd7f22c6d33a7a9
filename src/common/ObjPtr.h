#pragma once

#include "engine/core/Ref.h"

namespace ebrin {

// Holds one reference to an engine object: retains on construction and copy,
// releases on destruction.
template <typename T>
using ObjPtr = engine::RefPtr<T>;

}  // namespace ebrin
