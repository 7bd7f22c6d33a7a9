/*
 * Fills a rollback history beyond its limit, walks back to its oldest item and then pushes again
 * from there.
 */
#include "scene/NovelScene/Rollback.h"

#include <gtest/gtest.h>

#include <string>

namespace ebrin {
namespace {

TEST(Rollback, GoesBackOneItemAtATimeAsFarAsFiftyBeforeTheOneOnScreen) {
  Rollback rollback;
  EXPECT_FALSE(rollback.canGoBack());
  EXPECT_EQ(rollback.goBack(), nullptr);
  for (int item = 1; item <= 60; ++item) rollback.push("item " + std::to_string(item), item % 10 != 0);
  // Fifty steps back plus the item on screen make 51, so items 10 to 60 remain.
  EXPECT_EQ(rollback.size(), Rollback::kSteps + 1);

  Rollback::Step left;
  const Rollback::Step* back = rollback.goBack(&left);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(left.snapshot, "item 60");
  EXPECT_FALSE(left.line);  // a choice
  EXPECT_EQ(back->snapshot, "item 59");
  EXPECT_TRUE(back->line);
  // Starts at one for the step already taken above.
  int steps = 1;
  while (rollback.goBack() != nullptr) ++steps;
  EXPECT_EQ(steps, 50);
  EXPECT_EQ(rollback.size(), 1u);
  // A new item after going back continues from there.
  rollback.push("item 61", true);
  // The walk ended on item 10, so item 61 was placed directly after it.
  EXPECT_EQ(rollback.goBack()->snapshot, "item 10");
}

}  // namespace
}  // namespace ebrin
