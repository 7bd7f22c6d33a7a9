#pragma once
// One title of the maker's lineup, as the API server lists it
// ("/api/lineup.php"): its icon and store addresses, a badge, a rating in
// half stars, a count and a mark for titles not out yet. A plain value.

#include <string>
#include <vector>

#include "common/Either.h"
#include "io/Json.h"

namespace ebrin {

struct LineupItem {
  // 1: the "new" badge, 2: the "hot" badge; any other value: none.
  enum BadgeState : int { None = 0, New = 1, Hot = 2 };

  LineupItem(std::string icon, std::string store, BadgeState badge, int star, int count, bool soon)
      : icon(std::move(icon)), store(std::move(store)), badge(badge), star(star), count(count), soon(soon) {}

  // One entry: an object with "icon" and "store" (strings) and "badge",
  // "star", "count" and "soon" (numbers, truncated). Errors:
  //   "Invalid value: <the value>"   not an object
  //   "Not found: <member>"          a member is missing
  //   "Invalid value:<the member>"   a member has another JSON type
  static Either<std::string, LineupItem> parseJSON(const Json& value);
  // The whole answer: {"result": true, "data": [entries...]}; the first bad
  // entry's error, or "Invalid value: <the answer>" for another shape.
  static Either<std::string, std::vector<LineupItem>> parseJSONs(const Json& root);

  std::string icon;   // address of the picture
  std::string store;  // address of the store page
  BadgeState badge;
  int star;  // 0 to 10
  int count;
  bool soon;
};

}  // namespace ebrin
