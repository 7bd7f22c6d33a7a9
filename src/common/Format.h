#pragma once

#include <cstdarg>
#include <string>
#include <type_traits>

namespace ebrin {

// printf-style formatting into a std::string. The result is at most 8191 bytes;
// longer output is cut, so callers building unbounded text should concatenate.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatv(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));
std::string formatv(const std::string& fmt, va_list args);

namespace internal {
// Arguments that may travel through a C variadic call: the compiler cannot check
// a run-time format string, so at least the argument kinds are checked here.
template <typename T>
constexpr bool isPrintfArgument =
    std::is_arithmetic_v<std::decay_t<T>> || std::is_pointer_v<std::decay_t<T>> ||
    std::is_enum_v<std::decay_t<T>> || std::is_null_pointer_v<std::decay_t<T>>;
}  // namespace internal

// The same with a format held in a std::string. A literal format goes to the
// overload above, where the compiler checks it against the arguments. A
// std::string without arguments is text, not a format: a message that came
// from outside must not be able to make printf read arguments that are not there.
template <typename S, typename... Args,
          typename = std::enable_if_t<std::is_same_v<std::decay_t<S>, std::string>>>
std::string format(const S& fmt, Args... args) {
  static_assert((internal::isPrintfArgument<Args> && ...),
                "format takes numbers and pointers; pass strings as .c_str()");
  if constexpr (sizeof...(Args) == 0) {
    return fmt.substr(0, fmt.find('\0')).substr(0, 8191);
  } else {
    return format(fmt.c_str(), args...);
  }
}

}  // namespace ebrin
