/*
 * Turns the server's JSON answer into LineupItem values, reporting problems as error texts instead
 * of exceptions of its own. parseJSONs checks the outer shape and hands each entry to parseJSON,
 * which reads its fields through member and narrows the numbers with truncated.
 */
#include "scene/CommonUI/LineupItem.h"

namespace ebrin {

namespace {

// A member of `object`: found and of the JSON type `accepts` checks.
template <class Accepts>
Either<std::string, const Json*> member(const Json& object, const char* name, Accepts accepts) {
  const auto found = object.find(name);
  if (found == object.end()) {
    return left(std::string("Not found: ") + name);
  }
  if (!accepts(*found)) {
    return left("Invalid value:" + found->dump());
  }
  // The pointer leads into object, so it must not outlive it.
  return right(&*found);
}

// A number truncated towards zero, held within int (answers come from outside).
int truncated(double number) {
  // Converting a double that does not fit int is undefined in C++, so the limits are tested before
  // the cast: 3.9 gives 3, -3.9 gives -3 and 1e10 gives 2147483647.
  if (number >= 2147483647.0) {
    return 2147483647;
  }
  if (number <= -2147483648.0) {
    return -2147483647 - 1;
  }
  return static_cast<int>(number);
}

}  // namespace

Either<std::string, LineupItem> LineupItem::parseJSON(const Json& value) {
  if (!value.is_object()) {
    return left("Invalid value: " + value.dump());
  }
  const auto isString = [](const Json& v) { return v.is_string(); };
  const auto isNumber = [](const Json& v) { return v.is_number(); };
  // The positions in these two lists are the indices used for read and counted below, so
  // reordering a name means changing the constructor call too.
  const char* const texts[] = {"icon", "store"};
  const char* const numbers[] = {"badge", "star", "count", "soon"};
  std::string read[2];
  double counted[4] = {};
  for (int i = 0; i < 2; ++i) {
    const auto found = member(value, texts[i], isString);
    if (found.isLeft()) {
      return left(found.error());
    }
    read[i] = found.answer()->get<std::string>();
  }
  for (int i = 0; i < 4; ++i) {
    const auto found = member(value, numbers[i], isNumber);
    if (found.isLeft()) {
      return left(found.error());
    }
    counted[i] = found.answer()->get<double>();
  }
  return right(LineupItem(read[0], read[1], static_cast<BadgeState>(truncated(counted[0])), truncated(counted[1]),
                          truncated(counted[2]), truncated(counted[3]) != 0));
}

Either<std::string, std::vector<LineupItem>> LineupItem::parseJSONs(const Json& root) {
  // The order matters: each test makes the next one valid, so no member is read before it is known
  // to exist.
  const bool accepted = root.is_object() && root.contains("result") && root["result"].is_boolean() &&
                        root["result"].get<bool>() && root.contains("data") && root["data"].is_array();
  if (!accepted) {
    return left("Invalid value: " + root.dump());
  }
  std::vector<LineupItem> items;
  for (const Json& entry : root["data"]) {
    auto parsed = parseJSON(entry);
    if (parsed.isLeft()) {
      // One bad entry rejects the whole answer, while an empty array gives an empty list.
      return left(parsed.error());
    }
    items.push_back(parsed.answer());
  }
  return right(std::move(items));
}

}  // namespace ebrin
