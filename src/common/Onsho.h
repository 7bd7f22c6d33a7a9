#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "engine/core/Log.h"

namespace ebrin {

// The result of one HTTP request: status 0 with the answer, or a failure
// status with an error text.
//   1  the transfer failed, or the HTTP status was not 200
//   2  (JSON) the body is not JSON
//   3  (JSON) the body is JSON but not a successful answer ("API error.")
// Test status() first; reading the side that is not held is a programming
// error and throws std::logic_error.
template <typename T>
class Onsho {
 public:
  static constexpr std::int32_t kSuccess = 0;
  static constexpr std::int32_t kTransferFailed = 1;
  static constexpr std::int32_t kNotJson = 2;
  static constexpr std::int32_t kApiError = 3;

  static Onsho success(T answer) { return Onsho(kSuccess, Value(std::in_place_index<0>, std::move(answer))); }
  static Onsho failure(std::int32_t status, std::string error) {
    return Onsho(status, Value(std::in_place_index<1>, std::move(error)));
  }

  std::int32_t status() const noexcept { return status_; }
  bool succeeded() const noexcept { return status_ == kSuccess; }

  const T& value() const {
    if (status_ != kSuccess) {
      const std::string message = format("[%s] Shutugeki has not succeeded. Code: %d",
                                         demangle(typeid(Onsho)).c_str(), status_);
      engine::log("%s", message.c_str());
      throw std::logic_error(message);
    }
    return std::get<0>(value_);
  }

  const std::string& error() const {
    if (status_ == kSuccess) {
      const std::string message = format("[%s] Shutugeki has succeeded. Code: %d",
                                         demangle(typeid(Onsho)).c_str(), status_);
      engine::log("%s : %s", "error", message.c_str());
      throw std::logic_error(message);
    }
    return std::get<1>(value_);
  }

 private:
  using Value = std::variant<T, std::string>;
  Onsho(std::int32_t status, Value value) : status_(status), value_(std::move(value)) {}

  std::int32_t status_;
  Value value_;
};

}  // namespace ebrin
