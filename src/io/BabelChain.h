#pragma once
// Lists of scene nodes whose pictures come from localized resources, built
// declaratively: each element names a factory and the resource paths it
// needs. Running the chain resolves each element's paths through Babel,
// calls its factory with the resolved paths, and appends the node to the
// accumulator, in the order the elements were appended; then the completion
// function gets the accumulator. A path that cannot be resolved, or a
// factory that makes nothing, stops the run with an Exception naming it
// (logged too); the completion function is then not called.
//
//   BabelChain<engine::Array*>(engine::Array::create())
//       .chain(makeButton, "common_ui/bg.webp", "common_ui/bg_on.webp", icon, label)
//       .chain(internal::makeConst(spacer))
//       ([](engine::Array* nodes) { … });
//
// Nothing is built before the chain runs. Main thread (Babel is).

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/Exception.h"
#include "common/StringUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Value.h"
#include "io/Babel.h"

namespace ebrin {

namespace internal {

// The resource paths of one element, in argument order.
template <typename... Paths>
std::vector<std::string> toArray(Paths&&... paths) {
  return {std::string(std::forward<Paths>(paths))...};
}

// How many parameters a factory takes (lambdas, function objects, functions).
template <typename F>
struct Arity : Arity<decltype(&F::operator())> {};
template <typename R, typename... Args>
struct Arity<R (*)(Args...)> : std::integral_constant<std::size_t, sizeof...(Args)> {};
template <typename R, typename... Args>
struct Arity<R(Args...)> : std::integral_constant<std::size_t, sizeof...(Args)> {};
template <typename C, typename R, typename... Args>
struct Arity<R (C::*)(Args...)> : std::integral_constant<std::size_t, sizeof...(Args)> {};
template <typename C, typename R, typename... Args>
struct Arity<R (C::*)(Args...) const> : std::integral_constant<std::size_t, sizeof...(Args)> {};

// `f` with its first string argument fixed to `first`.
template <typename F>
auto bindOne(F f, std::string first) {
  return [f = std::move(f), first = std::move(first)](auto&&... rest) {
    return f(first, std::forward<decltype(rest)>(rest)...);
  };
}

// Calls a factory of `N` string parameters with strings[from], strings[from + 1], …
template <std::size_t N, typename F>
auto callWithResult(F f, const std::vector<std::string>& strings, std::size_t from = 0) {
  if constexpr (N == 0) {
    return f();
  } else {
    return callWithResult<N - 1>(bindOne(std::move(f), strings.at(from)), strings, from + 1);
  }
}

// A factory that returns a value made earlier.
template <typename V>
auto makeConst(V value) {
  return [value] { return value; };
}

// Where a chain of engine arrays puts its nodes.
inline void append(engine::Array* array, engine::Node* node) { array->addObject(node); }

}  // namespace internal

template <typename T>
class BabelChain;

// The state of a chain: one step that, given a continuation, builds every
// element appended so far into the accumulator and then hands it on.
template <typename T>
class BabelChainBase {
 public:
  using Continuation = std::function<void(T)>;
  using Step = std::function<void(const Continuation&)>;

  explicit BabelChainBase(T accumulator) : step([accumulator](const Continuation& k) { k(accumulator); }) {}

  // Runs every element in order, then `completion` once with the accumulator.
  void operator()(const Continuation& completion) const { step(completion); }

 protected:
  Step step;
};

// A chain under construction: `chain` appends one element and returns the chain.
template <typename T>
class BabelChain : public BabelChainBase<T> {
 public:
  using BabelChainBase<T>::BabelChainBase;
  using typename BabelChainBase<T>::Continuation;
  using typename BabelChainBase<T>::Step;

  // `factory` takes one std::string per path (the resolved path) and returns
  // a node, or nullptr when it cannot make one.
  template <typename Factory, typename... Paths>
  BabelChain& chain(Factory factory, Paths&&... paths) {
    static_assert(internal::Arity<Factory>::value == sizeof...(Paths),
                  "a chain element takes as many paths as its factory takes parameters");
    std::vector<std::string> list = internal::toArray(std::forward<Paths>(paths)...);
    Step previous = std::move(this->step);
    this->step = [previous = std::move(previous), factory = std::move(factory),
                  list = std::move(list)](const Continuation& k) {
      previous([&](T accumulator) {
        const auto resolved = Babel::getInstance()->tryFind(list);
        if (resolved.isLeft()) {
          engine::log("%s", resolved.error().c_str());
          EBRIN_THROW(resolved.error());
        }
        engine::Node* node = internal::callWithResult<sizeof...(Paths)>(factory, resolved.answer());
        if (node == nullptr) {
          const std::string message =
              format("Oops. Failed to resolve element with: [%s]", join(resolved.answer(), ", ").c_str());
          engine::log("%s", message.c_str());
          EBRIN_THROW(message);
        }
        internal::append(accumulator, node);
        k(accumulator);
      });
    };
    return *this;
  }
};

}  // namespace ebrin
