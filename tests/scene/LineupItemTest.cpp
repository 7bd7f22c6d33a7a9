// Reading the lineup answer: one entry's members and their types, and the
// whole answer's shape.
#include "scene/CommonUI/LineupItem.h"

#include <gtest/gtest.h>

#include <string>

namespace ebrin {
namespace {

// The entry the tests start from. Its badge of 1.9 and its soon of 0.5 carry fractions so that
// truncation shows: they come out as New and as false, where rounding up would give 2 and true.
// The extra title must not make the parse fail.
Json entry() {
  return Json::parse(R"({"icon": "http://x/1.webp", "store": "https://s/1", "badge": 1.9, "star": 7,
                         "count": 128, "soon": 0.5, "title": "ignored"})");
}

TEST(LineupItem, AnEntryTakesItsMembersTruncated) {
  const auto parsed = LineupItem::parseJSON(entry());
  ASSERT_TRUE(parsed.isRight()) << parsed.toString();
  const LineupItem& item = parsed.answer();
  EXPECT_EQ(item.icon, "http://x/1.webp");
  EXPECT_EQ(item.store, "https://s/1");
  EXPECT_EQ(item.badge, LineupItem::New);
  EXPECT_EQ(item.star, 7);
  EXPECT_EQ(item.count, 128);
  EXPECT_FALSE(item.soon);

  Json soon = entry();
  // Two rather than one: soon is true for a number other than 1 as well.
  soon["soon"] = 2;
  soon["count"] = 1e300;  // from outside: held within int
  soon["badge"] = 3;
  const LineupItem later = LineupItem::parseJSON(soon).answer();
  EXPECT_TRUE(later.soon);
  EXPECT_EQ(later.count, 2147483647);
  EXPECT_EQ(later.badge, 3);
}

TEST(LineupItem, AMissingMemberOrOneOfAnotherTypeIsAnError) {
  const struct {
    const char* member;
    Json value;  // null: the member is left out
    std::string error;
  } cases[] = {
      {"icon", nullptr, "Not found: icon"},
      {"store", nullptr, "Not found: store"},
      {"soon", nullptr, "Not found: soon"},
      {"badge", "1", "Invalid value:\"1\""},
      {"soon", true, "Invalid value:true"},
      {"store", 5, "Invalid value:5"},
      {"star", Json::array(), "Invalid value:[]"},
  };
  for (const auto& c : cases) {
    Json value = entry();
    // Null serves as the mark for leaving out, so this table cannot express a member that is
    // present with the value null.
    if (c.value.is_null()) {
      value.erase(c.member);
    } else {
      // The other members stay valid, so the error can only come from this one.
      value[c.member] = c.value;
    }
    const auto parsed = LineupItem::parseJSON(value);
    ASSERT_TRUE(parsed.isLeft()) << c.member;
    EXPECT_EQ(parsed.error(), c.error);
  }
  // A root that is not an object is quoted whole, with a space after the colon that the members'
  // messages lack.
  EXPECT_EQ(LineupItem::parseJSON(Json::array({1})).error(), "Invalid value: [1]");
}

TEST(LineupItem, TheAnswerIsAnEnvelopeOfEntries) {
  Json answer = {{"result", true}, {"data", Json::array({entry(), entry()})}};
  const auto parsed = LineupItem::parseJSONs(answer);
  ASSERT_TRUE(parsed.isRight());
  EXPECT_EQ(parsed.answer().size(), 2u);

  // Only the second entry is damaged, and the whole answer becomes that entry's error; the good
  // first one is not returned alone.
  answer["data"][1].erase("store");
  EXPECT_EQ(LineupItem::parseJSONs(answer).error(), "Not found: store");

  for (const char* text : {R"({"result": true, "data": {}})", R"({"result": false, "data": []})", R"({"data": []})",
                           R"([1, 2])", R"({"result": 1, "data": []})"}) {
    const Json root = Json::parse(text);
    // The message quotes the parsed root's dump, so the expectation is built from root and not
    // from text, whose spacing may differ.
    EXPECT_EQ(LineupItem::parseJSONs(root).error(), "Invalid value: " + root.dump()) << text;
  }
}

}  // namespace
}  // namespace ebrin
