/*
 * Checks a value that holds either an answer (right) or an error (left). Reading the side that is
 * not there throws a plain std::string, not a std::exception, so the handlers here catch it by
 * that type.
 */
#include "common/Either.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ebrin {
namespace {

using Path = Either<std::string, std::string>;

TEST(Either, HoldsExactlyOneSide) {
  const Path found = right(std::string("ja/ui/x.webp"));
  EXPECT_TRUE(found.isRight());
  EXPECT_FALSE(found.isLeft());
  EXPECT_EQ(found.answer(), "ja/ui/x.webp");

  const Path missing = left(std::string("common/x not found."));
  EXPECT_TRUE(missing.isLeft());
  EXPECT_EQ(missing.error(), "common/x not found.");

  const Path copy = missing;
  EXPECT_EQ(copy.error(), missing.error());
}

TEST(Either, ReadingTheWrongSideThrowsItsDescription) {
  const Path missing = Path::makeLeft("gone");
  try {
    missing.answer();
    FAIL();
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Cannot get answer from " + missing.toString());
    // A search from the end limited to position 0 matches a prefix alone.
    EXPECT_EQ(text.rfind("Cannot get answer from <Left["), 0u);
    EXPECT_NE(text.find("]: gone>"), std::string::npos);
  }
  const Either<std::string, double> number = right(2.5);
  try {
    number.error();
    FAIL();
  } catch (const std::string& text) {
    // The absent side is described with question marks in place of a value. They are escaped in
    // the literal so that they cannot form a trigraph.
    EXPECT_EQ(text, "Cannot get error from <Right[" + demangle(typeid(std::string)) +
                        "][double]: ?\?\?>");
  }
}

TEST(Either, IfRightRunsOnlyOnAnswers) {
  std::vector<std::string> seen;
  const auto record = [&](const std::vector<std::string>& paths) { seen = paths; };
  using Paths = Either<std::string, std::vector<std::string>>;
  // The chained call works because ifRight gives back something that can be asked again.
  Paths(right(std::vector<std::string>{"a", "b"})).ifRight(record).ifRight(record);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));

  seen.clear();
  Paths(left(std::string("no"))).ifRight(record);
  EXPECT_TRUE(seen.empty());

  const std::function<void(const std::string&)> empty;
  // An empty function throws when it is called, so the left case below passes just because nothing
  // calls it.
  EXPECT_THROW(Path::makeRight("x").ifRight(empty), std::bad_function_call);
  EXPECT_NO_THROW(Path::makeLeft("x").ifRight(empty));
}

}  // namespace
}  // namespace ebrin
