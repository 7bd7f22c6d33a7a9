// The start answer is read as a whole: any member missing or of another type
// makes it invalid, and an update answer needs nothing but its store page.
#include "scene/SplashScene/StartAnswer.h"

#include <gtest/gtest.h>

namespace ebrin {
namespace {

// The data is pasted in as raw JSON text, so a case can put any JSON value there, not just an
// object.
Json envelope(const std::string& data) { return Json::parse(R"({"result": true, "data": )" + data + "}"); }

const char* const kValid =
    R"({"update": false, "personal": {"first": true, "name": "Mio"}, "unixtime": 1700000000,
        "presents": [{"point": 10, "id": 7}, {"point": 20.9, "id": 9}]})";

TEST(StartAnswer, AValidAnswerGivesEveryMember) {
  const auto answer = readStartAnswer(envelope(kValid));
  // Stops here on an invalid answer, since the members can't be read from it. The message is
  // evaluated only on failure, so error() is asked only of a left answer.
  ASSERT_TRUE(answer.isRight()) << answer.error();
  const StartAnswer& a = answer.answer();
  EXPECT_FALSE(a.update);
  EXPECT_TRUE(a.first);
  EXPECT_EQ(a.name, "Mio");
  EXPECT_EQ(a.unixtime, 1700000000u);
  // The size is asserted because the lines below index the second present.
  ASSERT_EQ(a.presents.size(), 2u);
  EXPECT_EQ(a.presents[1].point, 20);  // truncated
  EXPECT_EQ(a.presents[1].id, 9);
}

// Here personal is a number and presents a string, which would spoil an ordinary answer; with
// update true they are not looked at, and presents stays empty.
TEST(StartAnswer, AnUpdateAnswerReadsOnlyItsStorePage) {
  const auto answer = readStartAnswer(envelope(R"({"update": true, "store": "https://store.example/app",
                                                    "personal": 3, "presents": "none"})"));
  ASSERT_TRUE(answer.isRight()) << answer.error();
  EXPECT_TRUE(answer.answer().update);
  EXPECT_EQ(answer.answer().store, "https://store.example/app");
  EXPECT_TRUE(answer.answer().presents.empty());
}

// Wrong types are not converted: the text "false" is no boolean, even with every other member in
// order. Numbers are tried beyond their range too: -1 and 5000000000 lie outside the 0 to
// 4294967295 of a 32-bit unsigned number, and 1e12 is past the 2147483647 of a 32-bit int.
TEST(StartAnswer, AMemberMissingOrOfAnotherTypeMakesTheAnswerInvalid) {
  const char* const cases[] = {
      R"([])",
      R"({"personal": {"first": true, "name": "Mio"}, "unixtime": 1, "presents": [], "update": "false"})",
      R"({"update": true})",
      R"({"update": true, "store": 5})",
      R"({"unixtime": 1, "presents": []})",
      R"({"personal": [], "unixtime": 1, "presents": []})",
      R"({"personal": {"name": "Mio"}, "unixtime": 1, "presents": []})",
      R"({"personal": {"first": "yes", "name": "Mio"}, "unixtime": 1, "presents": []})",
      R"({"personal": {"first": true}, "unixtime": 1, "presents": []})",
      R"({"personal": {"first": true, "name": null}, "unixtime": 1, "presents": []})",
      R"({"personal": {"first": true, "name": "Mio"}, "presents": []})",
      R"({"personal": {"first": true, "name": "Mio"}, "unixtime": "1700000000", "presents": []})",
      R"({"personal": {"first": true, "name": "Mio"}, "unixtime": -1, "presents": []})",
      R"({"personal": {"first": true, "name": "Mio"}, "unixtime": 5000000000, "presents": []})",
      R"({"personal": {"first": true, "name": "Mio"}, "unixtime": 1})",
      R"({"personal": {"first": true, "name": "Mio"}, "unixtime": 1, "presents": {"point": 1, "id": 2}})",
      R"({"personal": {"first": true, "name": "Mio"}, "unixtime": 1, "presents": [5]})",
      R"({"personal": {"first": true, "name": "Mio"}, "unixtime": 1, "presents": [{"id": 2}]})",
      R"({"personal": {"first": true, "name": "Mio"}, "unixtime": 1, "presents": [{"point": "10", "id": 2}]})",
      R"({"personal": {"first": true, "name": "Mio"}, "unixtime": 1, "presents": [{"point": 10}]})",
      R"({"personal": {"first": true, "name": "Mio"}, "unixtime": 1, "presents": [{"point": 1e12, "id": 2}]})",
  };
  for (const char* data : cases) {
    // The case's text is printed on failure, and the loop goes on, so one run reports every case
    // that is wrongly accepted.
    EXPECT_TRUE(readStartAnswer(envelope(data)).isLeft()) << data;
  }
  // Built without envelope(), which would add the data member whose absence is checked here.
  EXPECT_TRUE(readStartAnswer(Json::parse(R"({"result": true})")).isLeft());
}

}  // namespace
}  // namespace ebrin
