#pragma once

#include <cstdarg>
#include <exception>
#include <string>

#include "common/Format.h"

namespace ebrin {

// The system's exception: a formatted message with the source location of the
// thrower. Construction never throws, even when formatting fails, so that a
// failure report cannot itself turn into std::terminate.
class Exception : public std::exception {
 public:
  Exception(const char* file, unsigned line) noexcept;
  Exception(const char* file, unsigned line, const char* fmt, ...) noexcept
      __attribute__((format(printf, 4, 5)));
  Exception(const char* file, unsigned line, const char* fmt, va_list args) noexcept;

  // A std::string without arguments is the message itself, not a format (as
  // for format()).
  template <typename S, typename... Args,
            typename = std::enable_if_t<std::is_same_v<std::decay_t<S>, std::string>>>
  Exception(const char* file, unsigned line, const S& fmt, Args... args) noexcept {
    static_assert((internal::isPrintfArgument<Args> && ...),
                  "Exception takes numbers and pointers; pass strings as .c_str()");
    if constexpr (sizeof...(Args) == 0) {
      init(file, line, "%s", fmt.c_str());
    } else {
      init(file, line, fmt.c_str(), args...);
    }
  }

  ~Exception() override = default;

  const char* what() const noexcept override;

  void init(const char* file, unsigned line, const char* fmt, ...) noexcept
      __attribute__((format(printf, 4, 5)));
  void init(const char* file, unsigned line, const char* fmt, va_list args) noexcept;

  std::string msg() const { return message_; }
  std::string file() const { return file_; }
  int line() const noexcept { return line_; }

 private:
  std::string prefix_;
  std::string message_;
  std::string file_;
  std::string text_;
  int line_ = -1;
};

}  // namespace ebrin

// Throws an ebrin::Exception located at the throw site.
#define EBRIN_THROW(...) throw ::ebrin::Exception(__FILE__, __LINE__, __VA_ARGS__)
