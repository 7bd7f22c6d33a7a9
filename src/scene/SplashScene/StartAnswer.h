#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Either.h"
#include "io/Json.h"

namespace ebrin {

// The API server's answer to "/api/start.php", checked as a whole before
// anything of it is applied: a member that is missing or of another type
// makes the whole answer invalid, so that half an answer is never applied.
// A plain value; reading it touches nothing else (any thread).
struct StartAnswer {
  struct Present {
    std::int32_t point = 0;  // jewels, truncated to an integer
    double id = 0;           // the next start's "present_id"
  };

  // This version must be updated: only `store` is meaningful then.
  bool update = false;
  std::string store;
  bool first = false;  // "personal"."first": the reader has been here before
  std::string name;    // "personal"."name", possibly empty
  std::uint32_t unixtime = 0;
  std::vector<Present> presents;
};

// Reads the "data" of a successful answer envelope. Left names the first
// member that is missing or has another type. "update" may be left out
// (false); when it is true, only a string "store" is required.
Either<std::string, StartAnswer> readStartAnswer(const Json& envelope);

}  // namespace ebrin
