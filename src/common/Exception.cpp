/*
 * Builds an exception's whole text at construction, so that what() only hands out a stored string.
 * The constructors here all end in the va_list form of init, which fills in location, prefix and
 * message in turn and lets no exception out.
 */
#include "common/Exception.h"

namespace ebrin {

namespace {
constexpr const char* kFailedToFormat = "[BUG] Failed to format string!!";
}

Exception::Exception(const char* file, unsigned line) noexcept { init(file, line, "%s", ""); }

Exception::Exception(const char* file, unsigned line, const char* fmt, ...) noexcept {
  va_list args;
  va_start(args, fmt);
  init(file, line, fmt, args);
  va_end(args);
}

Exception::Exception(const char* file, unsigned line, const char* fmt, va_list args) noexcept {
  init(file, line, fmt, args);
}

void Exception::init(const char* file, unsigned line, const char* fmt, ...) noexcept {
  va_list args;
  va_start(args, fmt);
  // A va_list argument selects the va_list overload, since a match through an ellipsis ranks last;
  // otherwise this would call itself without end.
  init(file, line, fmt, args);
  va_end(args);
}

void Exception::init(const char* file, unsigned line, const char* fmt, va_list args) noexcept {
  try {
    line_ = static_cast<int>(line);
    file_ = file != nullptr ? file : "";
    prefix_ = format("(in %s:%d): ", file_.c_str(), line_);
    message_ = formatv(fmt, args);
    text_ = prefix_ + message_;
  } catch (...) {
    // Out of memory while describing a failure: keep whatever can still be said.
    try {
      line_ = 0;
      file_ = __FILE__;
      prefix_ = "line ? in " + file_ + ": ";
      message_ = kFailedToFormat;
      text_ = prefix_ + message_;
    } catch (...) {
      text_.clear();
    }
  }
}

const char* Exception::what() const noexcept {
  return text_.empty() ? kFailedToFormat : text_.c_str();
}

}  // namespace ebrin
