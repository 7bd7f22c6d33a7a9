/*
 * Feeds literal texts to the parser and checks both sides of its result: the document on success,
 * or a message giving a line number counted from 1 and the text where reading stopped.
 */
#include "io/Json.h"

#include <gtest/gtest.h>

namespace ebrin {
namespace {

TEST(Json, ParsesAnswers) {
  const auto parsed = parseJson(R"({"result": true, "data": [1, "two"]})");
  ASSERT_TRUE(parsed.isRight());
  EXPECT_EQ(parsed.answer()["data"][1], "two");
}

TEST(Json, SyntaxErrorNamesTheLineAndWhatFollows) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The quoted text ends at the line break. For "nope" the n is already consumed, leaving "ope",
  // while an out-of-range number is quoted from its first character.
  const Case cases[] = {
      {"<html>oops</html>", "syntax error at line 1 near: <html>oops</html>"},
      {"{\n  \"result\": true,\n  \"data\": nope\n}", "syntax error at line 3 near: ope"},
      {"{\"a\": 1,\r\n \"b\" 2}\r\n", "syntax error at line 2 near: 2}"},
      {"", "syntax error at line 1 near: "},
      {"{\"result\": true", "syntax error at line 1 near: "},
      // Numbers beyond a double's range are no JSON value either.
      {"{\"result\": true, \"data\": 1e999}", "syntax error at line 1 near: 1e999}"},
      {"[1,\n -1e400 ]", "syntax error at line 2 near: -1e400 ]"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseJson(c.text);
    ASSERT_TRUE(parsed.isLeft()) << c.text;
    EXPECT_EQ(parsed.error(), c.error) << c.text;
  }
}

TEST(Json, DeepNestingIsNoCrash) {
  // One array per level, 100000 deep, exhausts the stack of a parser that recurses per level.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_TRUE(parseJson(deep).isRight());
}

}  // namespace
}  // namespace ebrin
