/*
 * Checks a result that holds a value with status 0, or an error text with another status. Asking
 * for the wrong one throws std::logic_error and logs the same message.
 */
#include "common/Onsho.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"

namespace ebrin {
namespace {

using Bytes = std::vector<char>;

TEST(Onsho, SuccessHoldsTheAnswer) {
  const auto result = Onsho<Bytes>::success(Bytes{'o', 'k'});
  EXPECT_EQ(result.status(), 0);
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(result.value(), (Bytes{'o', 'k'}));

  // The capture has to exist before the failing call, because the message is logged during it.
  engine::LogCapture log;
  try {
    result.error();
    FAIL();
  } catch (const std::logic_error& e) {
    const std::string expected =
        "[" + demangle(typeid(Onsho<Bytes>)) + "] Shutugeki has succeeded. Code: 0";
    EXPECT_EQ(e.what(), expected);
    EXPECT_EQ(log.count("error : " + expected), 1u);
  }
}

TEST(Onsho, FailureHoldsTheErrorText) {
  const auto result = Onsho<Bytes>::failure(2, "syntax error at line 1 near: x");
  EXPECT_EQ(result.status(), 2);
  EXPECT_EQ(result.error(), "syntax error at line 1 near: x");

  engine::LogCapture log;
  try {
    result.value();
    FAIL();
  } catch (const std::logic_error& e) {
    const std::string expected =
        "[" + demangle(typeid(Onsho<Bytes>)) + "] Shutugeki has not succeeded. Code: 2";
    EXPECT_EQ(e.what(), expected);
    EXPECT_EQ(log.count(expected), 1u);
  }
}

}  // namespace
}  // namespace ebrin
