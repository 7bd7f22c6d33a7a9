#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/StringUtil.h"

namespace ebrin {

// Carriers for building an Either without naming both of its types:
//   Either<std::string, std::string> f() { return left("missing"); }
template <typename T>
struct LeftValue {
  T value;
};
template <typename T>
struct RightValue {
  T value;
};
template <typename T>
LeftValue<std::decay_t<T>> left(T&& value) {
  return {std::forward<T>(value)};
}
template <typename T>
RightValue<std::decay_t<T>> right(T&& value) {
  return {std::forward<T>(value)};
}

// An error (left) or an answer (right), for operations whose failure the caller
// is expected to handle. Reading the side that is not held throws a std::string
// describing the value.
template <typename L, typename R>
class Either {
 public:
  template <typename T, typename = std::enable_if_t<std::is_constructible_v<L, T&&>>>
  Either(LeftValue<T> error) : value_(std::in_place_index<0>, std::move(error.value)) {}
  template <typename T, typename = std::enable_if_t<std::is_constructible_v<R, T&&>>>
  Either(RightValue<T> answer) : value_(std::in_place_index<1>, std::move(answer.value)) {}

  static Either makeLeft(L error) { return Either(LeftValue<L>{std::move(error)}); }
  static Either makeRight(R answer) { return Either(RightValue<R>{std::move(answer)}); }

  bool isLeft() const noexcept { return value_.index() == 0; }
  bool isRight() const noexcept { return value_.index() == 1; }

  const L& error() const {
    if (!isLeft()) {
      throw std::string("Cannot get error from ") + toString();
    }
    return std::get<0>(value_);
  }

  const R& answer() const {
    if (!isRight()) {
      throw std::string("Cannot get answer from ") + toString();
    }
    return std::get<1>(value_);
  }

  // Calls f with the answer when there is one; chainable.
  template <typename F>
  const Either& ifRight(F&& f) const {
    if (isRight()) {
      std::forward<F>(f)(std::get<1>(value_));
    }
    return *this;
  }

  // "<Right[L][R]: value>" or "<Left[L][R]: error>"; answers that are not text
  // show as "???".
  std::string toString() const {
    std::string text = isRight() ? "<Right[" : "<Left[";
    text += demangle(typeid(L));
    text += "][";
    text += demangle(typeid(R));
    text += "]: ";
    text += isRight() ? describe(std::get<1>(value_)) : describe(std::get<0>(value_));
    text += ">";
    return text;
  }

 private:
  template <typename T>
  static std::string describe(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string>) {
      return value;
    } else {
      return "???";
    }
  }

  std::variant<L, R> value_;
};

}  // namespace ebrin
