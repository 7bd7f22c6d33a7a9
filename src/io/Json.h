#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "common/Either.h"

namespace ebrin {

// The JSON value of the API server's answers.
using Json = nlohmann::json;

// Parses a whole document. A failure gives
// "syntax error at line N near: " and the rest of the offending input line.
Either<std::string, Json> parseJson(const std::string& text);

}  // namespace ebrin
