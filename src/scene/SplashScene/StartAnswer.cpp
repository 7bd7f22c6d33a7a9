/*
 * Turns the server's JSON into a StartAnswer in one pass, stopping at the first member that does
 * not fit. The result is built in a local value and handed out only at the end, so the caller gets
 * a complete answer or a reason, never a part. An update answer leaves early, before the other
 * members are looked at.
 */
#include "scene/SplashScene/StartAnswer.h"

#include <cmath>
#include <limits>

namespace ebrin {

namespace {

using Answer = Either<std::string, StartAnswer>;

// A finite number within [low, high], or nothing.
bool numberWithin(const Json& value, double low, double high, double* out) {
  if (!value.is_number()) {
    return false;
  }
  const double number = value.get<double>();
  // The test for finite numbers is needed for NaN, which passes both comparisons. On failure `out`
  // keeps its value.
  if (!std::isfinite(number) || number < low || number > high) {
    return false;
  }
  *out = number;
  return true;
}

}  // namespace

Answer readStartAnswer(const Json& envelope) {
  const auto fail = [](const std::string& why) { return Answer::makeLeft(why); };
  // The order matters: the envelope is constant, so [] may only be used on a member that
  // contains() has found.
  if (!envelope.is_object() || !envelope.contains("data") || !envelope["data"].is_object()) {
    return fail("\"data\" is not an object");
  }
  const Json& data = envelope["data"];
  StartAnswer answer;
  if (data.contains("update")) {
    if (!data["update"].is_boolean()) {
      return fail("\"update\" is not a boolean");
    }
    answer.update = data["update"].get<bool>();
  }
  if (answer.update) {
    if (!data.contains("store") || !data["store"].is_string()) {
      return fail("\"store\" is not a string");
    }
    answer.store = data["store"].get<std::string>();
    // The name, time and presents keep their defaults here, so callers must look at `update`
    // first.
    return Answer::makeRight(std::move(answer));
  }

  if (!data.contains("personal") || !data["personal"].is_object()) {
    return fail("\"personal\" is not an object");
  }
  const Json& personal = data["personal"];
  if (!personal.contains("first") || !personal["first"].is_boolean()) {
    return fail("\"personal\".\"first\" is not a boolean");
  }
  if (!personal.contains("name") || !personal["name"].is_string()) {
    return fail("\"personal\".\"name\" is not a string");
  }
  answer.first = personal["first"].get<bool>();
  answer.name = personal["name"].get<std::string>();

  double unixtime = 0;
  if (!data.contains("unixtime") ||
      !numberWithin(data["unixtime"], 0, std::numeric_limits<std::uint32_t>::max(), &unixtime)) {
    return fail("\"unixtime\" is not a time in seconds");
  }
  // The range check above makes the cast well defined; a fraction is dropped, 12.9 giving 12.
  answer.unixtime = static_cast<std::uint32_t>(unixtime);

  if (!data.contains("presents") || !data["presents"].is_array()) {
    return fail("\"presents\" is not an array");
  }
  // One bad present refuses the whole answer, so none is paid. An empty array is valid.
  for (const Json& present : data["presents"]) {
    double point = 0;
    double id = 0;
    if (!present.is_object() || !present.contains("point") || !present.contains("id") ||
        !numberWithin(present["point"], std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max(), &point) ||
        !numberWithin(present["id"], -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), &id)) {
      return fail("a present is not an object of a number \"point\" and a number \"id\"");
    }
    // Points are cut towards zero, 2.9 to 2 and -2.9 to -2, while the id stays a double.
    answer.presents.push_back({static_cast<std::int32_t>(point), id});
  }
  return Answer::makeRight(std::move(answer));
}

}  // namespace ebrin
