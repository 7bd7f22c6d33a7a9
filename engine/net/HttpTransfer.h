#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace engine {

// What the worker needs of a request: a plain copy, so that the worker never
// touches an engine object (their reference counts belong to the main thread).
struct HttpTransfer {
  std::uint64_t id = 0;
  std::string url;
  HttpRequest::Type type = HttpRequest::Type::Get;
  std::vector<char> body;
  std::vector<std::string> headers;
  long connectTimeoutMs = 0;
  long totalTimeoutMs = 0;
  // The most bytes the answer may hold once decoded, headers included.
  std::size_t maxAnswerBytes = 0;
};

struct HttpTransferResult {
  std::uint64_t id = 0;
  bool succeeded = false;  // transferred and answered 2xx
  long responseCode = 0;
  std::vector<char> body;
  std::vector<std::string> headers;
  std::string errorText;
};

}  // namespace engine
