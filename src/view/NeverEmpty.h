#pragma once

#include <functional>
#include <utility>

namespace ebrin {

// A handler that is never empty: the given one, or one that does nothing, so
// that a widget calls its handlers without checking them first.
template <class R, class... Args>
std::function<R(Args...)> neverEmpty(std::function<R(Args...)> handler) {
  if (handler) {
    return handler;
  }
  return [](Args...) { return R(); };
}

}  // namespace ebrin
