// Counted handles: copies, the first handle, the last one deleting the
// object once, and the "[BUG]" errors of a broken count.
#include "common/Handler.h"

#include <gtest/gtest.h>

#include <string>

namespace ebrin {
namespace {

class Counted : public HandlerBody<Counted, false> {
 public:
  // The counter belongs to the test and must outlive the object, whose destructor writes to it.
  explicit Counted(int* deletions) : deletions(deletions) {}
  ~Counted() override { ++*deletions; }

 private:
  int* deletions;
};

TEST(Handler, CopiesCountAndTheLastHandleDeletesOnce) {
  int deletions = 0;
  {
    Handler<Counted> first = Handler<Counted>::adopt(new Counted(&deletions));
    EXPECT_EQ(first->getRefcount(), 1);
    Handler<Counted> second = first;
    EXPECT_EQ(first->getRefcount(), 2);
    // Moving hands over the count held by the source, so the source becomes empty and the total
    // stays at 2.
    Handler<Counted> moved = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(first->getRefcount(), 2);
    // A handle made from the raw pointer joins the count kept in the object, so it is a third
    // owner and not a second, separate count.
    Handler<Counted> self = Handler<Counted>::__internal__fromRawPointerWithoutCheck(first.get());
    EXPECT_EQ(first->getRefcount(), 3);
    moved.reset();
    self = Handler<Counted>();
    EXPECT_EQ(first->getRefcount(), 1);
    EXPECT_EQ(deletions, 0);
  }
  EXPECT_EQ(deletions, 1);
  EXPECT_FALSE(Handler<Counted>::__internal__fromRawPointerWithoutCheck(nullptr));
}

TEST(Handler, ABrokenCountIsABug) {
  int deletions = 0;
  Handler<Counted> handle = Handler<Counted>::adopt(new Counted(&deletions));
  try {
    // Passing true claims the first handle, which needs a count of zero. The refusal leaves the
    // count at 1.
    handle->incref(true);
    FAIL() << "a second creation handle was taken";
  } catch (const Exception& e) {
    EXPECT_EQ(e.msg(), "[BUG] Handler created, but refcount = 1, not zero.");
  }
  EXPECT_EQ(handle->getRefcount(), 1);

  // No handle ever owned this object, so decref takes its count from 0 to -1 and throws without
  // deleting it. The test therefore deletes it by hand.
  Counted* loose = new Counted(&deletions);
  try {
    loose->decref();
    FAIL() << "a count went below zero";
  } catch (const Exception& e) {
    EXPECT_EQ(e.msg(), "[BUG] Handler refcount = -1 < 0");
  }
  delete loose;
  EXPECT_EQ(deletions, 1);
}

}  // namespace
}  // namespace ebrin
